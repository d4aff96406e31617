#include "console/dos_path_text.h"

#include "console/text_screen.h"

namespace kumo::console {

std::size_t last_backslash(std::string_view path) {
  std::size_t found = std::string_view::npos;
  // Walk characters from the start: only there is it known which bytes lead.
  for (std::size_t at = 0; at < path.size();) {
    if (is_lead_byte(static_cast<std::uint8_t>(path[at]))) {
      at += 2;
      continue;
    }
    if (path[at] == '\\') found = at;
    ++at;
  }
  return found;
}

bool ends_in_backslash(std::string_view path) {
  return !path.empty() && last_backslash(path) == path.size() - 1;
}

std::string with_backslash(std::string_view path) {
  std::string out(path);
  if (!ends_in_backslash(out)) out.push_back('\\');
  return out;
}

}  // namespace kumo::console
