#include "console/environment.h"

#include <algorithm>

#include "console/console.h"

namespace kumo::console {

namespace {

bool is_blank(std::uint8_t c) {
  return c == ' ' || c == '\t';
}

// The zero-terminated string at `from`; one that runs to the end of the
// block ends there.
std::string_view string_at(std::span<const std::uint8_t> block, std::size_t from) {
  if (from >= block.size()) return {};
  const auto rest = block.subspan(from);
  const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
  return {reinterpret_cast<const char*>(rest.data()), static_cast<std::size_t>(end - rest.begin())};
}

// Where the value starts when `entry` is the string of `name`, else npos.
std::size_t value_start(std::string_view entry, std::string_view name) {
  if (!entry.starts_with(name)) return std::string_view::npos;
  std::size_t at = name.size();
  // Only '=' after the blanks makes this the variable itself and not a
  // longer name that merely begins with it (TMPDIR for TMP).
  while (at < entry.size() && is_blank(static_cast<std::uint8_t>(entry[at]))) ++at;
  if (at >= entry.size() || entry[at] != '=') return std::string_view::npos;
  while (at < entry.size() && (entry[at] == '=' || is_blank(static_cast<std::uint8_t>(entry[at]))))
    ++at;
  return at;
}

}  // namespace

std::span<const std::uint8_t> environment_segment(Console& con) {
  return con.machine.environment.block();
}

std::string program_path(Console& con) {
  const auto block = environment_segment(con);
  for (std::size_t i = 0; i + 1 < block.size(); ++i) {
    if (block[i] == 0 && block[i + 1] == 0) {
      // The strings' end, then the 16-bit count, then the path.
      return std::string(string_at(block, i + 4));
    }
  }
  return {};
}

const std::string* find_environment(Console& con, std::string_view name) {
  // An empty name would answer the first string that begins with '='.
  if (name.empty()) return nullptr;
  const auto block = environment_segment(con);
  std::size_t at = 0;
  while (at < block.size() && block[at] != 0) {
    const std::string_view entry = string_at(block, at);
    if (const std::size_t start = value_start(entry, name); start != std::string_view::npos) {
      // DOS keeps no empty variable (SET X= removes X): a value of nothing,
      // or of blanks alone, leaves the name unset and the search goes on.
      const std::string_view value = entry.substr(start);
      if (std::all_of(value.begin(), value.end(),
                      [](char c) { return is_blank(static_cast<std::uint8_t>(c)); })) {
        at += entry.size() + 1;
        continue;
      }
      con.environment_value.assign(value);
      return &con.environment_value;
    }
    at += entry.size() + 1;
  }
  return nullptr;
}

bool get_environment(Console& con, std::string_view name, std::string& out) {
  const std::string* value = find_environment(con, name);
  if (value == nullptr) return false;
  out = *value;
  return true;
}

}  // namespace kumo::console
