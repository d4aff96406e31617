#include "key_modes.h"

#include <string>

namespace kumo::window {

bool modify_other_keys_sequence(KeyModes& modes, char leader, const long args[], int argcount,
                                char command) {
  if (leader != '>' || command != 'm' || argcount < 1 || CSI_ARG_OR(args[0], -1) != 4) return false;
  const long level = argcount > 1 ? CSI_ARG_OR(args[1], 0) : 0;
  modes.modify_other_keys = level >= 0 && level <= 2 ? static_cast<int>(level) : 0;
  return true;
}

namespace {

// What libvterm writes for ask(vt), kept from the pty.
template <typename Ask>
std::string answer_of(VTerm* vt, VTermOutputCallback output, void* user, Ask ask) {
  vterm_output_set_callback(vt, nullptr, nullptr);
  char bytes[16];
  while (vterm_output_read(vt, bytes, sizeof bytes) > 0) {
  }
  ask(vt);
  const std::size_t n = vterm_output_read(vt, bytes, sizeof bytes);
  vterm_output_set_callback(vt, output, user);
  return std::string(bytes, n);
}

}  // namespace

bool application_cursor_keys(VTerm* vt, VTermOutputCallback output, void* user) {
  return answer_of(vt, output, user, [](VTerm* v) {
           vterm_keyboard_key(v, VTERM_KEY_UP, VTERM_MOD_NONE);
         }) == "\x1bOA";
}

bool bracketed_paste(VTerm* vt, VTermOutputCallback output, void* user) {
  return answer_of(vt, output, user, [](VTerm* v) { vterm_keyboard_start_paste(v); }) ==
         "\x1b[200~";
}

}  // namespace kumo::window
