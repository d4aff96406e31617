#pragma once
// Whether the loader's terminal is kumo-window's. The window names its pty
// in KUMO_WINDOW for the programs it starts; the name has to be the
// loader's own terminal, so that a terminal started from inside the window
// (an xterm, a tmux pane), which inherits the variable, is not taken for it.

namespace kumo::loader {

inline constexpr const char* kWindowTerminalVariable = "KUMO_WINDOW";

// variable: KUMO_WINDOW's value, terminal: the name of the loader's terminal
// (ttyname); either nullptr when there is none.
bool in_kumo_window(const char* variable, const char* terminal);

}  // namespace kumo::loader
