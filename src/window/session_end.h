#pragma once
// The end of the loader's session when the window closes or the loader
// ends: every process on the window's pty (the loader's session, which
// forkpty made) is hung up, and killed if it stays, so that the window
// leaves nothing running.

#include <sys/types.h>

#include <optional>
#include <string_view>
#include <vector>

namespace kumo::window {

// What the window reads of /proc/PID/stat.
struct ProcessStat {
  char state = '?';  // Z: ended, not reaped yet
  pid_t session = 0;
};

// A stat line; its command name may hold anything, parentheses and blanks
// too.
std::optional<ProcessStat> parse_stat(std::string_view line);

// The live processes of a session.
std::vector<pid_t> session_members(pid_t session);

// SIGHUP to the loader's process group and the pty's foreground group, as
// a terminal's hang-up does.
void hang_up(pid_t loader, int master);

// Hangs up what is left of the session and waits up to grace_ms for it to
// end; then kills what still runs, and waits for that (at most a second).
void end_session(pid_t session, int grace_ms);

}  // namespace kumo::window
