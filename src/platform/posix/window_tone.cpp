/*
 * Writes and reads back one OSC form: the count given to window_tone_sequence returns unchanged
 * from window_tone_of once ESC ] and ST are cut off.
 */
#include "platform/posix/window_tone.h"

#include <charconv>

namespace kumo::platform::posix {

std::string window_tone_sequence(std::uint16_t loop_count) {
  return "\x1b]" + std::string(kWindowToneNumber) + ";" + std::to_string(loop_count) + "\x1b\\";
}

std::optional<std::uint16_t> window_tone_of(std::string_view osc_body) {
  if (!osc_body.starts_with(kWindowToneNumber) || osc_body.size() <= kWindowToneNumber.size() ||
      osc_body[kWindowToneNumber.size()] != ';') {
    return std::nullopt;
  }
  const std::string_view count = osc_body.substr(kWindowToneNumber.size() + 1);
  std::uint16_t value = 0;
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), value);
  // For an unsigned value from_chars takes no sign or leading blank and reports 65536 as out of
  // range; comparing end refuses a tail, as in "5376x".
  if (count.empty() || error != std::errc{} || end != count.data() + count.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace kumo::platform::posix
