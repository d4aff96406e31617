// kumo: the loader. It owns the block the selector keeps its state in, starts
// the selector, runs each command the selector hands over and starts the
// selector again, until the selector ends without a command.

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "loader/posix/dos_form_variables.h"
#include "loader/posix/foreground_run.h"
#include "loader/posix/helper_directory.h"
#include "loader/posix/loader_audio.h"
#include "loader/posix/loader_block.h"
#include "loader/posix/loader_options.h"
#include "loader/posix/loader_signals.h"
#include "loader/posix/loader_terminal.h"
#include "loader/posix/program_conversion.h"
#include "loader/posix/selector_defaults.h"
#include "loader/posix/selector_link.h"
#include "loader/posix/session_work_directory.h"
#include "loader/posix/sound_server.h"
#include "loader/posix/terminal_probe.h"
#include "loader/posix/window_terminal.h"
#include "platform/command_tail.h"
#include "platform/loader_block_layout.h"
#include "platform/posix/audio.h"
#include "platform/posix/command_environment.h"
#include "platform/posix/dos_path.h"
#include "platform/posix/loader_protocol.h"

namespace {

namespace posix = kumo::platform::posix;

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// The selector's environment: the commands' one with COMSPEC, PAGER and
// EDITOR filled in where the user left them unset, and the user's pager and
// editor run through the helpers.
std::vector<std::string> selector_environment(const std::vector<std::string>& commands,
                                              posix::DosPaths& paths) {
  const auto dir = kumo::loader::own_helper_directory();
  const auto helper = [&](const char* name) {
    return kumo::loader::dos_form_text(kumo::loader::helper_path(dir, name), paths);
  };
  return kumo::loader::with_entries(
      commands, kumo::loader::selector_defaults(
                    {.comspec = environment_value("COMSPEC"),
                     .pager = environment_value("PAGER"),
                     .editor = environment_value("EDITOR"),
                     .visual = environment_value("VISUAL"),
                     .bridge = helper("kumo-cmd"),
                     .viewer = helper("kumo-view"),
                     .edit_wrapper = helper("kumo-edit"),
                     .convert = kumo::loader::converts_user_programs(
                         {.lc_all = environment_value("LC_ALL"),
                          .lc_ctype = environment_value("LC_CTYPE"),
                          .lang = environment_value("LANG"),
                          .convert = environment_value(kumo::loader::kConversionVariable)})}));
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

// The command as a foreground program: path translation, the command
// environment.
kumo::loader::ForegroundProgram command_program(const kumo::platform::HandedCommand& command,
                                                posix::DosPaths& paths,
                                                const std::vector<std::string>& environment) {
  kumo::loader::ForegroundProgram program{
      .argv = {}, .environment = environment, .inherit_fds = {}};
  if (command.shell) {
    const char* shell = std::getenv("SHELL");
    program.argv = {(shell != nullptr && *shell != '\0') ? shell : "/bin/sh", "-i"};
  } else {
    for (const auto& w : command.words) program.argv.push_back(paths.host_word(w));
    program.search_path = true;
  }
  return program;
}

// A shell's and an interpreter's way of saying that a command was not found
// (127) or could not be executed (126).
bool could_not_run(int status) {
  return WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127);
}

}  // namespace

int main(int argc, char** argv) {
  // The block decides what runs next: no other process, of this user or
  // not, may reach it through /proc/PID/fd or /proc/PID/mem, nor trace the
  // loader. The selector, which holds it too, does the same before it asks
  // for it. First, before the block is made.
  ::prctl(PR_SET_DUMPABLE, 0);
  const auto options =
      kumo::loader::parse_loader_options(std::vector<std::string>(argv + 1, argv + argc));
  switch (options.outcome) {
    case kumo::loader::OptionOutcome::run:
      break;
    case kumo::loader::OptionOutcome::help:
      std::fputs(kumo::loader::kLoaderUsage, stdout);
      return 0;
    case kumo::loader::OptionOutcome::version:
      std::puts("kumo " KUMO_VERSION);
      return 0;
    case kumo::loader::OptionOutcome::refused:
      std::fprintf(stderr, "kumo: %s\n", options.reason.c_str());
      if (options.with_usage) std::fputs(kumo::loader::kLoaderUsage, stderr);
      return 2;
  }
  if (options.window) {
    // The window starts a loader of its own on its terminal, with the same
    // words but this one. It is a user's command, beside the loader in bin/.
    const auto window = kumo::loader::own_directory() / "kumo-window";
    std::vector<char*> args{const_cast<char*>("kumo-window")};
    for (const auto& word : options.words_for_window)
      args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    ::execv(window.c_str(), args.data());
    std::fprintf(stderr, "kumo: cannot start %s: %s (it is built where SDL2 and libvterm are)\n",
                 window.c_str(), std::strerror(errno));
    return 1;
  }
  kumo::loader::LoaderSignals signals;
  if (!signals.ok()) {
    std::fprintf(stderr, "kumo: cannot take its signals: %s\n", std::strerror(errno));
    return 1;
  }
  const kumo::loader::LoaderTerminal term;

  kumo::loader::LoaderBlock block;
  if (!kumo::loader::create_loader_block(block)) {
    std::fprintf(stderr, "kumo: no shared memory for the loader block: %s\n", std::strerror(errno));
    return 1;
  }
  kumo::loader::store_found_terminal(block, term.found());
  const std::string protocol = kumo::loader::probe_key_protocol(term.tty());
  const auto commands_environment = posix::CommandEnvironment().strings();
  kumo::loader::ForegroundProgram selector{
      .argv = {(kumo::loader::own_helper_directory() / "kumo-selector").string()},
      .environment = {},
      .inherit_fds = {},
      .ends_with_loader = true};
  posix::DosPaths paths(options.drives);
  selector.environment = selector_environment(commands_environment, paths);
  if (!options.directory.empty()) {
    std::erase_if(selector.environment,
                  [](const std::string& e) { return e.starts_with("KUMO="); });
    // A host path like any other: dos_form_paths gives the selector its DOS form.
    const auto absolute = std::filesystem::absolute(options.directory).lexically_normal();
    selector.environment.push_back("KUMO=" + absolute.string());
  }
  kumo::loader::dos_form_paths(selector.environment, paths);
  // Removed, with the work copy in it, when the session ends, also by a
  // signal; a direct run's interpreter has ended by then.
  const kumo::loader::SessionWorkDirectory work(
      kumo::loader::selector_work_directory(commands_environment, paths), paths);
  if (const auto& entry = work.selector_entry()) selector.environment.push_back(*entry);
  selector.environment.push_back(std::string(posix::kKeyProtocolVariable) + "=" + protocol);
  selector.environment.push_back(std::string(posix::kMouseVariable) + "=" +
                                 (options.mouse ? "on" : "off"));
  selector.environment.push_back(std::string(posix::kDrivesVariable) + "=" +
                                 drive_arguments(options.drives));
  // The audio device is the loader's: every selector asks it for its
  // sounds, so that no selector start loads an audio library. Without a
  // channel the selector rings the terminal bell; without a device the
  // loader does. In kumo-window the window's: a second device would sound
  // each beep twice, so the selector rings the bell and sends the click's
  // escape, which the window sounds.
  const bool in_window =
      term.tty() && kumo::loader::in_kumo_window(std::getenv(kumo::loader::kWindowTerminalVariable),
                                                 ::ttyname(STDIN_FILENO));
  if (in_window) selector.environment.push_back(std::string(posix::kWindowVariable) + "=on");
  kumo::loader::LoaderAudio audio;
  kumo::loader::SoundServer sound(audio, term);
  std::vector<kumo::loader::Sideline*> command_sidelines;
  std::vector<int> given = {block.fd};
  if (!in_window && posix::audio_built_in() &&
      posix::audio_allowed(std::getenv("SELECTOR_AUDIO")) && sound.make_channel()) {
    given.push_back(sound.selector_end());
    command_sidelines.push_back(&sound);
  }
  // The selector inherits nothing of the block or the sound: it asks for
  // them over this link once no other process of the user can reach it.
  kumo::loader::SelectorLink link(given);
  if (!link.open()) {
    std::fprintf(stderr, "kumo: no link to the selector: %s\n", std::strerror(errno));
    return 1;
  }
  selector.inherit_fds.push_back(link.selector_end());
  selector.environment.push_back(std::string(posix::kLinkFdVariable) + "=" +
                                 std::to_string(link.selector_end()));
  std::vector<kumo::loader::Sideline*> selector_sidelines = command_sidelines;
  selector_sidelines.push_back(&link);

  int exit_status = 0;
  while (signals.received() == 0) {
    term.prepare_selector();
    const auto status = kumo::loader::run_foreground(selector, signals, selector_sidelines);
    sound.forget_selector();
    if (signals.received() != 0) break;
    if (!status) {
      term.restore();
      std::fprintf(stderr, "kumo: cannot start %s: %s\n", selector.argv[0].c_str(),
                   std::strerror(errno));
      exit_status = 1;
      break;
    }
    if (WIFSIGNALED(*status)) {
      term.leave_screen();
      std::fprintf(stderr, "kumo: the selector ended by signal %d (%s)\n", WTERMSIG(*status),
                   strsignal(WTERMSIG(*status)));
      exit_status = 128 + WTERMSIG(*status);
      break;
    }
    if (kumo::loader::block_status(block) != kumo::platform::kStatusHandedOver) {
      // The user has quit (0), or the selector could not start (1).
      if (WIFEXITED(*status)) exit_status = WEXITSTATUS(*status);
      break;
    }

    term.restore();
    const auto command = kumo::platform::read_command_tail(block.view());
    if (!command) {
      std::fprintf(stderr, "kumo: the selector handed over a command tail of unknown form\n");
      term.wait_key(signals);
    } else {
      const auto program = command_program(*command, paths, commands_environment);
      const auto ran = kumo::loader::run_foreground(program, signals, command_sidelines);
      if (!ran && signals.received() == 0) {
        term.restore();
        std::fprintf(stderr, "kumo: cannot start %s: %s\n", program.argv[0].c_str(),
                     std::strerror(errno));
        term.wait_key(signals);
      } else if (ran && could_not_run(*ran)) {
        // What it said stays readable before the list comes back over it.
        term.restore();
        std::fprintf(stderr, "kumo: %s could not run what it was given (status %d)\n",
                     program.argv[0].c_str(), WEXITSTATUS(*ran));
        term.wait_key(signals);
      }
    }
    term.restore();
  }
  if (signals.received() != 0) {
    term.leave_screen();
  } else {
    term.restore();
  }
  kumo::loader::destroy_loader_block(block);
  return signals.received() != 0 ? 128 + signals.received() : exit_status;
}
