#include "platform/sim/standard_dos_files.h"

#include <gtest/gtest.h>

#include "platform/dos_files_contract.h"

namespace kumo::platform {
namespace {

// Drive A: over the directory.
struct StandardLayer {
  using Files = sim::StandardDosFiles;
  static std::unique_ptr<DosFiles> make(const std::filesystem::path& root) {
    return std::make_unique<sim::StandardDosFiles>(root);
  }
  static std::string dos_root(const std::filesystem::path&) { return "A:"; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Standard, DosFilesContract, StandardLayer);

}  // namespace
}  // namespace kumo::platform
