// The simulated machine's files on Windows: the standard library's DOS layer
// until the Windows host has its own.
#include "platform/sim/sim_files.h"
#include "platform/sim/standard_dos_files.h"

namespace kumo::sim {

std::unique_ptr<platform::DosFiles> make_host_files(const std::filesystem::path& root) {
  return std::make_unique<StandardDosFiles>(root);
}

}  // namespace kumo::sim
