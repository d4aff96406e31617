#pragma once
// Starting the programs the helpers hand a file or a text to: never through a
// shell, so that no file name is ever parsed as shell text.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kumo::helpers {

// Words at blanks and tabs, as the loader splits a command line.
std::vector<std::string> split_words(std::string_view line);

// The path of a program found on PATH (a name with '/' is taken as given),
// or nullopt.
std::optional<std::string> find_program(const std::string& name);

// Starts argv[0] (searched on PATH) with stdin from stdin_fd when it is not
// -1; -1 when it cannot start. The keyboard's SIGINT and SIGQUIT are the
// child's alone from then on, as with system().
pid_t start_child(const std::vector<std::string>& argv, int stdin_fd = -1);
// The child's end as an exit status: its own, or 128 + the signal; 127 when
// it could not start.
int wait_child(pid_t pid);

// Tells the user on stderr and, on a terminal, waits for Enter: the selector
// draws over the screen as soon as a helper ends.
void tell_user(const std::string& message);

}  // namespace kumo::helpers
