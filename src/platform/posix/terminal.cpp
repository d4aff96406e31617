#include "platform/posix/terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/posix/terminal_modes.h"
#include "platform/posix/write_fully.h"

namespace kumo::platform::posix {

namespace {

// What a signal handler needs to put the terminal back and take it again. A
// handler can reach nothing else, so this one record is process-wide; it is
// written before the handlers are installed and only read by them.
struct SignalRestore {
  int in = 0, out = 1;
  termios saved{};
  pid_t loader = 0;
  termios loader_found{};
  std::string_view leave;
  std::string_view keys_on;   // the key protocol, switched on again after a stop
  std::string_view mouse_on;  // and the mouse reports, unless the user said no
};
SignalRestore g_restore;
volatile std::sig_atomic_t g_redraw = 0;
// The stop gave the terminal back: the continue takes it again.
volatile std::sig_atomic_t g_given_back = 0;
// The normal screen shows: a continue keeps it until the selector's comes back.
volatile std::sig_atomic_t g_normal_screen = 0;

constexpr std::string_view kTakeScreen = "\x1b[?1049h\x1b[?25l";

bool loader_lives() {
  return g_restore.loader != 0 && ::getppid() == g_restore.loader;
}

// The one way back, from a handler or not: only async-signal-safe calls.
void restore_terminal() {
  write_fully(g_restore.out, g_restore.leave);
  // A loader that is gone cannot put back the modes it found: this does.
  const bool loader_left = g_restore.loader != 0 && !loader_lives();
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
  // Whoever takes the terminal meanwhile (the shell) gets it as the user
  // had it: the loader, which stops too, puts nothing back.
  write_fully(g_restore.out, g_restore.leave);
  ::tcsetattr(g_restore.in, TCSANOW,
              g_restore.loader != 0 ? &g_restore.loader_found : &g_restore.saved);
  g_given_back = 1;
  // Not SIGTSTP: in a process group without job control (an orphan, as
  // under a shell without it that leads its session) the kernel discards
  // that one, and the selector would go on drawing into the shell's screen.
  // The loader sees the stop and stops with it.
  ::raise(SIGSTOP);
  errno = error;
}

void on_continue(int) {
  const int error = errno;
  // Back in front: raw mode first (a selector continued in the background
  // stops here on SIGTTOU, before it writes), then the alternate screen and
  // the key protocol again, all redrawn.
  termios raw = g_restore.saved;
  cfmakeraw(&raw);
  ::tcsetattr(g_restore.in, TCSANOW, &raw);
  if (g_given_back != 0) {
    if (g_normal_screen == 0) write_fully(g_restore.out, kTakeScreen);
    write_fully(g_restore.out, g_restore.keys_on);
    write_fully(g_restore.out, g_restore.mouse_on);
    g_given_back = 0;
  }
  g_redraw = 1;
  // The loader stopped with the selector: one continued alone (kill -CONT)
  // takes it along. The loader sends nothing back to a selector that runs.
  if (loader_lives()) ::kill(g_restore.loader, SIGCONT);
  errno = error;
}

void on_resize(int) {
  g_redraw = 1;
}

// held: a signal that waits while the handler runs (0: none but its own).
void install(int sig, void (*handler)(int), int held = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  if (held != 0) sigaddset(&action.sa_mask, held);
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
  write_fully(term.out, bytes);
}

bool enter_terminal(Terminal& term) {
  if (::isatty(term.in) == 0 || ::tcgetattr(term.in, &term.saved) != 0) return false;
  const bool kitty = term.protocol == KeyProtocol::kitty;
  g_restore = {.in = term.in,
               .out = term.out,
               .saved = term.saved,
               .loader = term.loader,
               .loader_found = term.loader_found,
               .leave = kitty ? kLeaveKitty : kLeaveOther,
               .keys_on = kitty                                             ? kKittyKeysOn
                          : term.protocol == KeyProtocol::modify_other_keys ? kModifyOtherKeysOn
                                                                            : std::string_view(),
               .mouse_on = term.mouse ? kMouseOn : std::string_view()};
  g_given_back = 0;
  g_normal_screen = 0;
  for (int sig : kEndingSignals) install(sig, on_fatal);
  // The stop and its continue, one after the other, never one inside the
  // other.
  install(SIGTSTP, on_stop, SIGCONT);
  install(SIGCONT, on_continue, SIGTSTP);
  install(SIGWINCH, on_resize);

  termios raw = term.saved;
  cfmakeraw(&raw);
  ::tcsetattr(term.in, TCSANOW, &raw);
  std::string enter(kTakeScreen);
  enter += "\x1b[H\x1b[2J";
  enter += g_restore.keys_on;
  enter += g_restore.mouse_on;
  write_all(term, enter);
  term.active = true;
  term.normal_screen = false;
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

void show_normal_screen(Terminal& term) {
  if (!term.active || term.normal_screen) return;
  term.normal_screen = true;
  g_normal_screen = 1;
  write_all(term, kLeaveScreen);
}

void show_selector_screen(Terminal& term) {
  if (!term.active || !term.normal_screen) return;
  write_all(term, kTakeScreen);
  g_normal_screen = 0;
  term.normal_screen = false;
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
