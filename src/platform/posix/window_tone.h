#pragma once
// The escape sequence in which a selector inside kumo-window asks the window
// to sound a buzzer tone that has no terminal form of its own: the click.
// (The beep is the terminal's bell.) It is an OSC string of a number no
// terminal gives a meaning, ended by ST rather than BEL, so that a terminal
// that reads OSC strings drops it whole, and one that does not rings no bell
// for it. The selector sends it only where the loader says the window is
// its terminal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kumo::platform::posix {

// The OSC number: the PC-9801's.
inline constexpr std::string_view kWindowToneNumber = "9801";

// ESC ] 9801 ; loop count ESC backslash.
std::string window_tone_sequence(std::uint16_t loop_count);

// The loop count of an OSC string's body (what lies between ESC ] and its
// end, "9801;5376"); nothing for any other OSC string or a count that is no
// 16-bit decimal number.
std::optional<std::uint16_t> window_tone_of(std::string_view osc_body);

}  // namespace kumo::platform::posix
