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

std::string dos_name_of(const fs::path& host, const posix::DriveMap& drives,
                        posix::DosNames& names) {
  // The drive whose root holds the path most closely.
  std::size_t best = 0;
  int drive = -1;
  const fs::path path = host.lexically_normal();
  for (std::size_t d = 0; d < drives.roots.size(); ++d) {
    if (!drives.roots[d]) continue;
    const fs::path root = drives.roots[d]->lexically_normal();
    const auto rel = path.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") continue;
    const auto depth = static_cast<std::size_t>(std::distance(root.begin(), root.end()));
    if (drive < 0 || depth > best) {
      best = depth;
      drive = static_cast<int>(d);
    }
  }
  if (drive < 0) return host.string();
  fs::path directory = *drives.roots[static_cast<std::size_t>(drive)];
  std::string out = std::string(1, static_cast<char>('A' + drive)) + ":";
  for (const auto& part : path.lexically_relative(directory.lexically_normal())) {
    if (part == ".") continue;
    const auto* entries = names.entries(directory);
    const posix::DosEntry* found = nullptr;
    if (entries != nullptr) {
      for (const auto& e : *entries) {
        if (e.host_name == part.string()) found = &e;
      }
    }
    if (found == nullptr) return host.string();
    // The environment holds host text; the selector turns it into Shift_JIS.
    const auto utf8 = posix::cp932_to_utf8(found->dos_name);
    out += "\\" + (utf8 ? *utf8 : found->dos_name);
    directory /= part;
  }
  return out;
}

}  // namespace kumo::loader
