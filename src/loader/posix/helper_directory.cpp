#include "loader/posix/helper_directory.h"

#include <system_error>

#ifndef KUMO_HELPERS_FROM_BIN
#define KUMO_HELPERS_FROM_BIN "../libexec/kumo"
#endif

namespace kumo::loader {

std::filesystem::path helper_directory(const std::filesystem::path& loader_directory) {
  std::error_code error;
  if (std::filesystem::exists(loader_directory / "kumo-selector", error)) return loader_directory;
  return (loader_directory / KUMO_HELPERS_FROM_BIN).lexically_normal();
}

std::filesystem::path own_directory() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(".") : self.parent_path();
}

std::filesystem::path own_helper_directory() {
  return helper_directory(own_directory());
}

}  // namespace kumo::loader
