#include "platform/sim/sim_files.h"

namespace kumo::sim {

// Replaced by the host DOS layer as soon as it lands.
std::unique_ptr<platform::DosFiles> make_host_files(const std::filesystem::path&) {
  return nullptr;
}

}  // namespace kumo::sim
