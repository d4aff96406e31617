#pragma once
// Console key events (ReadConsoleInputW) to PC-98 keys: pure, so that the
// host key table is checked without a console.

#include <cstdint>
#include <vector>

#include "platform/pc98_keyboard.h"

namespace kumo::platform::win32 {

// The fields of a KEY_EVENT_RECORD that decide the key.
struct ConsoleKeyEvent {
  std::uint16_t virtual_key = 0;    // wVirtualKeyCode
  wchar_t character = 0;            // uChar.UnicodeChar
  std::uint32_t control_state = 0;  // dwControlKeyState
  bool down = true;                 // bKeyDown
  std::uint16_t repeat = 1;         // wRepeatCount: a held key comes once for several strokes
};

// What the keys are (PC-98 keys; shift-state bits in brackets):
//
//   Console key           PC-98 key
//   arrows                UP, DOWN, LEFT, RIGHT
//   Enter, Esc, Tab       RETURN, ESC, TAB
//   Backspace             BS
//   Insert, Delete        INS, DEL
//   Home                  HOME/CLR
//   End                   HELP
//   PageUp, PageDown      ROLL UP, ROLL DOWN
//   F1 ... F10            f·1 ... f·10
//   F11, F12              RETURN [SHIFT], RETURN [CTRL], as on POSIX terminals
//   Shift, Caps Lock      SHIFT, CAPS
//   Alt, Ctrl             GRPH, CTRL; AltGr (Ctrl and right Alt) with a
//                         character types that character alone
//   Ctrl+letter           the letter's CTRL code (Ctrl-C is a key)
//
// A printable ASCII character takes the PC-98 key that types it, with SHIFT
// as that key needs, whatever the console's layout needed. Any other
// character has key number 00h and its first Shift_JIS byte as character,
// all its bytes for the console; one that code page 932 lacks gives no key.
// Key-up events and modifier keys alone give nothing.
std::vector<KeyStroke> key_strokes(const ConsoleKeyEvent& event);

// The shift-state byte of a dwControlKeyState.
std::uint8_t shift_state_of(std::uint32_t control_state);

}  // namespace kumo::platform::win32
