#pragma once
// The selector's machine on a POSIX terminal: the planes shown through the
// renderer, keys through the decoder, DOS files over host directories, the
// loader's block and sound channel asked for over the link it passed.

#include <memory>
#include <string>

#include "platform/machine.h"

namespace kumo::platform::posix {

struct PosixOptions {
  std::string link_fd;       // the loader's link variable, as given
  std::string key_protocol;  // "kitty", "modify-other-keys", "legacy"
  std::string drives;        // "C=/;D=/data": the loader's drive map
  bool mouse = true;         // false: no mouse reports (the loader's --no-mouse)
  int in = 0, out = 1;
  bool colours = true;          // false: the terminal's own colours (NO_COLOR)
  std::string terminal{};       // TERM
  bool in_kumo_window = false;  // TERM_PROGRAM=kumo-window: the window announced itself
  // The loader's private work directory for the session, DOS form; empty: none.
  std::string work_directory{};
};

// The options from the environment the loader set.
PosixOptions options_from_environment();

class PosixMachine {
 public:
  explicit PosixMachine(const PosixOptions& options);
  ~PosixMachine();
  PosixMachine(const PosixMachine&) = delete;
  PosixMachine& operator=(const PosixMachine&) = delete;

  // Takes the terminal over; false with a message when it is no terminal or
  // is smaller than 80 columns by 20 lines.
  bool start(std::string& message);
  Machine& machine();

  struct Parts;

 private:
  static bool take_over(Parts& p, std::string& message);
  std::unique_ptr<Parts> parts_;
};

}  // namespace kumo::platform::posix
