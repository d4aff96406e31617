#include "session_end.h"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace kumo::window {
namespace {

std::optional<long> number_at(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  long value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (error != std::errc{}) return std::nullopt;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  return value;
}

std::optional<ProcessStat> stat_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string line{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return parse_stat(line);
}

// glibc 2.36's <sys/pidfd.h> lacks C linkage for C++: the calls themselves.
int pidfd_open(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
void pidfd_signal(int fd, int sig) {
  ::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0);
}

// Through a pidfd, checked to be still of the session once held: a number
// that went to another process meanwhile is left alone.
void signal_all(const std::vector<pid_t>& pids, pid_t session, int sig) {
  for (const pid_t pid : pids) {
    const int fd = pidfd_open(pid);
    if (fd < 0) continue;
    const auto stat = stat_of(pid);
    if (stat && stat->session == session) pidfd_signal(fd, sig);
    ::close(fd);
  }
}

}  // namespace

std::optional<ProcessStat> parse_stat(std::string_view line) {
  // pid (comm) state ppid pgrp session ...: the name ends at the last ')'.
  const auto close = line.rfind(')');
  if (close == std::string_view::npos || close + 2 >= line.size()) return std::nullopt;
  std::string_view rest = line.substr(close + 2);
  ProcessStat stat;
  stat.state = rest.front();
  rest.remove_prefix(1);
  for (int field = 0; field < 2; ++field) {  // ppid, pgrp
    if (!number_at(rest)) return std::nullopt;
  }
  const auto session = number_at(rest);
  if (!session) return std::nullopt;
  stat.session = static_cast<pid_t>(*session);
  return stat;
}

std::vector<pid_t> session_members(pid_t session) {
  std::vector<pid_t> members;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return members;
  while (const dirent* entry = ::readdir(proc)) {
    pid_t pid = 0;
    const std::string_view name = entry->d_name;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc{} || end != name.data() + name.size()) continue;
    const auto stat = stat_of(pid);
    if (stat && stat->session == session && stat->state != 'Z') members.push_back(pid);
  }
  ::closedir(proc);
  return members;
}

void hang_up(pid_t loader, int master) {
  ::kill(-loader, SIGHUP);
  const pid_t foreground = ::tcgetpgrp(master);
  if (foreground > 0 && foreground != loader) ::kill(-foreground, SIGHUP);
}

void end_session(pid_t session, int grace_ms) {
  std::vector<pid_t> left = session_members(session);
  if (left.empty()) return;
  signal_all(left, session, SIGHUP);
  signal_all(left, session, SIGCONT);  // a stopped one takes its hang-up
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
  while (!(left = session_members(session)).empty() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  signal_all(left, session, SIGKILL);
  // A kill takes effect on its own time: gone once the window ends.
  for (int i = 0; i < 50 && !session_members(session).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace kumo::window
