#pragma once
// The keyboard modes that programs on the pty set, as kumo-window learns
// them: xterm's modifyOtherKeys (CSI > 4 ; level m), which libvterm leaves
// to the window, and the cursor keys' application mode (DECCKM), which
// libvterm keeps.

#include <vterm.h>

#include "key_bytes.h"

namespace kumo::window {

// Takes CSI > 4 ; level m (and CSI > 4 m, which resets); false for any
// other sequence.
bool modify_other_keys_sequence(KeyModes& modes, char leader, const long args[], int argcount,
                                char command);

// Whether DECCKM is set on vt: libvterm's own answer for UP without
// modifiers (SS3 A in the application mode). The output in between goes
// to libvterm's buffer, then output and user are the callback again.
bool application_cursor_keys(VTerm* vt, VTermOutputCallback output, void* user);

// Whether the program asked for bracketed paste (mode 2004): libvterm's own
// start of a paste, in the same way.
bool bracketed_paste(VTerm* vt, VTermOutputCallback output, void* user);

}  // namespace kumo::window
