#include "key_bytes.h"

#include <string_view>

// The window's PC keyboard as the selector reads it:
//
//   PC key                 PC-98 key
//   Enter, Esc, Tab, BS    RETURN, ESC, TAB, BS
//   arrows                 UP, DOWN, LEFT, RIGHT
//   Insert, Delete         INS, DEL
//   Home                   HOME/CLR
//   End, Help              HELP
//   PageUp, PageDown       ROLL UP, ROLL DOWN
//   F1 ... F10             f·1 ... f·10
//   F11, F12, Scroll Lock, vf·1 ... vf·5 (as they sit right of f·10), sent
//     Pause, Menu          as xterm's F13 ... F17; F13 ... F17 too
//   Shift, Ctrl, Alt       SHIFT, CTRL, GRPH
//
// The window's selector speaks the kitty protocol, so SHIFT, CTRL and GRPH
// with RETURN need no stand-ins there: F11 and F12 are vf keys.

namespace kumo::window {
namespace {

// The xterm modifier parameter: 1 + SHIFT 1, ALT 2, CTRL 4.
int modifier_parameter(Uint16 mod) {
  int value = 0;
  if ((mod & KMOD_SHIFT) != 0) value |= 1;
  if ((mod & KMOD_ALT) != 0) value |= 2;
  if ((mod & KMOD_CTRL) != 0) value |= 4;
  return value + 1;
}

std::string csi(std::string_view number, int modifiers, char final) {
  std::string out = "\x1b[";
  out += number;
  if (modifiers > 1) {
    if (number.empty()) out += '1';
    out += ';';
    out += std::to_string(modifiers);
  }
  out += final;
  return out;
}

// CSI code ; modifiers u.
std::string kitty_key(int code, int modifiers) {
  std::string out = "\x1b[" + std::to_string(code);
  if (modifiers > 1) out += ";" + std::to_string(modifiers);
  return out + "u";
}

// Keys named by the final byte (arrows, Home, End, F1-F4): CSI X, or
// CSI 1 ; m X with modifiers; F1-F4 without modifiers, and the cursor keys
// in the application mode, are SS3 X.
std::string final_key(char final, int modifiers, bool ss3_alone) {
  if (modifiers == 1 && ss3_alone) return std::string("\x1bO") + final;
  return csi("", modifiers, final);
}

// xterm's modifyOtherKeys form: CSI 27 ; modifiers ; code ~.
std::string other_key(int code, int modifiers) {
  return "\x1b[27;" + std::to_string(modifiers) + ";" + std::to_string(code) + "~";
}

// Enter, Esc, Tab and Backspace: their bytes alone, the kitty form with
// modifiers or (Esc) under the kitty protocol, xterm's with modifiers under
// modifyOtherKeys (SHIFT+TAB at level 2 only), ESC before them with ALT in
// legacy mode.
std::string plain_key(int code, char byte, Uint16 mod, KeyModes modes) {
  const int modifiers = modifier_parameter(mod);
  if (modes.kitty && (modifiers > 1 || code == 27)) return kitty_key(code, modifiers);
  const bool back_tab = code == 9 && modifiers == 2;
  if (modes.modify_other_keys > 0 && modifiers > 1 && (!back_tab || modes.modify_other_keys == 2))
    return other_key(code, modifiers);
  if (back_tab) return "\x1b[Z";
  std::string out;
  if ((mod & KMOD_ALT) != 0) out += '\x1b';
  out += byte;
  return out;
}

std::string tilde_key(int number, int modifiers) {
  return csi(std::to_string(number), modifiers, '~');
}

// vf·1 ... vf·5 as F13 ... F17: xterm's CSI n ~, kitty's own numbers.
std::string vf_key(int n, int modifiers, KeyModes modes) {
  static constexpr int kXterm[] = {25, 26, 28, 29, 31};
  if (modes.kitty) return kitty_key(57376 + n - 1, modifiers);
  return tilde_key(kXterm[n - 1], modifiers);
}

}  // namespace

std::string key_bytes(SDL_Keycode key, Uint16 mod, KeyModes modes) {
  const int modifiers = modifier_parameter(mod);
  const bool cursor_ss3 = modes.application_cursor;
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return plain_key(13, '\r', mod, modes);
    case SDLK_ESCAPE:
      return plain_key(27, '\x1b', mod, modes);
    case SDLK_TAB:
      return plain_key(9, '\t', mod, modes);
    case SDLK_BACKSPACE:
      return plain_key(127, '\x7f', mod, modes);
    case SDLK_UP:
      return final_key('A', modifiers, cursor_ss3);
    case SDLK_DOWN:
      return final_key('B', modifiers, cursor_ss3);
    case SDLK_RIGHT:
      return final_key('C', modifiers, cursor_ss3);
    case SDLK_LEFT:
      return final_key('D', modifiers, cursor_ss3);
    case SDLK_HOME:
      return final_key('H', modifiers, cursor_ss3);
    case SDLK_END:
    case SDLK_HELP:
      return final_key('F', modifiers, cursor_ss3);
    case SDLK_F1:
    case SDLK_F2:
    case SDLK_F3:
    case SDLK_F4:
      return final_key(static_cast<char>('P' + (key - SDLK_F1)), modifiers, true);
    case SDLK_INSERT:
      return tilde_key(2, modifiers);
    case SDLK_DELETE:
      return tilde_key(3, modifiers);
    case SDLK_PAGEUP:
      return tilde_key(5, modifiers);
    case SDLK_PAGEDOWN:
      return tilde_key(6, modifiers);
    default:
      break;
  }
  if (key >= SDLK_F5 && key <= SDLK_F10) {
    static constexpr int kNumbers[] = {15, 17, 18, 19, 20, 21};
    return tilde_key(kNumbers[key - SDLK_F5], modifiers);
  }
  switch (key) {
    case SDLK_F11:
    case SDLK_F13:
      return vf_key(1, modifiers, modes);
    case SDLK_F12:
    case SDLK_F14:
      return vf_key(2, modifiers, modes);
    case SDLK_SCROLLLOCK:
    case SDLK_F15:
      return vf_key(3, modifiers, modes);
    case SDLK_PAUSE:
    case SDLK_F16:
      return vf_key(4, modifiers, modes);
    case SDLK_APPLICATION:
    case SDLK_MENU:
    case SDLK_F17:
      return vf_key(5, modifiers, modes);
    default:
      break;
  }
  // Letters and the other typing keys come as text; with CTRL they are the
  // control bytes, with ALT the text after ESC; at modifyOtherKeys' level 2
  // both are xterm's form, as the shifted character.
  if (key >= 0x20 && key < 0x7F) {
    const char c = static_cast<char>(key);
    if (modes.modify_other_keys == 2 && !modes.kitty && (mod & (KMOD_CTRL | KMOD_ALT)) != 0) {
      const bool upper = (mod & KMOD_SHIFT) != 0 && c >= 'a' && c <= 'z';
      return other_key(upper ? c - 0x20 : c, modifiers);
    }
    std::string out;
    if ((mod & KMOD_CTRL) != 0) {
      if (c >= 'a' && c <= 'z') {
        out = static_cast<char>(c - 'a' + 1);
      } else if (c >= '@' && c <= '_') {
        out = static_cast<char>(c - '@');
      } else if (c == ' ') {
        out = '\0';
      } else {
        return {};
      }
    } else if ((mod & KMOD_ALT) != 0) {
      out = ((mod & KMOD_SHIFT) != 0 && c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
    } else {
      return {};
    }
    if ((mod & KMOD_ALT) != 0) out.insert(out.begin(), '\x1b');
    return out;
  }
  return {};
}

}  // namespace kumo::window
