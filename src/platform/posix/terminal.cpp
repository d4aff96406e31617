#include "platform/posix/terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/posix/terminal_modes.h"

namespace kumo::platform::posix {

namespace {

// What a signal handler needs to put the terminal back. A handler can reach
// nothing else, so this one record is process-wide; it is written before
// the handlers are installed and only read by them.
struct SignalRestore {
  int in = 0, out = 1;
  termios saved{};
  pid_t loader = 0;
  termios loader_found{};
  std::string_view leave;
};
SignalRestore g_restore;
volatile std::sig_atomic_t g_redraw = 0;

// The one way back, from a handler or not: only async-signal-safe calls.
void restore_terminal() {
  for (std::string_view left = g_restore.leave; !left.empty();) {
    const ssize_t n = ::write(g_restore.out, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  // A loader that is gone cannot put back the modes it found: this does.
  const bool loader_left = g_restore.loader != 0 && ::getppid() != g_restore.loader;
  ::tcsetattr(g_restore.in, TCSANOW, loader_left ? &g_restore.loader_found : &g_restore.saved);
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                  SIGBUS, SIGFPE,  SIGILL, SIGABRT};

void on_fatal(int sig) {
  restore_terminal();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void on_stop(int) {
  // The interrupted code goes on after the stop, with its errno.
  const int error = errno;
  restore_terminal();
  ::signal(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
  errno = error;
}

void on_continue(int) {
  // Back in front: raw mode and the alternate screen again, all redrawn.
  termios raw = g_restore.saved;
  cfmakeraw(&raw);
  ::tcsetattr(g_restore.in, TCSANOW, &raw);
  ::signal(SIGTSTP, on_stop);
  g_redraw = 1;
}

void on_resize(int) {
  g_redraw = 1;
}

void install(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(sig, &action, nullptr);
}

}  // namespace

KeyProtocol protocol_from_name(std::string_view name) {
  if (name == "kitty") return KeyProtocol::kitty;
  if (name == "modify-other-keys") return KeyProtocol::modify_other_keys;
  return KeyProtocol::legacy;
}

void write_all(const Terminal& term, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(term.out, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool enter_terminal(Terminal& term) {
  if (::isatty(term.in) == 0 || ::tcgetattr(term.in, &term.saved) != 0) return false;
  const bool kitty = term.protocol == KeyProtocol::kitty;
  g_restore = {.in = term.in,
               .out = term.out,
               .saved = term.saved,
               .loader = term.loader,
               .loader_found = term.loader_found,
               .leave = kitty ? kLeaveKitty : kLeaveOther};
  for (int sig : kEndingSignals) install(sig, on_fatal);
  install(SIGTSTP, on_stop);
  install(SIGCONT, on_continue);
  install(SIGWINCH, on_resize);

  termios raw = term.saved;
  cfmakeraw(&raw);
  ::tcsetattr(term.in, TCSANOW, &raw);
  std::string enter = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
  if (kitty) {
    enter += "\x1b[>1u";
  } else if (term.protocol == KeyProtocol::modify_other_keys) {
    enter += "\x1b[>4;2m";
  }
  write_all(term, enter);
  term.active = true;
  return true;
}

void leave_terminal(Terminal& term) {
  if (!term.active) return;
  restore_terminal();
  for (int sig : kEndingSignals) ::signal(sig, SIG_DFL);
  for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) ::signal(sig, SIG_DFL);
  term.active = false;
}

void leave_terminal_for_command(Terminal& term) {
  if (!term.active) return;
  leave_terminal(term);
  if (term.loader != 0) ::tcsetattr(term.in, TCSANOW, &term.loader_found);
}

TerminalSize terminal_size(const Terminal& term) {
  winsize ws{};
  if (::ioctl(term.out, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return {};
  return {ws.ws_col, ws.ws_row};
}

bool take_redraw_request() {
  if (g_redraw == 0) return false;
  g_redraw = 0;
  return true;
}

}  // namespace kumo::platform::posix
