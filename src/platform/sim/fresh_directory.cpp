/*
 * Draws random names under the temporary directory until one can be created, so the caller gets a
 * directory that did not exist before.
 */
#include "platform/sim/fresh_directory.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

namespace kumo::sim {

std::filesystem::path make_fresh_directory(std::string_view prefix) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(entropy()));
    const std::filesystem::path made = base / (std::string(prefix) + digits);
    std::error_code error;
    // True only when this call made the directory. A directory already there gives false without
    // an error, and the loop draws another name.
    if (std::filesystem::create_directory(made, error)) {
      std::filesystem::permissions(made, std::filesystem::perms::owner_all, error);
      return made;
    }
    if (error) break;  // not a name taken: trying others will not help
  }
  std::fprintf(stderr, "sim: cannot make a directory of its own in %s\n", base.string().c_str());
  std::abort();
}

}  // namespace kumo::sim
