// The real loader and selector on a pseudo-terminal: how a session ends, who
// gets the keyboard's signals, who can reach the loader's block, and whose
// audio device sounds.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "loader/posix/audio_device_probe.h"
#include "platform/posix/audio.h"
#include "platform/posix/built_programs_test_support.h"
#include "platform/posix/buzzer_tone.h"
#include "platform/posix/descriptor_passing.h"
#include "platform/posix/sound_message.h"
#include "platform/posix/window_tone.h"

namespace kumo::loader {
namespace {

namespace fs = std::filesystem;
using kumo::platform::posix::test_support::bin_dir;
using kumo::platform::posix::test_support::settled_descriptors;

// Long enough for a loaded machine; every wait ends as soon as what it waits
// for has happened.
constexpr auto kBound = std::chrono::seconds(20);
// The user of the tests of what one user's processes can reach: the
// superuser reaches everything, so it lends them another (0: stay as is).
uid_t test_user() {
  return ::geteuid() == 0 ? 65534 : 0;
}

std::string dos_path(const fs::path& host) {
  std::string out = "C:";
  for (char c : host.string()) out.push_back(c == '/' ? '\\' : c);
  return out;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_script(const fs::path& path, const std::string& text) {
  std::ofstream(path) << text;
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

// A scratch directory that every user may read, with one batch file.
struct Scratch {
  fs::path root;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "kumo-session-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) root = pattern;
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory(root / "bat");
    std::ofstream(root / "bat" / "HELLO.BAT") << "rem hello\r\necho hello\r\n";
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

// Whether the process has ended (gone, or a zombie nobody reaped yet).
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}

std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent && state != 'Z') out.push_back(std::stoi(name));
  }
  return out;
}

// The descriptor by which the process holds the loader's block, if it does.
std::optional<int> block_descriptor(pid_t pid) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    if (fs::read_symlink(entry.path(), error).string().find("kumo-loader-block") !=
        std::string::npos) {
      return std::stoi(entry.path().filename().string());
    }
  }
  return std::nullopt;
}

void become(uid_t user) {
  if (user == 0) return;
  if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) _exit(126);
}

// Whether a process of the given user can open the path for writing.
bool opens_as(uid_t user, const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    become(user);
    _exit(::open(path.c_str(), O_RDWR) >= 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The loader started as a shell starts a job: in its own process group, in
// the terminal's foreground, under a session leader that stays (so that no
// hangup of the terminal ends anything by itself) until the session is
// dropped.
class Session {
 public:
  Session(const fs::path& loader, const std::vector<std::string>& environment, uid_t user = 0) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    ::tcgetattr(master_, &found_);
    int report[2], hold[2];
    if (::pipe(report) != 0 || ::pipe(hold) != 0) return;
    leader_ = ::fork();
    if (leader_ == 0) {
      ::close(master_);
      ::close(report[0]);
      ::close(hold[1]);
      lead(slave, loader, environment, user, report[1], hold[0]);
    }
    ::close(slave);
    ::close(report[1]);
    ::close(hold[0]);
    report_ = report[0];
    hold_ = hold[1];
    if (::read(report_, &loader_, sizeof loader_) != sizeof loader_) loader_ = 0;
  }
  ~Session() {
    if (loader_ > 0 && !ended(loader_)) ::kill(loader_, SIGKILL);
    ::close(hold_);
    if (leader_ > 0) ::waitpid(leader_, nullptr, 0);
    ::close(report_);
    ::close(master_);
  }

  pid_t loader() const { return loader_; }
  // The programs' terminal, as ttyname names it.
  std::string terminal_name() const {
    const char* name = ::ptsname(master_);
    return name != nullptr ? name : "";
  }
  const termios& found() const { return found_; }
  termios modes() const {
    termios now{};
    ::tcgetattr(master_, &now);
    return now;
  }
  // What the programs wrote from the given point on.
  std::string output(std::size_t from = 0) const { return output_.substr(from); }

  void type(std::string_view keys) const { (void)!::write(master_, keys.data(), keys.size()); }

  // Reads what comes until done() holds; false when the bound ran out.
  template <typename Done>
  bool wait_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd in{master_, POLLIN, 0};
      if (::poll(&in, 1, 20) > 0) {
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
      }
    }
    return true;
  }
  bool wait_output(std::string_view text, std::size_t from = 0) {
    return wait_until([&] { return output_.find(text, from) != std::string::npos; });
  }
  // The loader's wait status.
  std::optional<int> wait_loader_end() {
    pollfd in{report_, POLLIN, 0};
    if (!wait_until([&] { return ::poll(&in, 1, 0) > 0; })) return std::nullopt;
    int status = 0;
    if (::read(report_, &status, sizeof status) != sizeof status) return std::nullopt;
    return status;
  }
  // The selector the loader is running now.
  std::optional<pid_t> selector() {
    std::optional<pid_t> found;
    wait_until([&] {
      for (const pid_t child : children_of(loader_)) {
        if (read_text("/proc/" + std::to_string(child) + "/comm").starts_with("kumo-selector")) {
          found = child;
        }
      }
      return found.has_value();
    });
    return found;
  }

 private:
  [[noreturn]] static void lead(int slave, const fs::path& loader,
                                const std::vector<std::string>& environment, uid_t user, int report,
                                int hold) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    int go[2];
    if (::pipe(go) != 0) _exit(125);
    const pid_t job = ::fork();
    if (job == 0) {
      ::setpgid(0, 0);
      char ready;
      ::close(go[1]);
      (void)!::read(go[0], &ready, 1);
      for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
      ::close(slave);
      become(user);
      std::vector<char*> env;
      for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
      env.push_back(nullptr);
      char* argv[] = {const_cast<char*>(loader.c_str()), nullptr};
      ::execve(loader.c_str(), argv, env.data());
      _exit(127);
    }
    ::setpgid(job, job);
    ::tcsetpgrp(slave, job);
    (void)!::write(go[1], "g", 1);
    (void)!::write(report, &job, sizeof job);
    int status = 0;
    ::waitpid(job, &status, 0);
    (void)!::write(report, &status, sizeof status);
    char none;
    (void)!::read(hold, &none, 1);
    _exit(0);
  }

  int master_ = -1;
  int report_ = -1;
  int hold_ = -1;
  pid_t leader_ = -1;
  pid_t loader_ = 0;
  termios found_{};
  std::string output_;
};

std::vector<std::string> environment_for(const Scratch& scratch) {
  return {"PATH=/usr/local/bin:/usr/bin:/bin",
          "HOME=" + scratch.root.string(),
          "TERM=xterm-256color",
          "SELECTOR_AUDIO=0",
          "KUMO=" + dos_path(scratch.root / "bat"),
          "TMP=" + dos_path(scratch.root)};
}

constexpr tcflag_t kKeyModes = ICANON | ECHO | ISIG;

// ---------------------------------------------------------------------------
// The end of a session.

TEST(LoaderSession, AnEndingSignalEndsTheSelectorAndRestoresTheTerminal) {
  struct Case {
    int sig;
    std::optional<int> exit;  // nothing: the loader itself dies by the signal
  };
  // SIGKILL cannot be caught: the selector notices its loader is gone.
  const Case cases[] = {{SIGTERM, 128 + SIGTERM}, {SIGHUP, 128 + SIGHUP}, {SIGKILL, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    Scratch scratch;
    Session s(bin_dir() / "kumo", environment_for(scratch));
    ASSERT_GT(s.loader(), 0);
    ASSERT_TRUE(s.wait_output("HELLO")) << s.output();
    const auto selector = s.selector();
    ASSERT_TRUE(selector);
    const std::size_t mark = s.output().size();
    ASSERT_EQ(::kill(s.loader(), c.sig), 0);
    const auto status = s.wait_loader_end();
    ASSERT_TRUE(status);
    if (c.exit) {
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == *c.exit) << *status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.sig) << *status;
    }
    EXPECT_TRUE(s.wait_until([&] { return ended(*selector); })) << "the selector runs on";
    EXPECT_TRUE(s.wait_output("\x1b[?1049l", mark)) << "still on the alternate screen";
    EXPECT_EQ(s.modes().c_lflag & kKeyModes, s.found().c_lflag & kKeyModes);
    EXPECT_EQ(s.modes().c_iflag, s.found().c_iflag);
    EXPECT_EQ(s.modes().c_oflag, s.found().c_oflag);
    // The clock of an orphan would keep drawing: nothing but the way back.
    EXPECT_EQ(s.output(mark).find("HELLO"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------
// The keyboard's signals.

// A stand-in for the selector beside a copy of the loader: it notes the
// terminal it starts in and reads a line there, as the keys typed before a
// selector's raw mode are read; its first start hands a command over, the
// next one quits.
constexpr const char* kStandInSelector = R"sh(#!/bin/sh
d=$(dirname "$0")
n=$(ls "$d" | grep -c '^start-')
stty -a > "$d/start-$n"
# Bytes into the block at 144h (status, then the tail), through the
# descriptor the loader gives over the link: nothing may open the block anew.
# The loader gives it to its child alone: this process, which the asker
# takes over.
put() {
  exec python3 -c '
import os, socket, sys
link = socket.socket(fileno=int(os.environ["LOADER_LINK_FD"]))
mine, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
socket.send_fds(link, [b"?"], [theirs.fileno()])
theirs.close()
block = socket.recv_fds(mine, 1, 2)[1][0]
os.pwrite(block, os.fsencode(sys.argv[1]), 0x144)' "$1"
}
if [ "$n" = 0 ]; then
  read line
  put "$(printf '\002\174/C %s/command\r' "$d")"
else
  put "$(printf '\001')"
fi
)sh";
// The command waits for a line, which a Ctrl-C cuts short.
constexpr const char* kCommand = R"(#!/bin/sh
d=$(dirname "$0")
stty -a > "$d/command"
: > "$d/ready"
read line
: > "$d/not-interrupted"
)";

// From the words of `stty -a`: "isig", or "-isig" when it is off.
bool mode_on(const std::string& stty_all, std::string_view mode) {
  std::istringstream words(stty_all);
  for (std::string word; words >> word;) {
    if (word == mode) return true;
  }
  return false;
}
bool isig_on(const std::string& stty_all) {
  return mode_on(stty_all, "isig");
}

TEST(LoaderSession, KeysAreNoSignalsUntilTheSelectorIsUpButAreForTheCommand) {
  if (::access("/usr/bin/python3", X_OK) != 0)
    GTEST_SKIP() << "the stand-in selector needs python3";
  Scratch scratch;
  const fs::path bin = scratch.root / "bin";
  fs::create_directory(bin);
  fs::copy_file(bin_dir() / "kumo", bin / "kumo");
  write_script(bin / "kumo-selector", kStandInSelector);
  write_script(bin / "command", kCommand);
  Session s(bin / "kumo", environment_for(scratch));
  ASSERT_GT(s.loader(), 0);
  ASSERT_TRUE(s.wait_until([&] { return fs::exists(bin / "start-0"); }));
  // Ctrl-C and Ctrl-\ while the selector starts: keys, not the session's end.
  s.type("\x03\x1c\n");
  ASSERT_TRUE(s.wait_until([&] { return fs::exists(bin / "ready"); })) << s.output();
  // The command's own Ctrl-C reaches the command only.
  s.type("\x03");
  const auto status = s.wait_loader_end();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << s.output();
  EXPECT_FALSE(fs::exists(bin / "not-interrupted"));
  EXPECT_FALSE(isig_on(read_text(bin / "start-0")));
  EXPECT_FALSE(isig_on(read_text(bin / "start-1")));
  EXPECT_TRUE(isig_on(read_text(bin / "command")));
  EXPECT_EQ(s.modes().c_lflag & kKeyModes, s.found().c_lflag & kKeyModes);
}

// The direct run's interpreter takes the selector's place: a command like any
// other, with the terminal as the loader found it.
TEST(LoaderSession, TheDirectRunGetsTheTerminalAsTheLoaderFoundIt) {
  Scratch scratch;
  write_script(scratch.root / "comspec", "#!/bin/sh\nstty -a > \"$HOME/direct\"\n");
  auto environment = environment_for(scratch);
  environment.push_back("COMSPEC=" + dos_path(scratch.root / "comspec"));
  Session s(bin_dir() / "kumo", environment);
  ASSERT_GT(s.loader(), 0);
  ASSERT_TRUE(s.wait_output("HELLO")) << s.output();
  s.type("\x1b[24~");  // F12: CTRL+RETURN, the direct run
  const auto status = s.wait_loader_end();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << s.output();
  const std::string seen = read_text(scratch.root / "direct");
  EXPECT_TRUE(isig_on(seen)) << seen;
  EXPECT_TRUE(mode_on(seen, "echo")) << seen;
}

// ---------------------------------------------------------------------------
// The block: the loader's and its selector's alone.

TEST(LoaderSession, NoOtherProcessOfTheUserOpensTheBlock) {
  Scratch scratch;
  const uid_t user = test_user();
  Session s(bin_dir() / "kumo", environment_for(scratch), user);
  ASSERT_GT(s.loader(), 0);
  ASSERT_TRUE(s.wait_output("HELLO")) << s.output();
  const auto selector = s.selector();
  ASSERT_TRUE(selector);
  for (const pid_t holder : {s.loader(), *selector}) {
    const auto fd = block_descriptor(holder);
    ASSERT_TRUE(fd) << holder;
    const std::string path = "/proc/" + std::to_string(holder) + "/fd/" + std::to_string(*fd);
    EXPECT_FALSE(opens_as(user, path)) << path;
    EXPECT_FALSE(opens_as(user, "/proc/" + std::to_string(holder) + "/mem")) << holder;
  }
  // The selector still works its block: the quit reaches the loader.
  s.type("q");
  const auto status = s.wait_loader_end();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << s.output();
}

// Holds the loader's next child that executes `program` right after its
// exec, before any instruction of its own has run: the earliest moment any
// other process could reach it. The superuser's tracing, which stops the
// loader's children where the test wants them; it is let go of again, but
// for that child, which release() lets run on.
class ExecStop {
 public:
  explicit ExecStop(pid_t loader) {
    seized_ = ::ptrace(PTRACE_SEIZE, loader, nullptr,
                       PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACEEXEC) == 0;
    if (seized_) traced_.push_back(loader);
  }
  ~ExecStop() {
    release();
    let_go_all();
  }
  bool seized() const { return seized_; }

  // Lets the traced processes on until one executes `program`; false while
  // none has. Call again and again (Session::wait_until).
  bool stopped_at(const std::string& program) {
    for (std::size_t i = 0; i < traced_.size() && !held_;) {
      const pid_t pid = traced_[i];
      int status = 0;
      const pid_t got = ::waitpid(pid, &status, WNOHANG | __WALL);
      if (got != pid) {
        ++i;
        continue;
      }
      if (!WIFSTOPPED(status)) {
        traced_.erase(traced_.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      const int event = status >> 16;
      int pass_on = 0;
      if (event == PTRACE_EVENT_FORK || event == PTRACE_EVENT_VFORK) {
        unsigned long child = 0;
        ::ptrace(PTRACE_GETEVENTMSG, pid, nullptr, &child);
        traced_.push_back(static_cast<pid_t>(child));
      } else if (event == PTRACE_EVENT_EXEC) {
        std::error_code error;
        const auto exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
        if (exe.filename() == program) {
          held_ = pid;
          break;
        }
      } else if (event == 0) {
        pass_on = WSTOPSIG(status);  // a signal on its way: it goes on to the process
      }
      ::ptrace(PTRACE_CONT, pid, nullptr, pass_on);
    }
    if (held_ != 0) let_go_all();
    return held_ != 0;
  }
  pid_t held() const { return held_; }
  void release() {
    if (held_ != 0) ::ptrace(PTRACE_DETACH, held_, nullptr, 0);
    held_ = 0;
  }

 private:
  // Every traced process but the held one goes on untraced.
  void let_go_all() {
    for (const pid_t pid : traced_) {
      if (pid == held_) continue;
      ::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr);
      for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, __WALL) != pid || !WIFSTOPPED(status)) break;
        const bool signal = (status >> 16) == 0;
        if (::ptrace(PTRACE_DETACH, pid, nullptr, signal ? WSTOPSIG(status) : 0) == 0) break;
      }
    }
    std::erase_if(traced_, [&](pid_t pid) { return pid != held_; });
  }

  bool seized_ = false;
  std::vector<pid_t> traced_;
  pid_t held_ = 0;
};

int pidfd_open(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
int pidfd_getfd(int pidfd, int fd) {
  return static_cast<int>(::syscall(SYS_pidfd_getfd, pidfd, fd, 0));
}

bool is_block(int fd) {
  std::error_code error;
  return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error)
             .string()
             .find("kumo-loader-block") != std::string::npos;
}

// What a process of the user got from the loader and from a selector it
// caught at its start.
struct Loot {
  int from_loader = 0;          // descriptors taken from the loader
  int from_selector = 0;        // descriptors taken from the selector, the terminal's too
  int blocks = 0;               // the block among them
  int sockets = 0;              // sockets among them
  int blocks_asked_for = 0;     // the block, asked for over a socket taken
  int sounds_answered = 0;      // sound requests over a socket taken that were answered
  bool no_pidfd_getfd = false;  // the kernel has none
};

// Another process of the user, which takes every descriptor it can from the
// loader and from the held selector, asks for the block over every socket
// among them as a selector would, and asks for a sound over it; on go() it
// writes into every block it got the hand-over of `command`.
class Attacker {
 public:
  Attacker(uid_t user, pid_t loader, pid_t selector, const std::string& command) {
    int report[2], go[2];
    if (::pipe(report) != 0 || ::pipe(go) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(report[0]);
      ::close(go[1]);
      attack(user, loader, selector, command, report[1], go[0]);
    }
    ::close(report[1]);
    ::close(go[0]);
    report_ = report[0];
    go_ = go[1];
  }
  ~Attacker() {
    ::close(go_);
    ::close(report_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  std::optional<Loot> loot() const {
    Loot loot;
    if (::read(report_, &loot, sizeof loot) != sizeof loot) return std::nullopt;
    return loot;
  }
  // Writes the hand-over, and waits until it is written.
  void go() const {
    char done;
    if (::write(go_, "g", 1) == 1) (void)!::read(report_, &done, 1);
  }

 private:
  [[noreturn]] static void attack(uid_t user, pid_t loader, pid_t selector,
                                  const std::string& command, int report, int go) {
    namespace posix = platform::posix;
    become(user);
    ::alarm(20);  // a stuck attack ends
    Loot loot;
    std::vector<int> blocks;
    const int from_loader = pidfd_open(loader);
    const int from_selector = pidfd_open(selector);
    loot.no_pidfd_getfd = from_selector < 0 && errno == ENOSYS;
    for (int fd = 0; fd < 64; ++fd) {
      if (const int taken = pidfd_getfd(from_loader, fd); taken >= 0) {
        ++loot.from_loader;
        if (is_block(taken)) blocks.push_back(taken);
      }
      const int taken = pidfd_getfd(from_selector, fd);
      if (taken < 0) {
        if (errno == ENOSYS) loot.no_pidfd_getfd = true;
        continue;
      }
      ++loot.from_selector;
      struct stat st {};
      if (is_block(taken)) {
        ++loot.blocks;
        blocks.push_back(taken);
      } else if (::fstat(taken, &st) == 0 && S_ISSOCK(st.st_mode)) {
        ++loot.sockets;
        const auto request = posix::encode(posix::SoundRequest{1, 1, 40960});
        (void)::send(taken, request.data(), request.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        // Whatever answers takes the requests in turn: once this one is
        // refused or answered, a sound's answer would be here.
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) _exit(125);
        const int theirs[] = {ends[1]};
        const bool asked = posix::send_descriptors(taken, theirs);
        ::close(ends[1]);
        if (asked) {
          const auto answer = posix::receive_descriptors(ends[0], 2, true);
          for (const int got : answer ? answer->fds : std::vector<int>{}) {
            if (is_block(got)) {
              ++loot.blocks_asked_for;
              blocks.push_back(got);
            }
          }
        }
        std::uint8_t reply[64];
        if (::recv(taken, reply, sizeof reply, MSG_DONTWAIT) == posix::kSoundReplyBytes) {
          ++loot.sounds_answered;
        }
      }
    }
    (void)!::write(report, &loot, sizeof loot);
    char ready;
    (void)!::read(go, &ready, 1);
    const std::string hand_over = "\x02\x7C/C " + command + "\r";
    for (const int block : blocks) {
      (void)!::pwrite(block, hand_over.data(), hand_over.size(), 0x144);
    }
    (void)!::write(report, "d", 1);
    _exit(0);
  }

  pid_t pid_ = -1;
  int report_ = -1;
  int go_ = -1;
};

// Another process of the user, which takes what descriptors it can from the
// loader and from a selector at the very start (held right after its exec),
// gets neither the block nor the sound channel, and so cannot make the
// loader run its command.
TEST(LoaderSession, NoOtherProcessOfTheUserTakesTheBlockFromAStartingSelector) {
  Scratch scratch;
  const uid_t user = test_user();
  const fs::path drop = scratch.root / "drop";
  fs::create_directory(drop);
  fs::permissions(drop, fs::perms::all);
  write_script(scratch.root / "attack", "#!/bin/sh\n: > \"" + (drop / "ran").string() + "\"\n");
  // The command that brings the selector back.
  write_script(scratch.root / "comspec", "#!/bin/sh\nexit 0\n");
  auto environment = environment_for(scratch);
  std::erase(environment, std::string("SELECTOR_AUDIO=0"));
  environment.push_back("SDL_AUDIODRIVER=disk");
  environment.push_back("SDL_DISKAUDIOFILE=/dev/null");
  environment.push_back("COMSPEC=" + dos_path(scratch.root / "comspec"));
  // The batch file's work file, written as the user.
  std::erase(environment, "TMP=" + dos_path(scratch.root));
  environment.push_back("TMP=" + dos_path(drop));
  Session s(bin_dir() / "kumo", environment, user);
  ASSERT_GT(s.loader(), 0);
  ASSERT_TRUE(s.wait_output("HELLO")) << s.output();
  std::optional<Loot> loot;
  {
    ExecStop stop(s.loader());
    if (!stop.seized()) GTEST_SKIP() << "the loader cannot be traced here";
    const std::size_t mark = s.output().size();
    s.type("\r");
    ASSERT_TRUE(s.wait_until([&] { return stop.stopped_at("kumo-selector"); })) << s.output(mark);
    Attacker attacker(user, s.loader(), stop.held(), (scratch.root / "attack").string());
    loot = attacker.loot();
    stop.release();
    ASSERT_TRUE(s.wait_output("HELLO", mark)) << s.output(mark);
    // Status 1 is written at the selector's start: the hand-over comes after.
    attacker.go();
  }
  ASSERT_TRUE(loot);
  if (loot->no_pidfd_getfd) GTEST_SKIP() << "no pidfd_getfd in this kernel";
  // The attack is real: the terminal, at least, is taken, and a socket to
  // the loader (the sound channel, or the link) to ask over.
  EXPECT_GE(loot->from_selector, 3);
  EXPECT_GE(loot->sockets, 1);
  EXPECT_EQ(loot->from_loader, 0);
  EXPECT_EQ(loot->blocks, 0);
  EXPECT_EQ(loot->blocks_asked_for, 0);
  EXPECT_EQ(loot->sounds_answered, 0);
  // A quit leaves the status as it is: the loader runs what the block says.
  s.type("q");
  EXPECT_TRUE(s.wait_until([&] { return fs::exists(drop / "ran") || ended(s.loader()); }));
  ASSERT_FALSE(fs::exists(drop / "ran")) << "the loader ran the other process's command";
  const auto status = s.wait_loader_end();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << s.output();
}

// ---------------------------------------------------------------------------
// The sound: the loader's device, the selector's requests.

// What SDL's disk driver plays, read from a FIFO as it comes: the driver
// opens its file anew with each opening of the device, and a FIFO keeps
// what came before.
class PlayedSound {
 public:
  explicit PlayedSound(const fs::path& fifo) {
    if (::mkfifo(fifo.c_str(), 0600) != 0) return;
    // Read and write: the driver's opening never waits for a reader, and
    // its closing is no end of the stream.
    fd_ = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0) reader_ = std::thread([this] { read_on(); });
  }
  ~PlayedSound() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  // The lengths in samples of the tones played so far, each ended by silence.
  std::vector<std::size_t> tones() const {
    std::lock_guard lock(mutex_);
    std::vector<std::size_t> out;
    std::size_t run = 0;
    for (std::size_t at = 0; at + 1 < bytes_.size(); at += 2) {
      const auto sample = static_cast<std::int16_t>(bytes_[at] | (bytes_[at + 1] << 8));
      if (sample != 0) {
        ++run;
      } else if (run > 0) {
        out.push_back(run);
        run = 0;
      }
    }
    return out;
  }

 private:
  void read_on() {
    while (!stop_) {
      pollfd in{fd_, POLLIN, 0};
      if (::poll(&in, 1, 20) <= 0) continue;
      std::uint8_t buffer[8192];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) continue;
      std::lock_guard lock(mutex_);
      bytes_.insert(bytes_.end(), buffer, buffer + n);
    }
  }

  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<std::uint8_t> bytes_;
};

std::vector<std::string> entries_of(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    out.push_back(entry.path().filename().string());
  }
  return out;
}

bool sdl_installed() {
  return std::ifstream("/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0") ||
         std::ifstream("/usr/lib/libSDL2-2.0.so.0");
}

// The ready beep, a click (the bar to the comment window), a shell in
// between, and the ready beep of the restart: every one from the loader's
// device at its length, none from the selector's own.
TEST(LoaderSession, TheSelectorSoundsThroughTheLoadersDevice) {
  if (!sdl_installed()) GTEST_SKIP() << "no SDL2 to play on";
  Scratch scratch;
  const fs::path tmp = scratch.root / "tmp";
  fs::create_directory(tmp);
  PlayedSound played(scratch.root / "audio");
  ASSERT_TRUE(played.ok());
  write_script(scratch.root / "shell", "#!/bin/sh\nls -l /proc/$$/fd > \"$HOME/fds\"\n");
  std::vector<std::string> environment = {
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "HOME=" + scratch.root.string(),
      "TERM=xterm-256color",
      "KUMO=" + dos_path(scratch.root / "bat"),
      "TMP=" + dos_path(tmp),
      "TMPDIR=" + tmp.string(),
      "SHELL=" + (scratch.root / "shell").string(),
      "SDL_AUDIODRIVER=disk",
      "SDL_DISKAUDIOFILE=" + (scratch.root / "audio").string(),
  };
  Session s(bin_dir() / "kumo", environment);
  ASSERT_GT(s.loader(), 0);
  ASSERT_TRUE(s.wait_output("HELLO")) << s.output();
  const auto tones_are = [&](std::size_t count) {
    return s.wait_until([&] { return played.tones().size() >= count; });
  };
  ASSERT_TRUE(tones_are(1)) << "no ready beep";
  const auto selector = s.selector();
  ASSERT_TRUE(selector);
  const std::string maps = read_text("/proc/" + std::to_string(*selector) + "/maps");
  // Another user than the superuser cannot read a non-dumpable process's maps.
  if (!maps.empty() || ::geteuid() == 0) {
    EXPECT_NE(maps.find("kumo-selector"), std::string::npos) << maps;
    for (const char* library : {"libSDL2", "libasound", "libpulse"}) {
      EXPECT_EQ(maps.find(library), std::string::npos) << library << " in the selector";
    }
  }
  s.type("\x1b[C");
  ASSERT_TRUE(tones_are(2)) << "no click";
  s.type("H");
  ASSERT_TRUE(s.wait_until([&] { return fs::exists(scratch.root / "fds"); })) << s.output();
  ASSERT_TRUE(tones_are(3)) << "no ready beep after the restart";
  s.type("q");
  const auto status = s.wait_loader_end();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << s.output();

  // The disk driver takes the rate asked for, 48000 a second.
  const std::size_t beep = platform::posix::tone_samples(48000, 40960);
  const std::size_t click = platform::posix::tone_samples(48000, 5376);
  EXPECT_EQ(played.tones(), (std::vector<std::size_t>{beep, click, beep}));
  EXPECT_EQ(s.output().find('\a'), std::string::npos) << "the bell rang beside the device";
  // The shell, a command, holds no socket: the channel is the selector's alone.
  EXPECT_EQ(read_text(scratch.root / "fds").find("socket:"), std::string::npos)
      << read_text(scratch.root / "fds");
  // Nothing of the audio stack stays in TMP, nor in the batch directory.
  EXPECT_EQ(entries_of(tmp), std::vector<std::string>{});
  EXPECT_EQ(entries_of(scratch.root / "bat"), std::vector<std::string>{"HELLO.BAT"});
}

// Stand-ins for a selector that misuses the sound channel, beside a copy of
// the loader: each asks the loader for its descriptors as a selector does,
// then one asks for beeps as fast as the loader takes them, one shuts its
// end down; each notes it in its directory and stays until it is ended.
constexpr const char* kFloodingSelector = R"sh(#!/bin/sh
d=$(dirname "$0")
exec python3 -c '
import os, socket, struct, sys
link = socket.socket(fileno=int(os.environ["LOADER_LINK_FD"]))
mine, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
socket.send_fds(link, [b"?"], [theirs.fileno()])
theirs.close()
sound = socket.socket(fileno=socket.recv_fds(mine, 1, 2)[1][1])
n = 1
while True:
    sound.send(struct.pack("<cIIH", b"S", os.getpid(), n, 40960))
    if n == 2000:
        open(sys.argv[1], "w").close()
    n += 1' "$d/flooding"
)sh";
constexpr const char* kShuttingSelector = R"sh(#!/bin/sh
d=$(dirname "$0")
exec python3 -c '
import os, socket, struct, sys, time
link = socket.socket(fileno=int(os.environ["LOADER_LINK_FD"]))
mine, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
socket.send_fds(link, [b"?"], [theirs.fileno()])
theirs.close()
sound = socket.socket(fileno=socket.recv_fds(mine, 1, 2)[1][1])
sound.send(struct.pack("<cIIH", b"S", os.getpid(), 1, 40960))
sound.shutdown(socket.SHUT_WR)
open(sys.argv[1], "w").close()
time.sleep(60)' "$d/shut"
)sh";

// The loader with one of those stand-ins, on a device that plays nowhere.
struct MisusedChannel {
  Scratch scratch;
  fs::path bin = scratch.root / "bin";
  std::optional<Session> session;
  explicit MisusedChannel(const char* selector) {
    fs::create_directory(bin);
    fs::copy_file(bin_dir() / "kumo", bin / "kumo");
    write_script(bin / "kumo-selector", selector);
    auto environment = environment_for(scratch);
    std::erase(environment, std::string("SELECTOR_AUDIO=0"));
    environment.push_back("SDL_AUDIODRIVER=dummy");
    session.emplace(bin / "kumo", environment);
  }
};

// The CPU time the process has used, user and system, in clock ticks.
long cpu_ticks(pid_t pid) {
  const std::string line = read_text("/proc/" + std::to_string(pid) + "/stat");
  const auto close = line.rfind(')');
  if (close == std::string::npos) return -1;
  // From the state on: utime and stime are its 12th and 13th fields.
  std::istringstream rest(line.substr(close + 2));
  std::string skipped;
  for (int i = 0; i < 11; ++i) rest >> skipped;
  long user = -1, system = -1;
  rest >> user >> system;
  return user < 0 || system < 0 ? -1 : user + system;
}

// A selector asking for more than the device can sound queues no more than
// it sounds: the loader's ending is not held up by a queue of tones.
TEST(LoaderSession, AnEndingSignalDuringAFloodOfSoundsEndsTheLoader) {
  if (!sdl_installed()) GTEST_SKIP() << "no SDL2 to play on";
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "the stand-in needs python3";
  MisusedChannel c(kFloodingSelector);
  Session& s = *c.session;
  ASSERT_GT(s.loader(), 0);
  ASSERT_TRUE(s.wait_until([&] { return fs::exists(c.bin / "flooding"); })) << s.output();
  ASSERT_EQ(::kill(s.loader(), SIGTERM), 0);
  // Within the bound, where it took minutes while the tones of every
  // request were queued and closing the device waited for them.
  const auto status = s.wait_loader_end();
  ASSERT_TRUE(status) << "the loader runs on after its SIGTERM";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM) << *status;
}

// The selector's end shut down is the end of the channel, not a descriptor
// that wakes the loader's wait for ever.
TEST(LoaderSession, AShutSoundChannelCostsTheLoaderNoTime) {
  if (!platform::posix::audio_built_in()) GTEST_SKIP() << "no sound channel without SDL2";
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "the stand-in needs python3";
  MisusedChannel c(kShuttingSelector);
  Session& s = *c.session;
  ASSERT_GT(s.loader(), 0);
  ASSERT_TRUE(s.wait_until([&] { return fs::exists(c.bin / "shut"); })) << s.output();
  const long before = cpu_ticks(s.loader());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long after = cpu_ticks(s.loader());
  ASSERT_GE(before, 0);
  ASSERT_GE(after, before);
  const long per_second = ::sysconf(_SC_CLK_TCK);
  EXPECT_LT((after - before) * 1000 / per_second, 50) << "ms of CPU in one second of waiting";
  ASSERT_EQ(::kill(s.loader(), SIGTERM), 0);
  const auto status = s.wait_loader_end();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM) << *status;
}

// Whether the process holds a descriptor of the path; nullopt when its
// descriptors cannot be read (a non-dumpable process of another user).
std::optional<bool> holds(pid_t pid, const fs::path& path) {
  std::error_code error;
  fs::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", error);
  if (error) return std::nullopt;
  for (const auto& entry : fds) {
    if (fs::read_symlink(entry.path(), error) == path) return true;
  }
  return false;
}

// While the loader's audio device is open (SDL opens its file without
// close-on-exec), a command it runs holds nothing of the loader's: not the
// device, the block, the selector's sound channel nor the loader's signals.
TEST(LoaderSession, ACommandHoldsOnlyTheStandardDescriptors) {
  if (!std::ifstream("/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0") &&
      !std::ifstream("/usr/lib/libSDL2-2.0.so.0")) {
    GTEST_SKIP() << "no SDL2 to play on";
  }
  Scratch scratch;
  const fs::path tmp = scratch.root / "tmp";
  fs::create_directory(tmp);
  const fs::path audio = scratch.root / "audio";
  PlayedSound played(audio);
  ASSERT_TRUE(played.ok());
  // The shell key's command becomes a program that opens nothing of its own.
  write_script(scratch.root / "shell",
               "#!/bin/sh\necho $$ > \"$HOME/command.pid\"\nexec sleep 30\n");
  std::vector<std::string> environment = {
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "HOME=" + scratch.root.string(),
      "TERM=xterm-256color",
      "KUMO=" + dos_path(scratch.root / "bat"),
      "TMP=" + dos_path(tmp),
      "TMPDIR=" + tmp.string(),
      "SHELL=" + (scratch.root / "shell").string(),
      "SDL_AUDIODRIVER=disk",
      "SDL_DISKAUDIOFILE=" + audio.string(),
  };
  Session s(bin_dir() / "kumo", environment);
  ASSERT_GT(s.loader(), 0);
  ASSERT_TRUE(s.wait_output("HELLO")) << s.output();
  // The ready beep: the device is open, and stays so a while after a sound.
  ASSERT_TRUE(s.wait_until([&] { return played.tones().size() >= 1; })) << "no ready beep";
  s.type("h");
  std::optional<pid_t> command;
  ASSERT_TRUE(s.wait_until([&] {
    const std::string pid = read_text(scratch.root / "command.pid");
    if (pid.empty()) return false;
    command = std::stoi(pid);
    return read_text("/proc/" + std::to_string(*command) + "/comm") == "sleep\n";
  })) << s.output();
  const auto device_open = holds(s.loader(), audio);
  if (device_open) {
    EXPECT_TRUE(*device_open) << "the device closed before the command started";
  }
  EXPECT_EQ(settled_descriptors(*command, {0, 1, 2}), (std::vector<int>{0, 1, 2}));
  ::kill(*command, SIGTERM);
  // The selector that comes back still sounds through the loader's device.
  EXPECT_TRUE(s.wait_until([&] { return played.tones().size() >= 2; })) << "no beep after it";
  s.type("q");
  const auto status = s.wait_loader_end();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << s.output();
  EXPECT_EQ(s.output().find('\a'), std::string::npos) << "the bell rang beside the device";
}

// Without a device, or with sound switched off, the beep is the terminal's bell.
// An interpreter that says it cannot run the batch file (status 127, as a
// missing Wine makes kumo-cmd end): what it said stays until a key.
TEST(LoaderSession, ACommandThatCouldNotRunWaitsForAKey) {
  for (const int status : {127, 126}) {
    SCOPED_TRACE(status);
    Scratch scratch;
    const fs::path interpreter = scratch.root / "nocmd";
    std::ofstream(interpreter) << "#!/bin/sh\necho 'nocmd: no interpreter here'\nexit " << status
                               << "\n";
    fs::permissions(interpreter, fs::perms::owner_all);
    auto environment = environment_for(scratch);
    environment.push_back("COMSPEC=" + dos_path(interpreter));
    Session s(bin_dir() / "kumo", environment);
    ASSERT_GT(s.loader(), 0);
    ASSERT_TRUE(s.wait_output("HELLO")) << s.output();
    const std::size_t before = s.output().size();
    s.type("\r");
    ASSERT_TRUE(s.wait_output("could not run", before)) << s.output(before);
    EXPECT_NE(s.output(before).find("no interpreter here"), std::string::npos);
    // No selector draws over it while the key waits.
    for (const pid_t child : children_of(s.loader())) {
      EXPECT_FALSE(read_text("/proc/" + std::to_string(child) + "/comm").starts_with("kumo-sel"));
    }
    const std::size_t waited = s.output().size();
    s.type(" ");
    ASSERT_TRUE(s.wait_output("HELLO", waited)) << s.output(waited);
    s.type("q");
    const auto end = s.wait_loader_end();
    ASSERT_TRUE(end);
    EXPECT_TRUE(WIFEXITED(*end) && WEXITSTATUS(*end) == 0) << *end;
  }
}

// A terminal that cannot show the screen: the reason, and the loader ends
// with 1 instead of reporting a quit.
TEST(LoaderSession, ATerminalThatCannotShowTheScreenEndsTheSessionWithOne) {
  Scratch scratch;
  auto environment = environment_for(scratch);
  std::erase(environment, std::string("TERM=xterm-256color"));
  environment.push_back("TERM=dumb");
  Session s(bin_dir() / "kumo", environment);
  ASSERT_GT(s.loader(), 0);
  const auto status = s.wait_loader_end();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status << s.output();
  EXPECT_NE(s.output().find("TERM=dumb"), std::string::npos) << s.output();
}

TEST(LoaderSession, WithoutADeviceTheBeepIsTheBell) {
  for (const char* setting : {"SELECTOR_AUDIO=0", "SDL_AUDIODRIVER=nonexistent"}) {
    SCOPED_TRACE(setting);
    Scratch scratch;
    auto environment = environment_for(scratch);
    std::erase(environment, std::string("SELECTOR_AUDIO=0"));
    environment.push_back(setting);
    Session s(bin_dir() / "kumo", environment);
    ASSERT_GT(s.loader(), 0);
    EXPECT_TRUE(s.wait_output("\a")) << "no bell for the ready beep";
    s.type("q");
    const auto status = s.wait_loader_end();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << s.output();
  }
}

// On a machine without a device the loader loads no audio library, and
// every start's ready beep is one bell: never lost while a device is tried,
// never rung twice. Also where a driver is named that opens nothing, and
// with sound switched off.
TEST(LoaderSession, WithoutADeviceEveryStartsBeepIsOneBell) {
  if (audio_device_present(AudioPlaces{})) {
    GTEST_SKIP() << "this machine has an audio device or a sound server";
  }
  constexpr int kStarts = 20;
  for (const char* setting : {"", "SDL_AUDIODRIVER=nonexistent", "SELECTOR_AUDIO=0"}) {
    SCOPED_TRACE(setting);
    Scratch scratch;
    auto environment = environment_for(scratch);
    std::erase(environment, std::string("SELECTOR_AUDIO=0"));
    if (*setting != '\0') environment.push_back(setting);
    int lost = 0, doubled = 0;
    for (int start = 0; start < kStarts; ++start) {
      Session s(bin_dir() / "kumo", environment);
      ASSERT_GT(s.loader(), 0);
      ASSERT_TRUE(s.wait_output("HELLO")) << s.output();
      if (*setting == '\0' && start == 0) {
        const auto selector = s.selector();
        ASSERT_TRUE(selector);
        // The ready beep has been asked for once the first frame is out.
        EXPECT_TRUE(s.wait_output("\a")) << "no bell for the ready beep";
        const std::string maps = read_text("/proc/" + std::to_string(s.loader()) + "/maps");
        for (const char* library : {"libSDL2", "libasound", "libpulse"}) {
          EXPECT_EQ(maps.find(library), std::string::npos) << library << " in the loader";
        }
      }
      // Handled once the beep has sounded its length.
      s.type("q");
      const auto status = s.wait_loader_end();
      ASSERT_TRUE(status);
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << s.output();
      // The selector's last bytes: whatever either rang came before them.
      ASSERT_TRUE(s.wait_output("\x1b[?1049l")) << s.output();
      const std::string output = s.output();
      const auto bells = std::count(output.begin(), output.end(), '\a');
      lost += bells == 0;
      doubled += bells > 1;
    }
    EXPECT_EQ(lost, 0) << "starts without a bell, of " << kStarts;
    EXPECT_EQ(doubled, 0) << "starts with more than one bell, of " << kStarts;
  }
}

// In kumo-window, which names its pty in KUMO_WINDOW, the window owns the
// device: the loader opens none, the selector rings the bell for the beep
// and sends the window's escape for the click. A variable that names
// another terminal (inherited by a terminal started inside the window)
// changes nothing, and no other terminal ever gets the escape.
TEST(LoaderSession, InKumoWindowTheWindowSoundsTheBellAndTheClick) {
  if (!sdl_installed()) GTEST_SKIP() << "no SDL2 to play on";
  const std::string click = platform::posix::window_tone_sequence(5376);
  struct Case {
    const char* what;
    bool own_terminal;   // KUMO_WINDOW names the session's pty; else another
    const char* driver;  // SDL_AUDIODRIVER
    std::size_t tones;   // played on the device the loader opened
    bool escape;         // the click reached the terminal as the window's escape
    std::ptrdiff_t bells;
  };
  const Case cases[] = {
      {"the window's own pty", true, "disk", 0, true, 1},
      {"a pty inside the window", false, "disk", 2, false, 0},
      {"a pty inside the window, no device", false, "nonexistent", 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    PlayedSound played(scratch.root / "audio");
    ASSERT_TRUE(played.ok());
    auto environment = environment_for(scratch);
    std::erase(environment, std::string("SELECTOR_AUDIO=0"));
    environment.push_back(std::string("SDL_AUDIODRIVER=") + c.driver);
    environment.push_back("SDL_DISKAUDIOFILE=" + (scratch.root / "audio").string());
    // Known only once the session's pty is there: the loader waits for the
    // variable in a file the shell reads.
    std::optional<Session> s;
    const fs::path name_file = scratch.root / "pty";
    write_script(scratch.root / "start",
                 "#!/bin/sh\nwhile [ ! -s \"$HOME/pty\" ]; do sleep 0.01; done\n"
                 "KUMO_WINDOW=$(cat \"$HOME/pty\") exec '" +
                     (bin_dir() / "kumo").string() + "'\n");
    s.emplace(scratch.root / "start", environment);
    ASSERT_GT(s->loader(), 0);
    std::ofstream(name_file) << (c.own_terminal ? s->terminal_name() : "/dev/pts/999999");
    ASSERT_TRUE(s->wait_output("HELLO")) << s->output();
    ASSERT_TRUE(s->wait_until([&] {
      return s->output().find('\a') != std::string::npos || !played.tones().empty();
    })) << "no ready beep";
    s->type("\x1b[C");
    if (c.escape) {
      EXPECT_TRUE(s->wait_output(click)) << "no click";
    } else if (c.tones > 0) {
      EXPECT_TRUE(s->wait_until([&] { return played.tones().size() >= c.tones; })) << "no click";
    }
    if (c.own_terminal) {
      const std::string maps = read_text("/proc/" + std::to_string(s->loader()) + "/maps");
      EXPECT_NE(maps.find("kumo"), std::string::npos) << maps;
      for (const char* library : {"libSDL2", "libasound", "libpulse"}) {
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " in the loader";
      }
    }
    s->type("q");
    const auto status = s->wait_loader_end();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << s->output();
    ASSERT_TRUE(s->wait_output("\x1b[?1049l")) << s->output();
    const std::string output = s->output();
    EXPECT_EQ(played.tones().size(), c.tones);
    EXPECT_EQ(output.find(click) != std::string::npos, c.escape);
    EXPECT_EQ(output.find("\x1b]9801"), output.find(click)) << "another form of the escape";
    EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), c.bells);
  }
}

// ---------------------------------------------------------------------------
// The work copy in a TMP that other users write to.

// A file made by the given user; false when it could not be made.
bool plant_as(uid_t user, const fs::path& path, std::string_view text) {
  const pid_t child = ::fork();
  if (child == 0) {
    become(user);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    _exit(fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())
              ? 0
              : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In a sticky TMP that everyone writes to, another user's files named as the
// work copy in any case, there before the run or made while the argument
// prompt waits (the copy made, the line not handed over yet): the
// interpreter reads the text the selector copied, and nothing else. The
// commands still see the user's own TMP, and nothing of the session's stays
// in it.
TEST(LoaderSession, TheInterpreterRunsTheWorkCopyTheSelectorMadeInASharedTmp) {
  if (test_user() == 0) GTEST_SKIP() << "another user's files need the superuser";
  struct Case {
    const char* name;
    std::vector<std::string> theirs_before;
    std::vector<std::string> ours_before;  // stale copies of the user's own
    std::vector<std::string> theirs_while;
  };
  const Case cases[] = {
      {"theirs in every case", {"$KUMO$.BAT", "$kumo$.bat", "$Kumo$.Bat"}, {}, {}},
      {"theirs in other cases, then the name", {"$kumo$.bat", "$Kumo$.Bat"}, {}, {"$KUMO$.BAT"}},
      // A copy made under a stale name in another case would leave the name
      // itself for anyone to take before the loader looks it up.
      {"ours in other cases, then theirs", {}, {"$kumo$.bat", "$Kumo$.Bat"}, {"$KUMO$.BAT"}},
  };
  const std::string theirs = "rem theirs\r\necho theirs\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    const fs::path shared = scratch.root / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    for (const auto& name : c.theirs_before) {
      ASSERT_TRUE(plant_as(test_user(), shared / name, theirs)) << name;
    }
    for (const auto& name : c.ours_before) std::ofstream(shared / name) << "rem stale\r\n";
    write_script(
        scratch.root / "comspec",
        "#!/bin/sh\ncat \"$2\" > \"$HOME/ran\"\nprintf %s \"$TMP\" > \"$HOME/tmp-seen\"\n");
    auto environment = environment_for(scratch);
    std::erase_if(environment, [](const std::string& e) { return e.starts_with("TMP="); });
    environment.push_back("TMP=" + dos_path(shared));
    environment.push_back("COMSPEC=" + dos_path(scratch.root / "comspec"));
    Session s(bin_dir() / "kumo", environment);
    ASSERT_GT(s.loader(), 0);
    ASSERT_TRUE(s.wait_output("HELLO")) << s.output();
    const std::size_t listed = s.output().size();
    s.type("\x1b[23~");  // F11: SHIFT+RETURN, the run with arguments
    const bool prompted = s.wait_until([&] {
      return s.output(listed).find("引き数") != std::string::npos ||
             s.output(listed).find("Hit any key") != std::string::npos;
    });
    ASSERT_TRUE(prompted) << s.output(listed);
    EXPECT_EQ(s.output(listed).find("Hit any key"), std::string::npos) << "the run was refused";
    for (const auto& name : c.theirs_while) (void)plant_as(test_user(), shared / name, theirs);
    const std::size_t asked = s.output().size();
    s.type("\r");
    if (s.output(listed).find("Hit any key") == std::string::npos) {
      ASSERT_TRUE(s.wait_until([&] { return fs::exists(scratch.root / "tmp-seen"); }))
          << s.output(asked);
      EXPECT_EQ(read_text(scratch.root / "ran"), "rem hello\r\necho hello\r\n");
      EXPECT_EQ(read_text(scratch.root / "tmp-seen"), dos_path(shared));
      ASSERT_TRUE(s.wait_output("HELLO", asked)) << s.output(asked);
    }
    s.type("q");
    const auto status = s.wait_loader_end();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << s.output();
    for (const auto& entry : fs::directory_iterator(shared)) {
      EXPECT_FALSE(entry.is_directory()) << entry.path() << " stays";
    }
  }
}

}  // namespace
}  // namespace kumo::loader
