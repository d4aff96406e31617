#include "platform/pc98_keyboard.h"

#include <array>
#include <string>
#include <utility>

#include "platform/key_codes.h"

namespace kumo::platform {

namespace {

struct NamedKeyInfo {
  std::uint16_t code;
  const char* console;
};

// In NamedKey order; the function keys are apart.
constexpr std::array<NamedKeyInfo, 10> kNamedKeys = {{
    {kUp, "\x0b"},
    {kDown, "\x0a"},
    {kLeft, "\x08"},
    {kRight, "\x0c"},
    {kIns, "\x1bP"},
    {kDel, "\x1b\x44"},  // ESC D
    {kHomeClr, "\x1a"},
    {kHelp, ""},
    {kRollUp, ""},
    {kRollDown, ""},
}};

bool is_letter(char c) {
  return c >= 'a' && c <= 'z';
}

KeyStroke key_event(std::uint16_t code, std::uint8_t shift, std::string console) {
  return KeyStroke{.code = code, .shift = shift, .console = std::move(console)};
}

}  // namespace

KeyStroke typing_key(std::uint8_t number, std::uint8_t shift) {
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

KeyStroke named_key(NamedKey key, std::uint8_t shift) {
  const auto index = static_cast<std::size_t>(key);
  if (index < kNamedKeys.size()) {
    return key_event(kNamedKeys[index].code, shift, kNamedKeys[index].console);
  }
  // f·1 to f·10; CTRL's numbers win over SHIFT's.
  const auto n = static_cast<unsigned>(index - kNamedKeys.size());
  const int f = static_cast<int>(n) + 1;
  const KeyCode code = (shift & kCtrlKey) != 0    ? ctrl_function_code(f)
                       : (shift & kShiftKey) != 0 ? shift_function_code(f)
                                                  : function_code(f);
  return key_event(code, shift, std::string());
}

KeyStroke stroke_of(std::uint16_t code, std::uint8_t shift) {
  const auto character = static_cast<char>(code & 0xFF);
  if (character != 0) return key_event(code, shift, std::string(1, character));
  for (const NamedKeyInfo& key : kNamedKeys) {
    if (key.code == code) return key_event(code, shift, key.console);
  }
  return key_event(code, shift, std::string());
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

}  // namespace kumo::platform
