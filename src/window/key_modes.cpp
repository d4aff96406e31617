#include "key_modes.h"

#include <string_view>

namespace kumo::window {

bool modify_other_keys_sequence(KeyModes& modes, char leader, const long args[], int argcount,
                                char command) {
  if (leader != '>' || command != 'm' || argcount < 1 || CSI_ARG_OR(args[0], -1) != 4) return false;
  const long level = argcount > 1 ? CSI_ARG_OR(args[1], 0) : 0;
  modes.modify_other_keys = level >= 0 && level <= 2 ? static_cast<int>(level) : 0;
  return true;
}

bool application_cursor_keys(VTerm* vt, VTermOutputCallback output, void* user) {
  vterm_output_set_callback(vt, nullptr, nullptr);
  char stale[64];
  while (vterm_output_read(vt, stale, sizeof stale) > 0) {
  }
  vterm_keyboard_key(vt, VTERM_KEY_UP, VTERM_MOD_NONE);
  char answer[8];
  const std::size_t n = vterm_output_read(vt, answer, sizeof answer);
  vterm_output_set_callback(vt, output, user);
  return std::string_view(answer, n) == "\x1bOA";
}

}  // namespace kumo::window
