#pragma once
// One program run by the loader in the foreground: the selector or a
// command. The loader waits for it; an ending signal meanwhile is passed on
// to it, and it is killed when it has not ended a while after.

#include <optional>
#include <string>
#include <vector>

namespace kumo::loader {

class LoaderSignals;

struct ForegroundProgram {
  std::vector<std::string> argv;
  bool search_path = false;              // argv[0] found on PATH
  std::vector<std::string> environment;  // the whole environment, "NAME=value"
  int inherit_fd = -1;                   // a close-on-exec descriptor it keeps
  // The selector: it ends, putting the terminal back, when the loader does.
  bool ends_with_loader = false;
};

// The wait status of the program; nothing when it could not start (errno
// tells why).
std::optional<int> run_foreground(const ForegroundProgram& program, LoaderSignals& signals);

}  // namespace kumo::loader
