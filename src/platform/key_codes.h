#pragma once
// PC-98 KeyCodes by name: key number high, character low, as INT 18h gives
// them. The codes of typing keys come from the keyboard's own table, so a
// binding written as ctrl_code('e') is the code the keyboard sends.

#include <array>
#include <cstdint>

namespace kumo::platform {

using KeyCode = std::uint16_t;

// What a typing key gives alone, with SHIFT and with CTRL; 0: no character.
struct TypingKey {
  char plain;
  char shifted;
  char ctrl;
};

// The character block by key number, as the keys are labelled on the PC-98
// keyboard (JIS arrangement: SHIFT+2 is '"', SHIFT+@ is '~', ^ and ` share a
// key, the _ key types '_' alone).
inline constexpr std::array<TypingKey, 0x35> kTypingKeys = {{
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

constexpr KeyCode key_code(std::uint8_t number, char c) {
  return static_cast<KeyCode>(number << 8 | static_cast<std::uint8_t>(c));
}

// The code of the typing key that types c (alone before with SHIFT), or 0.
constexpr KeyCode typed_code(char c) {
  for (std::size_t n = 0; n < kTypingKeys.size(); ++n) {
    if (kTypingKeys[n].plain == c) return key_code(static_cast<std::uint8_t>(n), c);
  }
  for (std::size_t n = 0; n < kTypingKeys.size(); ++n) {
    if (kTypingKeys[n].shifted == c) return key_code(static_cast<std::uint8_t>(n), c);
  }
  return 0;
}

// CTRL with the letter key of `letter` (either case), or 0.
constexpr KeyCode ctrl_code(char letter) {
  const char lower = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter + 0x20) : letter;
  for (std::size_t n = 0; n < kTypingKeys.size(); ++n) {
    if (kTypingKeys[n].plain == lower) {
      return key_code(static_cast<std::uint8_t>(n), kTypingKeys[n].ctrl);
    }
  }
  return 0;
}

// Key numbers of keys that type no character.
inline constexpr std::uint8_t kRollUpNumber = 0x36;
inline constexpr std::uint8_t kRollDownNumber = 0x37;
inline constexpr std::uint8_t kInsNumber = 0x38;
inline constexpr std::uint8_t kDelNumber = 0x39;
inline constexpr std::uint8_t kUpNumber = 0x3A;
inline constexpr std::uint8_t kLeftNumber = 0x3B;
inline constexpr std::uint8_t kRightNumber = 0x3C;
inline constexpr std::uint8_t kDownNumber = 0x3D;
inline constexpr std::uint8_t kHomeClrNumber = 0x3E;
inline constexpr std::uint8_t kHelpNumber = 0x3F;

inline constexpr KeyCode kRollUp = kRollUpNumber << 8;
inline constexpr KeyCode kRollDown = kRollDownNumber << 8;
inline constexpr KeyCode kIns = kInsNumber << 8;
inline constexpr KeyCode kDel = kDelNumber << 8;
inline constexpr KeyCode kUp = kUpNumber << 8;
inline constexpr KeyCode kLeft = kLeftNumber << 8;
inline constexpr KeyCode kRight = kRightNumber << 8;
inline constexpr KeyCode kDown = kDownNumber << 8;
inline constexpr KeyCode kHomeClr = kHomeClrNumber << 8;
inline constexpr KeyCode kHelp = kHelpNumber << 8;

inline constexpr KeyCode kEsc = typed_code('\x1b');
inline constexpr KeyCode kBackspace = typed_code('\x08');
inline constexpr KeyCode kTab = typed_code('\t');
inline constexpr KeyCode kReturn = typed_code('\r');
inline constexpr KeyCode kSpace = typed_code(' ');

// f·1 ... f·10 alone (62h-6Bh), with SHIFT (82h-8Bh), with CTRL (92h-9Bh).
constexpr KeyCode function_code(int n) {
  return static_cast<KeyCode>((0x62 + n - 1) << 8);
}
constexpr KeyCode shift_function_code(int n) {
  return static_cast<KeyCode>((0x82 + n - 1) << 8);
}
constexpr KeyCode ctrl_function_code(int n) {
  return static_cast<KeyCode>((0x92 + n - 1) << 8);
}

static_assert(kReturn == 0x1C0D && kEsc == 0x001B && kBackspace == 0x0E08);
static_assert(ctrl_code('m') == 0x2F0D && typed_code('E') == 0x1245);

}  // namespace kumo::platform
