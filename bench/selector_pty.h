#pragma once
// kumo-selector under a pseudo-terminal, started the way the loader starts
// it: a memfd block with the signature, this process's pid as the parent's,
// and status 2 with a stored record (a restart), given over the loader's own
// link, whose answer is part of every start's time.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "batch_files.h"
#include "core/selector_state.h"
#include "loader/posix/selector_link.h"
#include "platform/posix/loader_protocol.h"

namespace kumo::bench {

namespace posix = platform::posix;
using Clock = std::chrono::steady_clock;

// What the selector comes back to: after running a batch file from page 1,
// the list sorted by name, the bar on the sixth row of the name window.
inline core::SelectorState restart_record() {
  core::SelectorState s;
  s.command = core::CommandCode::act_on_selection;
  s.cursor_row = 5;
  s.window = core::ListWindow::file_name;
  s.page = 1;
  s.sort_mode = core::SortMode::by_name;
  return s;
}

// The loader's block, made as the loader makes it.
class BenchLoaderBlock {
 public:
  BenchLoaderBlock() {
    fd_ = memfd_create("kumo-loader-block", MFD_CLOEXEC);
    if (fd_ < 0 || ftruncate(fd_, platform::kLoaderBlockBytes) != 0) return;
    void* mapped =
        mmap(nullptr, platform::kLoaderBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (mapped == MAP_FAILED) return;
    bytes_ = static_cast<std::uint8_t*>(mapped);
    platform::format_loader_block({bytes_, platform::kLoaderBlockBytes},
                                  static_cast<std::uint32_t>(getpid()));
  }
  ~BenchLoaderBlock() {
    if (bytes_ != nullptr) munmap(bytes_, platform::kLoaderBlockBytes);
    if (fd_ >= 0) close(fd_);
  }
  BenchLoaderBlock(const BenchLoaderBlock&) = delete;
  BenchLoaderBlock& operator=(const BenchLoaderBlock&) = delete;

  bool ok() const { return bytes_ != nullptr; }
  int fd() const { return fd_; }
  // Status 2 and the record: each start takes the status back to 1.
  // Status 1: a first start, the record left as it is.
  void prepare_first_start() { bytes_[platform::kStatusAt] = platform::kStatusRunning; }
  void prepare_restart(const core::SelectorState& state) {
    const auto record = core::encode_state(state);
    std::memcpy(bytes_ + platform::kStateAreaAt, record.data(), record.size());
    bytes_[platform::kStatusAt] = platform::kStatusHandedOver;
  }

 private:
  int fd_ = -1;
  std::uint8_t* bytes_ = nullptr;
};

// kumo-selector beside this program, unless KUMO_SELECTOR names another.
inline std::string selector_path() {
  if (const char* given = std::getenv("KUMO_SELECTOR"); given != nullptr && *given != '\0') {
    return given;
  }
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return ((error ? std::filesystem::path(".") : self.parent_path()) / "kumo-selector").string();
}

// The loader that starts this selector: it starts the kumo-selector beside
// itself or, installed, in ../libexec/kumo, and no other. Empty when there
// is none.
inline std::string loader_of(const std::string& selector) {
  const auto directory = std::filesystem::path(selector).parent_path();
  for (const auto& loader : {directory / "kumo", directory / "../../bin/kumo"}) {
    if (access(loader.c_str(), X_OK) == 0) return loader.lexically_normal().string();
  }
  return {};
}

// SDL's disk driver playing into /dev/null: a machine where a device opens.
inline const std::vector<std::string> kDiskAudio = {"SDL_AUDIODRIVER=disk",
                                                    "SDL_DISKAUDIOFILE=/dev/null"};

// The directory, the block and the environment every start shares.
struct SelectorSetup {
  BatchFiles files;
  BenchLoaderBlock block;
  loader::SelectorLink link{{block.fd()}};
  bool linked = link.open();
  std::string program;
  std::vector<std::string> extra;
  std::vector<std::string> environment;
  bool handed_over_once = false;

  // extra_environment: more NAME=value strings for every start.
  explicit SelectorSetup(const std::vector<std::string>& extra_environment = {})
      : SelectorSetup(BatchFiles(), selector_path(), extra_environment) {}
  // Another selector on the same files, with a block and a link of its own,
  // so that what one keeps for its restarts the other never meets.
  SelectorSetup(BatchFiles shared, std::string selector,
                const std::vector<std::string>& extra_environment = {})
      : files(std::move(shared)), program(std::move(selector)), extra(extra_environment) {
    const char* path = std::getenv("PATH");
    const char* home = std::getenv("HOME");
    environment = {
        std::string(posix::kLinkFdVariable) + "=" + std::to_string(link.selector_end()),
        std::string(posix::kKeyProtocolVariable) + "=legacy",
        "LOADER_DRIVES=",
        "KUMO=" + dos_form(files.batch_directory()),
        "TMP=" + dos_form(files.root()),
        "COMSPEC=C:\\bin\\sh",
        std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"),
        std::string("HOME=") + (home != nullptr ? home : "/"),
        "TERM=xterm-256color",
    };
    environment.insert(environment.end(), extra.begin(), extra.end());
  }
  bool ok() const {
    return files.ok() && block.ok() && linked && access(program.c_str(), X_OK) == 0;
  }
  std::string problem() const {
    if (!files.ok()) return "cannot make the batch directory";
    if (!block.ok()) return "cannot make the loader block";
    if (!linked) return "cannot make the loader's link";
    return "no selector at " + program + " (KUMO_SELECTOR and KUMO_SELECTOR_B name one)";
  }
};

// One selector process on an 80 x lines pseudo-terminal; killed with this object.
class PtySelector {
 public:
  // Opens the terminal; the selector starts with start().
  explicit PtySelector(SelectorSetup& setup, int lines = 25) : setup_(setup) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = static_cast<unsigned short>(lines);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      master_ = slave_ = -1;
      return;
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    for (const auto& e : setup_.environment) envp_.push_back(const_cast<char*>(e.c_str()));
    envp_.push_back(nullptr);
  }
  ~PtySelector() { stop(); }
  PtySelector(const PtySelector&) = delete;
  PtySelector& operator=(const PtySelector&) = delete;

  // fork and exec, as the loader does; the time just before the fork. Another
  // program than the selector when command is given.
  std::optional<Clock::time_point> start(const std::vector<std::string>& command = {}) {
    if (master_ < 0) return std::nullopt;
    std::vector<char*> argv;
    if (command.empty()) argv.push_back(const_cast<char*>(setup_.program.c_str()));
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const auto started = Clock::now();
    pid_ = fork();
    if (pid_ < 0) return std::nullopt;
    if (pid_ == 0) {
      if (login_tty(slave_) != 0) _exit(126);
      if (command.empty()) fcntl(setup_.link.selector_end(), F_SETFD, 0);
      execve(argv[0], argv.data(), envp_.data());
      _exit(127);
    }
    setup_.link.started(pid_);
    close(slave_);
    slave_ = -1;
    return started;
  }

  pid_t pid() const { return pid_; }

  // Reads until a BEL has come (the ready beep after the first page) or the
  // time is up; the bytes before the BEL, nullopt on timeout or end.
  std::optional<std::string> read_until_bell(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      if (const auto bell = output_.find('\a'); bell != std::string::npos) {
        std::string frame = output_.substr(0, bell);
        output_.erase(0, bell + 1);
        return frame;
      }
      if (!read_some(deadline)) return std::nullopt;
    }
  }

  // Everything that comes until nothing has come for `quiet` (or `limit` ends).
  std::string read_until_quiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      const auto until = std::min(deadline, Clock::now() + quiet);
      if (!read_some(until) || Clock::now() >= deadline) break;
    }
    std::string out;
    out.swap(output_);
    return out;
  }

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // The number of a field of /proc/PID/status ("VmHWM" in kB), -1 when absent.
  long status_number(std::string_view field) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(field, 0) == 0 && line.size() > field.size() && line[field.size()] == ':') {
        return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
      }
    }
    return -1;
  }

  // The process's CPU time (user + system) so far.
  std::chrono::nanoseconds cpu_time() const {
    clockid_t clock{};
    timespec ts{};
    if (clock_getcpuclockid(pid_, &clock) != 0 || clock_gettime(clock, &ts) != 0) {
      return std::chrono::nanoseconds(-1);
    }
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
  }

  // Waits until the selector ends by itself, answering its terminal and its
  // link meanwhile; false when it has not by `limit`.
  bool wait_for_end(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (pid_ > 0 && Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      if (!read_some(std::min(deadline, Clock::now() + std::chrono::milliseconds(10)))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return false;
  }

  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    slave_ = master_ = -1;
  }

 private:
  // One read of what has come by `until`, the selector's asking for its
  // block answered meanwhile, as the loader does; false when nothing came in
  // time or the terminal is gone.
  bool read_some(Clock::time_point until) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      pollfd in[] = {{master_, POLLIN, 0}, {setup_.link.fd(), POLLIN, 0}};
      if (poll(in, 2, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) return false;
      if (in[0].revents != 0) break;
      setup_.link.serve();
    }
    char buffer[65536];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  SelectorSetup& setup_;
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  std::vector<char*> envp_;
  std::string output_;
};

}  // namespace kumo::bench
