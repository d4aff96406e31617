#pragma once
// What the loader tells the selector's terminal host, and where it reads
// that from.

#include <string>

namespace kumo::platform::posix {

struct PosixOptions {
  std::string link_fd;       // the loader's link variable, as given
  std::string key_protocol;  // "kitty", "modify-other-keys", "legacy"
  std::string drives;        // "C=/;D=/data": the loader's drive map
  bool mouse = true;         // false: no mouse reports (the loader's --no-mouse)
  bool window = false;  // the terminal is kumo-window's: it sounds the click and draws the line bit
  int in = 0, out = 1;
  bool colours = true;     // false: the terminal's own colours (NO_COLOR)
  std::string kumo{};      // KUMO: the batch directory the scan will search
  std::string terminal{};  // TERM
  // The loader's private work directory for the session, DOS form; empty: none.
  std::string work_directory{};
};

// The options from the environment the loader set.
PosixOptions options_from_environment();

}  // namespace kumo::platform::posix
