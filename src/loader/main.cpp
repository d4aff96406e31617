// kumo: the loader. It owns the block the selector keeps its state in, starts
// the selector, runs each command the selector hands over and starts the
// selector again, until the selector ends without a command.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "loader/command_tail.h"
#include "loader/loader_block.h"
#include "loader/terminal_probe.h"
#include "platform/posix/dos_path.h"
#include "platform/posix/loader_protocol.h"

namespace {

namespace posix = kumo::platform::posix;

constexpr const char* kVersion = "kumo 1.0.0";

void usage(FILE* out) {
  std::fprintf(
      out,
      "usage: kumo [--drive X=DIR]... [--help] [--version]\n"
      "Starts the batch-file selector and runs the commands it hands over.\n"
      "  --drive X=DIR  map DOS drive X: to the host directory DIR (C: is / by default)\n"
      "  --help         show this text\n"
      "  --version      show the version\n"
      "The selector lists the *.bat files of $KUMO (a DOS path such as C:\\home\\me\\bat),\n"
      "else of the current directory.\n");
}

struct Options {
  posix::DriveMap drives;
};

bool parse_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      std::exit(0);
    }
    if (arg == "--version") {
      std::puts(kVersion);
      std::exit(0);
    }
    std::string mapping;
    if (arg == "--drive" && i + 1 < argc) {
      mapping = argv[++i];
    } else if (arg.rfind("--drive=", 0) == 0) {
      mapping = arg.substr(8);
    } else {
      std::fprintf(stderr, "kumo: unknown option %s\n", arg.c_str());
      usage(stderr);
      return false;
    }
    // X=DIR or X:=DIR
    const auto eq = mapping.find('=');
    const char letter = mapping.empty() ? '\0' : static_cast<char>(std::toupper(mapping[0]));
    if (eq == std::string::npos || letter < 'A' || letter > 'Z' || (eq != 1 && eq != 2) ||
        (eq == 2 && mapping[1] != ':')) {
      std::fprintf(stderr, "kumo: a drive mapping reads X=DIR, not %s\n", mapping.c_str());
      return false;
    }
    std::error_code error;
    const auto dir = std::filesystem::canonical(mapping.substr(eq + 1), error);
    if (error || !std::filesystem::is_directory(dir)) {
      std::fprintf(stderr, "kumo: %s is no directory\n", mapping.substr(eq + 1).c_str());
      return false;
    }
    options.drives.roots[static_cast<std::size_t>(letter - 'A')] = dir;
  }
  return true;
}

std::filesystem::path own_directory() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(".") : self.parent_path();
}

std::string drive_arguments(const posix::DriveMap& drives) {
  std::string out;
  for (std::size_t d = 0; d < drives.roots.size(); ++d) {
    if (!drives.roots[d]) continue;
    if (!out.empty()) out += ';';
    out += static_cast<char>('A' + d);
    out += '=';
    out += drives.roots[d]->string();
  }
  return out;
}

// The terminal as the loader found it; put back whatever a child left.
struct Terminal {
  bool tty = isatty(STDIN_FILENO) != 0;
  termios saved{};
  Terminal() {
    if (tty) tcgetattr(STDIN_FILENO, &saved);
  }
  void restore() const {
    if (!tty) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // Main screen, cursor shown, attributes and key modes back to normal.
    static constexpr char kReset[] = "\x1b[?1049l\x1b[?25h\x1b[0m\x1b[0 q\x1b[<u\x1b[>4;0m";
    (void)!write(STDOUT_FILENO, kReset, sizeof kReset - 1);
  }
  void wait_key() const {
    std::fputs("Hit any key!", stdout);
    std::fflush(stdout);
    if (tty) {
      termios raw = saved;
      raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
      tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    char c;
    (void)!read(STDIN_FILENO, &c, 1);
    restore();
    std::fputs("\n", stdout);
  }
};

// Runs a program in the foreground and waits for it; -1 when it could not start.
int run_child(const std::vector<std::string>& argv, bool search_path, const Terminal& term,
              const std::vector<std::string>& extra_env = {}, int inherit_fd = -1) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (pid == 0) {
    close(report[0]);
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    for (const auto& e : extra_env) putenv(const_cast<char*>(e.c_str()));
    if (inherit_fd >= 0) fcntl(inherit_fd, F_SETFD, 0);
    if (search_path) {
      execvp(args[0], args.data());
    } else {
      execv(args[0], args.data());
    }
    const int error = errno;
    (void)!write(report[1], &error, sizeof error);
    _exit(127);
  }
  close(report[1]);
  int exec_error = 0;
  const bool failed = read(report[0], &exec_error, sizeof exec_error) == sizeof exec_error;
  close(report[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (failed) {
    term.restore();
    std::fprintf(stderr, "kumo: cannot start %s: %s\n", argv[0].c_str(), std::strerror(exec_error));
    return -1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, options)) return 2;
  const Terminal term;
  // Like a shell: the keyboard's signals belong to the program in front.
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);

  kumo::loader::LoaderBlock block;
  if (!kumo::loader::create_loader_block(block)) {
    std::fprintf(stderr, "kumo: no shared memory for the loader block: %s\n", std::strerror(errno));
    return 1;
  }
  const std::string protocol = kumo::loader::probe_key_protocol(term.tty);
  const std::string selector = (own_directory() / "kumo-selector").string();
  const std::vector<std::string> selector_env = {
      std::string(posix::kBlockFdVariable) + "=" + std::to_string(block.fd),
      std::string(posix::kKeyProtocolVariable) + "=" + protocol,
      "LOADER_DRIVES=" + drive_arguments(options.drives),
  };
  posix::DosPaths paths(options.drives);

  for (;;) {
    const int status = run_child({selector}, false, term, selector_env, block.fd);
    if (status < 0) return 1;
    if (WIFSIGNALED(status)) {
      term.restore();
      std::fprintf(stderr, "kumo: the selector ended by signal %d (%s)\n", WTERMSIG(status),
                   strsignal(WTERMSIG(status)));
      return 128 + WTERMSIG(status);
    }
    if (kumo::loader::block_status(block) != 2) break;  // the user has quit

    term.restore();
    const auto command = kumo::loader::read_command_tail(block.view());
    if (!command) {
      std::fprintf(stderr, "kumo: the selector handed over a command tail of unknown form\n");
      term.wait_key();
    } else if (command->shell) {
      const char* shell = std::getenv("SHELL");
      std::string program = (shell != nullptr && *shell != '\0') ? shell : "/bin/sh";
      if (run_child({program, "-i"}, false, term) < 0) term.wait_key();
    } else {
      std::vector<std::string> words;
      for (const auto& w : command->words) words.push_back(paths.host_word(w));
      if (run_child(words, true, term) < 0) term.wait_key();
    }
    term.restore();
  }
  term.restore();
  kumo::loader::destroy_loader_block(block);
  return 0;
}
