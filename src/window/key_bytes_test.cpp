#include "key_bytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/pc98_keyboard.h"
#include "platform/posix/key_decoder.h"

namespace kumo::window {
namespace {

using platform::KeyStroke;
using platform::named_key;
using platform::NamedKey;
using platform::typing_key;
constexpr std::uint8_t kShift = platform::kShiftKey;
constexpr std::uint8_t kCtrl = platform::kCtrlKey;
constexpr std::uint8_t kGrph = platform::kGrphKey;

constexpr KeyModes kLegacy{};
constexpr KeyModes kKitty{.kitty = true};
constexpr KeyModes kOtherKeys1{.modify_other_keys = 1};
constexpr KeyModes kOtherKeys2{.modify_other_keys = 2};
constexpr KeyModes kCursorApp{.application_cursor = true};

struct Case {
  SDL_Keycode key;
  Uint16 mod;
  KeyModes modes;
  std::string bytes;
  KeyStroke pc98;  // what the selector's decoder reads from the bytes
};

// The bytes through the selector's own decoder, as it reads the pty; the
// lone ESC is flushed as the decoder is after its timeout.
std::optional<platform::posix::KeyEvent> decoded(const std::string& bytes) {
  platform::posix::KeyDecoder decoder;
  auto events = platform::posix::decode_keys(decoder, bytes, 0);
  const auto flushed = platform::posix::decode_keys(decoder, "", 1000);
  events.insert(events.end(), flushed.begin(), flushed.end());
  if (events.size() != 1) return std::nullopt;
  return events[0];
}

TEST(WindowKeys, EveryKeyOfTheSelectorReachesItAsThePc98Key) {
  const Case cases[] = {
      {SDLK_RETURN, 0, kKitty, "\r", typing_key(platform::kReturnNumber, 0)},
      {SDLK_RETURN, KMOD_LSHIFT, kKitty, "\x1b[13;2u", typing_key(platform::kReturnNumber, kShift)},
      {SDLK_RETURN, KMOD_RCTRL, kKitty, "\x1b[13;5u", typing_key(platform::kReturnNumber, kCtrl)},
      {SDLK_RETURN, KMOD_LALT, kKitty, "\x1b[13;3u", typing_key(platform::kReturnNumber, kGrph)},
      {SDLK_RETURN, KMOD_LALT, kLegacy, "\x1b\r", typing_key(platform::kReturnNumber, kGrph)},
      {SDLK_KP_ENTER, 0, kLegacy, "\r", typing_key(platform::kReturnNumber, 0)},
      {SDLK_ESCAPE, 0, kKitty, "\x1b[27u", typing_key(platform::kEscNumber, 0)},
      {SDLK_ESCAPE, 0, kLegacy, "\x1b", typing_key(platform::kEscNumber, 0)},
      {SDLK_ESCAPE, KMOD_LSHIFT, kKitty, "\x1b[27;2u", typing_key(platform::kEscNumber, kShift)},
      {SDLK_TAB, 0, kKitty, "\t", typing_key(platform::kTabNumber, 0)},
      {SDLK_TAB, KMOD_LSHIFT, kLegacy, "\x1b[Z", typing_key(platform::kTabNumber, kShift)},
      {SDLK_BACKSPACE, 0, kKitty, "\x7f", typing_key(platform::kBackspaceNumber, 0)},
      {SDLK_UP, 0, kKitty, "\x1b[A", named_key(NamedKey::up, 0)},
      {SDLK_DOWN, 0, kLegacy, "\x1b[B", named_key(NamedKey::down, 0)},
      {SDLK_RIGHT, 0, kKitty, "\x1b[C", named_key(NamedKey::right, 0)},
      {SDLK_LEFT, 0, kKitty, "\x1b[D", named_key(NamedKey::left, 0)},
      {SDLK_UP, KMOD_LSHIFT, kKitty, "\x1b[1;2A", named_key(NamedKey::up, kShift)},
      {SDLK_DOWN, KMOD_RSHIFT, kLegacy, "\x1b[1;2B", named_key(NamedKey::down, kShift)},
      {SDLK_LEFT, KMOD_LCTRL, kKitty, "\x1b[1;5D", named_key(NamedKey::left, kCtrl)},
      {SDLK_RIGHT, KMOD_LALT, kKitty, "\x1b[1;3C", named_key(NamedKey::right, kGrph)},
      {SDLK_HOME, 0, kKitty, "\x1b[H", named_key(NamedKey::home_clr, 0)},
      {SDLK_END, 0, kKitty, "\x1b[F", named_key(NamedKey::help, 0)},
      {SDLK_INSERT, 0, kKitty, "\x1b[2~", named_key(NamedKey::ins, 0)},
      {SDLK_DELETE, 0, kKitty, "\x1b[3~", named_key(NamedKey::del, 0)},
      {SDLK_PAGEUP, 0, kKitty, "\x1b[5~", named_key(NamedKey::roll_up, 0)},
      {SDLK_PAGEDOWN, KMOD_LSHIFT, kKitty, "\x1b[6;2~", named_key(NamedKey::roll_down, kShift)},
      {SDLK_F1, 0, kKitty, "\x1bOP", named_key(platform::function_key(1), 0)},
      {SDLK_F4, 0, kKitty, "\x1bOS", named_key(platform::function_key(4), 0)},
      {SDLK_F2, KMOD_LSHIFT, kKitty, "\x1b[1;2Q", named_key(platform::function_key(2), kShift)},
      {SDLK_F5, 0, kKitty, "\x1b[15~", named_key(platform::function_key(5), 0)},
      {SDLK_F6, 0, kKitty, "\x1b[17~", named_key(platform::function_key(6), 0)},
      {SDLK_F10, KMOD_LCTRL, kKitty, "\x1b[21;5~", named_key(platform::function_key(10), kCtrl)},
      {SDLK_c, KMOD_LCTRL, kKitty, "\x03", typing_key(platform::ascii_key('c')->number, kCtrl)},
      {SDLK_z, KMOD_RCTRL, kLegacy, "\x1a", typing_key(platform::ascii_key('z')->number, kCtrl)},
      {SDLK_END, KMOD_LSHIFT, kKitty, "\x1b[1;2F", named_key(NamedKey::help, kShift)},
      {SDLK_HELP, 0, kLegacy, "\x1b[F", named_key(NamedKey::help, 0)},
      {SDLK_HELP, KMOD_LCTRL, kKitty, "\x1b[1;5F", named_key(NamedKey::help, kCtrl)},
      {SDLK_PAGEUP, KMOD_LALT, kKitty, "\x1b[5;3~", named_key(NamedKey::roll_up, kGrph)},
      {SDLK_PAGEDOWN, KMOD_LCTRL | KMOD_LSHIFT, kLegacy, "\x1b[6;6~",
       named_key(NamedKey::roll_down, kCtrl | kShift)},
      {SDLK_F10, KMOD_LALT, kKitty, "\x1b[21;3~", named_key(platform::function_key(10), kGrph)},
      {SDLK_F3, KMOD_LCTRL | KMOD_LALT, kKitty, "\x1b[1;7R",
       named_key(platform::function_key(3), kCtrl | kGrph)},
      // DECCKM: the cursor keys alone as SS3, with modifiers as ever.
      {SDLK_UP, 0, kCursorApp, "\x1bOA", named_key(NamedKey::up, 0)},
      {SDLK_LEFT, 0, kCursorApp, "\x1bOD", named_key(NamedKey::left, 0)},
      {SDLK_HOME, 0, kCursorApp, "\x1bOH", named_key(NamedKey::home_clr, 0)},
      {SDLK_DOWN, KMOD_LSHIFT, kCursorApp, "\x1b[1;2B", named_key(NamedKey::down, kShift)},
      // modifyOtherKeys: level 1 for the keys that lose their modifiers,
      // level 2 for CTRL and ALT with typing keys too.
      {SDLK_RETURN, KMOD_LSHIFT, kOtherKeys1, "\x1b[27;2;13~",
       typing_key(platform::kReturnNumber, kShift)},
      {SDLK_RETURN, KMOD_LCTRL, kOtherKeys2, "\x1b[27;5;13~",
       typing_key(platform::kReturnNumber, kCtrl)},
      {SDLK_ESCAPE, KMOD_LALT, kOtherKeys1, "\x1b[27;3;27~",
       typing_key(platform::kEscNumber, kGrph)},
      {SDLK_RETURN, 0, kOtherKeys2, "\r", typing_key(platform::kReturnNumber, 0)},
      {SDLK_TAB, KMOD_LSHIFT, kOtherKeys1, "\x1b[Z", typing_key(platform::kTabNumber, kShift)},
      {SDLK_TAB, KMOD_LSHIFT, kOtherKeys2, "\x1b[27;2;9~",
       typing_key(platform::kTabNumber, kShift)},
      {SDLK_c, KMOD_LCTRL, kOtherKeys1, "\x03",
       typing_key(platform::ascii_key('c')->number, kCtrl)},
      {SDLK_c, KMOD_LCTRL, kOtherKeys2, "\x1b[27;5;99~",
       typing_key(platform::ascii_key('c')->number, kCtrl)},
      {SDLK_x, KMOD_LALT | KMOD_LSHIFT, kOtherKeys2, "\x1b[27;4;88~",
       typing_key(platform::ascii_key('x')->number, kGrph | kShift)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "key " << c.key << " mod " << c.mod << " kitty " << c.modes.kitty
                 << " modifyOtherKeys " << c.modes.modify_other_keys << " DECCKM "
                 << c.modes.application_cursor);
    const std::string bytes = key_bytes(c.key, c.mod, c.modes);
    EXPECT_EQ(bytes, c.bytes);
    const auto event = decoded(bytes);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->code, c.pc98.code);
    EXPECT_EQ(event->shift, c.pc98.shift);
  }
}

TEST(WindowKeys, TypingKeysAloneComeAsTextInputInstead) {
  for (const SDL_Keycode key : {SDLK_a, SDLK_1, SDLK_SPACE, SDLK_SLASH, SDLK_LSHIFT, SDLK_CAPSLOCK})
    EXPECT_EQ(key_bytes(key, 0, KeyModes{}), "") << key;
  EXPECT_EQ(key_bytes(SDLK_a, KMOD_LSHIFT, kKitty), "");
}

TEST(WindowKeys, AltWithATypingKeyIsEscBeforeIt) {
  EXPECT_EQ(key_bytes(SDLK_x, KMOD_LALT, KeyModes{}), "\x1bx");
  EXPECT_EQ(key_bytes(SDLK_x, KMOD_LALT | KMOD_LSHIFT, KeyModes{}), "\x1bX");
}

// Every key the selector reads outside the typing block, with every
// combination of the modifiers, in every keyboard mode: the selector's
// decoder reads that key with that shift state.
TEST(WindowKeys, TheNamedKeysReachTheSelectorWithEveryModifier) {
  const std::pair<SDL_Keycode, NamedKey> keys[] = {
      {SDLK_UP, NamedKey::up},
      {SDLK_DOWN, NamedKey::down},
      {SDLK_LEFT, NamedKey::left},
      {SDLK_RIGHT, NamedKey::right},
      {SDLK_INSERT, NamedKey::ins},
      {SDLK_DELETE, NamedKey::del},
      {SDLK_HOME, NamedKey::home_clr},
      {SDLK_END, NamedKey::help},
      {SDLK_HELP, NamedKey::help},
      {SDLK_PAGEUP, NamedKey::roll_up},
      {SDLK_PAGEDOWN, NamedKey::roll_down},
      {SDLK_F1, platform::function_key(1)},
      {SDLK_F2, platform::function_key(2)},
      {SDLK_F3, platform::function_key(3)},
      {SDLK_F4, platform::function_key(4)},
      {SDLK_F5, platform::function_key(5)},
      {SDLK_F6, platform::function_key(6)},
      {SDLK_F7, platform::function_key(7)},
      {SDLK_F8, platform::function_key(8)},
      {SDLK_F9, platform::function_key(9)},
      {SDLK_F10, platform::function_key(10)},
  };
  const std::pair<Uint16, std::uint8_t> modifiers[] = {
      {0, 0},
      {KMOD_LSHIFT, kShift},
      {KMOD_RCTRL, kCtrl},
      {KMOD_LALT, kGrph},
      {KMOD_LSHIFT | KMOD_LCTRL, kShift | kCtrl},
      {KMOD_RSHIFT | KMOD_RALT, kShift | kGrph},
      {KMOD_LCTRL | KMOD_LALT, kCtrl | kGrph},
      {KMOD_LSHIFT | KMOD_LCTRL | KMOD_LALT, kShift | kCtrl | kGrph},
  };
  for (const KeyModes modes : {kLegacy, kKitty, kOtherKeys2, kCursorApp}) {
    for (const auto& [key, pc98] : keys) {
      for (const auto& [mod, shift] : modifiers) {
        SCOPED_TRACE(testing::Message()
                     << "key " << SDL_GetKeyName(key) << " mod " << mod << " kitty " << modes.kitty
                     << " DECCKM " << modes.application_cursor);
        const auto event = decoded(key_bytes(key, mod, modes));
        ASSERT_TRUE(event);
        EXPECT_EQ(event->code, named_key(pc98, shift).code);
        EXPECT_EQ(event->shift, shift);
      }
    }
  }
}

// The vf keys, right of f·10 as on the PC-98's keyboard, go out as F13 to
// F17 for the programs that read them; the selector reads none of them (and
// F11 and F12 are no RETURN stand-ins in the window).
TEST(WindowKeys, TheVfKeysGoOutAsF13ToF17) {
  struct VfCase {
    SDL_Keycode key;
    Uint16 mod;
    KeyModes modes;
    std::string bytes;
  };
  const VfCase cases[] = {
      {SDLK_F11, 0, kLegacy, "\x1b[25~"},
      {SDLK_F12, 0, kKitty, "\x1b[57377u"},
      {SDLK_SCROLLLOCK, KMOD_LSHIFT, kLegacy, "\x1b[28;2~"},
      {SDLK_PAUSE, KMOD_LCTRL, kLegacy, "\x1b[29;5~"},
      {SDLK_APPLICATION, KMOD_LALT, kKitty, "\x1b[57380;3u"},
      {SDLK_F13, 0, kLegacy, "\x1b[25~"},
      {SDLK_F17, KMOD_LSHIFT | KMOD_LCTRL, kLegacy, "\x1b[31;6~"},
  };
  for (const VfCase& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    const std::string bytes = key_bytes(c.key, c.mod, c.modes);
    EXPECT_EQ(bytes, c.bytes);
    platform::posix::KeyDecoder decoder;
    auto events = platform::posix::decode_keys(decoder, bytes, 0);
    const auto flushed = platform::posix::decode_keys(decoder, "", 1000);
    EXPECT_TRUE(events.empty() && flushed.empty());
  }
}

}  // namespace
}  // namespace kumo::window
