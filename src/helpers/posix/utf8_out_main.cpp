// kumo-utf8-out: "kumo-utf8-out COMMAND [ARGS...]" runs a command whose
// output is in code page 932 (Wine's cmd in a Japanese locale) and passes
// its output and its errors on as UTF-8, as they come. It ends as the command
// ended.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "helpers/posix/child_process.h"
#include "helpers/posix/cp932_stream.h"
#include "platform/posix/write_fully.h"

namespace {

using kumo::helpers::Cp932Stream;

struct Channel {
  int from = -1;  // the command's end of a pipe, read here
  int to = -1;    // where its text goes
  Cp932Stream stream{};
};

// Reads what a pipe holds now; false at its end.
bool pass_on(Channel& c) {
  char buffer[4096];
  for (;;) {
    const auto n = ::read(c.from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    if (n <= 0) return false;
    kumo::platform::posix::write_fully(
        c.to, c.stream.feed(std::string_view(buffer, static_cast<std::size_t>(n))));
  }
}

}  // namespace

constexpr const char* kUsage =
    "usage: kumo-utf8-out COMMAND [ARGS...]\n"
    "Runs COMMAND and passes its code page 932 output and errors on as UTF-8.\n";

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("kumo-utf8-out " KUMO_VERSION);
    return 0;
  }
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    std::perror("kumo-utf8-out: pipe");
    return 1;
  }
  // The keyboard's signals are for the command; this one passes on what the
  // command writes until its end.
  const std::vector<std::string> command(argv + 1, argv + argc);
  const auto child = kumo::helpers::start_child(command, {.out = out[1], .err = err[1]});
  const int start_error = errno;
  ::close(out[1]);
  ::close(err[1]);
  if (!child) {
    kumo::platform::posix::write_fully(
        2, "kumo-utf8-out: cannot start " + command[0] + ": " + std::strerror(start_error) + "\n");
    return 127;
  }
  const pid_t pid = child->pid;
  Channel channels[2] = {{.from = out[0], .to = 1}, {.from = err[0], .to = 2}};
  for (auto& c : channels) ::fcntl(c.from, F_SETFL, O_NONBLOCK);
  // The command's end counts, not its pipes': a program it left running may
  // hold them open.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  bool open[2] = {true, true};
  bool ended = false;
  while ((open[0] || open[1]) && !ended) {
    pollfd fds[3] = {
        {channels[0].from, POLLIN, 0}, {channels[1].from, POLLIN, 0}, {pidfd, POLLIN, 0}};
    for (int i = 0; i < 2; ++i) {
      if (!open[i]) fds[i].fd = -1;
    }
    if (::poll(fds, pidfd >= 0 ? 3 : 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (open[i] && fds[i].revents != 0) open[i] = pass_on(channels[i]);
    }
    ended = pidfd >= 0 && fds[2].revents != 0;
  }
  for (int i = 0; i < 2; ++i) {
    if (open[i]) (void)pass_on(channels[i]);
    kumo::platform::posix::write_fully(channels[i].to, channels[i].stream.finish());
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    ::kill(::getpid(), WTERMSIG(status));
    return 128 + WTERMSIG(status);
  }
  return WEXITSTATUS(status);
}
