#pragma once
// What kumo-window writes to the pty for a key pressed in the window: the
// bytes an xterm sends, and with the kitty keyboard protocol on (a program
// pushed its flags) the kitty forms of the keys that legacy sequences
// cannot tell apart (SHIFT/CTRL/GRPH with RETURN, ESC, TAB, BS); with
// modifyOtherKeys on, xterm's CSI 27 ; m ; code ~ for them.

#include <SDL.h>

#include <string>

namespace kumo::window {

// The keyboard modes that a program on the pty has set.
struct KeyModes {
  bool kitty = false;               // CSI > flags u pushed, not popped yet
  int modify_other_keys = 0;        // CSI > 4 ; level m: 0, 1 or 2
  bool application_cursor = false;  // DECCKM: the cursor keys alone as SS3 A-D
};

// The bytes of key with the modifiers mod (SDL's KMOD_ bits); empty for a
// key that sends nothing itself (a letter without CTRL or ALT reaches the
// pty as text input).
std::string key_bytes(SDL_Keycode key, Uint16 mod, KeyModes modes);

}  // namespace kumo::window
