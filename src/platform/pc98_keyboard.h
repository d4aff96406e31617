#pragma once
// The PC-98 keyboard as every host's key input needs it: for each key and
// shift state, the KeyCode the keyboard BIOS gives and the bytes the DOS
// console reads.

#include <cstdint>
#include <optional>
#include <string>

namespace kumo::platform {

// Bits of the shift-state byte.
inline constexpr std::uint8_t kShiftKey = 0x01;
inline constexpr std::uint8_t kCapsKey = 0x02;
inline constexpr std::uint8_t kKanaKey = 0x04;
inline constexpr std::uint8_t kGrphKey = 0x08;
inline constexpr std::uint8_t kCtrlKey = 0x10;

// Key numbers of the typing keys the decoder names.
inline constexpr std::uint8_t kEscNumber = 0x00;
inline constexpr std::uint8_t kBackspaceNumber = 0x0E;
inline constexpr std::uint8_t kTabNumber = 0x0F;
inline constexpr std::uint8_t kReturnNumber = 0x1C;
inline constexpr std::uint8_t kSpaceNumber = 0x34;

// Keys that type no character.
enum class NamedKey : std::uint8_t {
  up,
  down,
  left,
  right,
  ins,
  del,
  home_clr,
  help,
  roll_up,
  roll_down,
  f1,  // f2 ... f10 follow in order
};
constexpr NamedKey function_key(int n) {  // n = 1 .. 10
  return static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + n - 1);
}

// One key as the BIOS and the DOS console see it.
struct KeyStroke {
  std::uint16_t code = 0;  // KeyCode: key number high, character low
  std::uint8_t shift = 0;  // the shift-state byte that comes with it
  std::string console;     // the DOS console bytes of the key (may be empty)
  bool operator==(const KeyStroke&) const = default;
};

// A key of the character block (key numbers 00h-34h) with the shift keys
// held: its KeyCode and the character as console byte. Letters follow SHIFT
// and CAPS; CTRL gives the control code or none.
KeyStroke typing_key(std::uint8_t number, std::uint8_t shift);
KeyStroke named_key(NamedKey key, std::uint8_t shift);

// A KeyCode as the console delivers it: the character byte when the code
// has one; else the key's own bytes (UP 0Bh, DOWN 0Ah, LEFT 08h, RIGHT 0Ch,
// INS ESC P, DEL ESC D, HOME/CLR 1Ah); ROLL, HELP and the function keys give
// none.
KeyStroke stroke_of(std::uint16_t code, std::uint8_t shift);

// The typing key that gives a printable ASCII character (20h-7Eh), and
// whether it needs SHIFT for it.
struct AsciiKey {
  std::uint8_t number = 0;
  bool shifted = false;
};
std::optional<AsciiKey> ascii_key(char c);

}  // namespace kumo::platform
