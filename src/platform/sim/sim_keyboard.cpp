#include <map>

#include "platform/sim/sim_machine.h"

namespace kumo::sim {

namespace {

// Key numbers of the PC-98 keyboard for the characters a test types.
std::uint8_t key_number_of(char c) {
  static constexpr std::string_view kRows[] = {
      "1234567890-^\\",  // 01h-0Dh
      "qwertyuiop@[",    // 10h-1Bh
      "asdfghjkl;:]",    // 1Dh-28h
      "zxcvbnm,./_",     // 29h-33h
  };
  static constexpr std::uint8_t kFirst[] = {0x01, 0x10, 0x1D, 0x29};
  const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (int r = 0; r < 4; ++r) {
    const auto at = kRows[r].find(lower);
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(kFirst[r] + at);
  }
  if (c == ' ') return 0x34;
  return 0x00;
}

}  // namespace

SimKey key(std::uint16_t code, std::uint8_t shift) {
  SimKey k{.code = code, .shift = shift, .console = {}, .typed_ahead = false};
  const auto character = static_cast<char>(code & 0xFF);
  if (character != 0) {
    k.console.assign(1, character);
    return k;
  }
  switch (code >> 8) {
    case 0x3A:
      k.console = "\x0b";
      break;  // UP
    case 0x3D:
      k.console = "\x0a";
      break;  // DOWN
    case 0x3B:
      k.console = "\x08";
      break;  // LEFT
    case 0x3C:
      k.console = "\x0c";
      break;  // RIGHT
    case 0x38:
      k.console = "\x1bP";
      break;  // INS
    case 0x39:
      k.console =
          "\x1b"
          "D";
      break;  // DEL
    case 0x3E:
      k.console = "\x1a";
      break;  // HOME/CLR
    default:
      break;  // ROLL, HELP, function keys: nothing
  }
  return k;
}

std::vector<SimKey> typing(std::string_view sjis) {
  std::vector<SimKey> keys;
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(sjis[i]);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
    if (lead && i + 1 < sjis.size()) {
      keys.push_back(SimKey{
          .code = 0, .shift = 0, .console = std::string(sjis.substr(i, 2)), .typed_ahead = false});
      ++i;
      continue;
    }
    const char c = sjis[i];
    const std::uint8_t shift = (c >= 'A' && c <= 'Z') ? kShift : 0;
    keys.push_back(SimKey{.code = static_cast<std::uint16_t>(key_number_of(c) << 8 | b),
                          .shift = shift,
                          .console = std::string(1, c),
                          .typed_ahead = false});
  }
  return keys;
}

}  // namespace kumo::sim
