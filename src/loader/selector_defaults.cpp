#include "loader/selector_defaults.h"

#include <iterator>
#include <string_view>

namespace kumo::loader {

namespace {

namespace fs = std::filesystem;
namespace posix = platform::posix;

bool is_set(const std::optional<std::string>& value) {
  return value && value->find_first_not_of(" \t") != std::string::npos;
}

std::string_view name_of(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

}  // namespace

std::vector<std::string> selector_defaults(const DefaultInputs& in) {
  std::vector<std::string> out;
  if (!is_set(in.comspec)) out.push_back("COMSPEC=" + in.bridge);
  if (!is_set(in.pager)) out.push_back("PAGER=" + in.viewer);
  if (!is_set(in.editor)) {
    out.push_back("EDITOR=" + (is_set(in.visual) ? *in.visual : in.edit_wrapper));
  }
  return out;
}

std::vector<std::string> with_entries(std::vector<std::string> environment,
                                      const std::vector<std::string>& entries) {
  for (const auto& entry : entries) {
    std::erase_if(environment, [&](const std::string& e) { return name_of(e) == name_of(entry); });
    environment.push_back(entry);
  }
  return environment;
}

fs::path helper_path(const fs::path& loader_directory, const std::string& name) {
  const fs::path beside = loader_directory / name;
  std::error_code error;
  if (fs::exists(beside, error)) return beside;
  const fs::path installed = loader_directory.parent_path() / "libexec" / "kumo" / name;
  return fs::exists(installed, error) ? installed : beside;
}

}  // namespace kumo::loader
