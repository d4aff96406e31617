#include "config/colour_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/dos_memory_blocks.h"
#include "console/dos_path_text.h"
#include "console/environment.h"
#include "console/file_services.h"
#include "console/key_value_lookup.h"

namespace kumo::config {

namespace {

// The file is read whole into one block; a longer file counts up to here.
constexpr std::uint16_t kMaxFileBytes = 30360;
// The path has to fit a DOS path buffer of 64 bytes with its zero.
constexpr std::size_t kMaxPathBytes = 63;

// The definition file's path, or none when there is none to read: $QXDEF as
// given (whether it exists shows when it is read), else QX.DEF beside the
// program when it opens. A path too long for the buffer is no path.
std::optional<std::string> definition_path(console::Console& con) {
  std::string path;
  if (console::get_environment(con, "QXDEF", path)) {
    if (path.size() > kMaxPathBytes) return std::nullopt;
    return path;
  }
  const std::string program = console::program_path(con);
  const std::size_t slash = console::last_backslash(program);
  path = program.substr(0, slash == std::string::npos ? 0 : slash + 1) + "QX.DEF";
  if (path.size() > kMaxPathBytes) return std::nullopt;
  const std::optional<std::uint16_t> handle = console::dos_open(con, path, 0);
  if (!handle) return std::nullopt;
  console::dos_close(con, *handle);
  return path;
}

}  // namespace

void load_colour_settings(console::Console& con, core::ColourSettings& settings) {
  const std::optional<std::string> path = definition_path(con);
  if (!path) return;
  const std::optional<std::uint16_t> block = console::dos_alloc(con, kMaxFileBytes);
  if (!block) return;
  const std::uint16_t segment = *block;
  // An empty file holds no key: it reads as one that cannot be read.
  if (console::load_text_file(con, *path, kMaxFileBytes, segment).value_or(0) != 0) {
    for (std::size_t key = 0; key < core::kColourKeys; ++key) {
      // Only the first two bytes of a value mean anything; a longer one is cut.
      std::array<char, 4> value{};
      if (console::find_key_value(con, segment, 0, core::kColourKeyNames[key], value)) {
        const auto zero = std::find(value.begin(), value.end(), '\0');
        parse_colour_value(std::string_view(value.begin(), zero), settings[key]);
      }
    }
  }
  (void)console::dos_free_segment(con, segment);
}

void parse_colour_value(std::string_view value, core::ColourSetting& setting) {
  setting.colour = !value.empty() && value[0] >= '0' && value[0] <= '9'
                       ? static_cast<std::int16_t>(value[0] - '0')
                       : std::int16_t{0};
  setting.flags = value.size() >= 2 && value[1] == '+' ? std::int16_t{4} : std::int16_t{0};
}

}  // namespace kumo::config
