#include "platform/posix/key_table.h"

#include <array>
#include <string>
#include <utility>

namespace kumo::platform::posix {

namespace {

// What a typing key gives alone, with SHIFT and with CTRL; 0: no character.
struct TypingKey {
  char plain;
  char shifted;
  char ctrl;
};

// The character block by key number, as the keys are labelled on the PC-98
// keyboard (JIS arrangement: SHIFT+2 is '"', SHIFT+@ is '~', ^ and ` share a
// key, the _ key types '_' alone).
constexpr std::array<TypingKey, 0x35> kTypingKeys = {{
    {'\x1b', '\x1b', '\x1b'},  // 00 ESC
    {'1', '!', 0},             // 01
    {'2', '"', 0},             // 02
    {'3', '#', 0},             // 03
    {'4', '$', 0},             // 04
    {'5', '%', 0},             // 05
    {'6', '&', 0},             // 06
    {'7', '\'', 0},            // 07
    {'8', '(', 0},             // 08
    {'9', ')', 0},             // 09
    {'0', 0, 0},               // 0A
    {'-', '=', 0},             // 0B
    {'^', '`', '\x1e'},        // 0C
    {'\\', '|', '\x1c'},       // 0D the yen key
    {'\x08', '\x08', '\x08'},  // 0E BS
    {'\t', '\t', '\t'},        // 0F TAB
    {'q', 'Q', '\x11'},        // 10
    {'w', 'W', '\x17'},        // 11
    {'e', 'E', '\x05'},        // 12
    {'r', 'R', '\x12'},        // 13
    {'t', 'T', '\x14'},        // 14
    {'y', 'Y', '\x19'},        // 15
    {'u', 'U', '\x15'},        // 16
    {'i', 'I', '\x09'},        // 17
    {'o', 'O', '\x0f'},        // 18
    {'p', 'P', '\x10'},        // 19
    {'@', '~', 0},             // 1A CTRL+@ gives 00h
    {'[', '{', '\x1b'},        // 1B
    {'\r', '\r', '\r'},        // 1C RETURN
    {'a', 'A', '\x01'},        // 1D
    {'s', 'S', '\x13'},        // 1E
    {'d', 'D', '\x04'},        // 1F
    {'f', 'F', '\x06'},        // 20
    {'g', 'G', '\x07'},        // 21
    {'h', 'H', '\x08'},        // 22
    {'j', 'J', '\x0a'},        // 23
    {'k', 'K', '\x0b'},        // 24
    {'l', 'L', '\x0c'},        // 25
    {';', '+', 0},             // 26
    {':', '*', 0},             // 27
    {']', '}', '\x1d'},        // 28
    {'z', 'Z', '\x1a'},        // 29
    {'x', 'X', '\x18'},        // 2A
    {'c', 'C', '\x03'},        // 2B
    {'v', 'V', '\x16'},        // 2C
    {'b', 'B', '\x02'},        // 2D
    {'n', 'N', '\x0e'},        // 2E
    {'m', 'M', '\x0d'},        // 2F
    {',', '<', 0},             // 30
    {'.', '>', 0},             // 31
    {'/', '?', 0},             // 32
    {'_', '_', '\x1f'},        // 33
    {' ', ' ', 0},             // 34 SPACE
}};

struct NamedKeyInfo {
  std::uint16_t code;
  const char* console;
};

// In NamedKey order; the function keys are apart.
constexpr std::array<NamedKeyInfo, 10> kNamedKeys = {{
    {0x3A00, "\x0b"},      // UP
    {0x3D00, "\x0a"},      // DOWN
    {0x3B00, "\x08"},      // LEFT
    {0x3C00, "\x0c"},      // RIGHT
    {0x3800, "\x1bP"},     // INS
    {0x3900, "\x1b\x44"},  // DEL: ESC D
    {0x3E00, "\x1a"},      // HOME/CLR
    {0x3F00, ""},          // HELP
    {0x3600, ""},          // ROLL UP
    {0x3700, ""},          // ROLL DOWN
}};

bool is_letter(char c) {
  return c >= 'a' && c <= 'z';
}

KeyEvent key_event(std::uint16_t code, std::uint8_t shift, std::string console) {
  KeyEvent event;
  event.code = code;
  event.shift = shift;
  event.console = std::move(console);
  return event;
}

}  // namespace

KeyEvent typing_key(std::uint8_t number, std::uint8_t shift) {
  const TypingKey& key = kTypingKeys.at(number);
  char c = 0;
  if ((shift & kCtrlKey) != 0) {
    c = key.ctrl;
  } else if (is_letter(key.plain)) {
    const bool upper = ((shift & kShiftKey) != 0) != ((shift & kCapsKey) != 0);
    c = upper ? key.shifted : key.plain;
  } else {
    c = (shift & kShiftKey) != 0 ? key.shifted : key.plain;
  }
  const auto byte = static_cast<std::uint8_t>(c);
  return key_event(static_cast<std::uint16_t>(number << 8 | byte), shift,
                   c == 0 ? std::string() : std::string(1, c));
}

KeyEvent named_key(NamedKey key, std::uint8_t shift) {
  const auto index = static_cast<std::size_t>(key);
  if (index < kNamedKeys.size()) {
    return key_event(kNamedKeys[index].code, shift, kNamedKeys[index].console);
  }
  // f·1 to f·10; CTRL's numbers win over SHIFT's.
  const auto n = static_cast<unsigned>(index - kNamedKeys.size());
  const unsigned base = (shift & kCtrlKey) != 0 ? 0x92 : (shift & kShiftKey) != 0 ? 0x82 : 0x62;
  return key_event(static_cast<std::uint16_t>((base + n) << 8), shift, std::string());
}

std::optional<AsciiKey> ascii_key(char c) {
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  for (std::size_t n = 0; n < kTypingKeys.size(); ++n) {
    if (kTypingKeys[n].plain == c) return AsciiKey{static_cast<std::uint8_t>(n), false};
  }
  for (std::size_t n = 0; n < kTypingKeys.size(); ++n) {
    if (kTypingKeys[n].shifted == c) return AsciiKey{static_cast<std::uint8_t>(n), true};
  }
  return std::nullopt;
}

}  // namespace kumo::platform::posix
