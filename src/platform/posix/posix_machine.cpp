#include "platform/posix/posix_machine.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <thread>

#include "platform/cell_glyph.h"
#include "platform/dos_memory_pool.h"
#include "platform/environment_block.h"
#include "platform/forwarding_dos_files.h"
#include "platform/host_services.h"
#include "platform/idle_settling.h"
#include "platform/posix/buzzer_tone.h"
#include "platform/posix/dos_environment.h"
#include "platform/posix/dos_name.h"
#include "platform/posix/host_dos_files.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/loader_descriptors.h"
#include "platform/posix/loader_protocol.h"
#include "platform/posix/renderer.h"
#include "platform/posix/sound_channel.h"
#include "platform/posix/terminal.h"
#include "platform/screen_fit.h"
#include "platform/short_names.h"
#include "platform/text_planes.h"

extern char** environ;

namespace kumo::platform::posix {

namespace {

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What a terminal too small for the screen shows, at the start and after a
// resize; empty when the terminal is large enough.
std::string size_message(const TerminalSize& size, int lines) {
  if (window_holds(size.columns, size.lines, lines)) return {};
  return too_small_message("terminal", size.columns, size.lines);
}

std::string getenv_or(const char* name, const char* fallback = "") {
  const char* v = std::getenv(name);
  return v != nullptr ? v : fallback;
}

DriveMap parse_drives(const std::string& text) {
  DriveMap map;
  if (text.empty()) return map;  // C: is / by default
  map.roots = {};
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = std::min(text.find(';', at), text.size());
    const std::string item = text.substr(at, end - at);
    if (item.size() > 2 && item[1] == '=' && item[0] >= 'A' && item[0] <= 'Z') {
      map.roots[static_cast<std::size_t>(item[0] - 'A')] = std::filesystem::path(item.substr(2));
    }
    at = end + 1;
  }
  return map;
}

// A host string as the DOS side sees it: Shift_JIS where it converts.
std::string to_dos_text(std::string_view utf8) {
  auto sjis = utf8_to_cp932(utf8);
  return sjis ? *sjis : std::string(utf8);
}

// The DOS form of a host path on the drive whose root holds it most closely.
std::string dos_form(const std::filesystem::path& host, const DriveMap& drives) {
  std::size_t best = 0;
  int drive = -1;
  for (std::size_t d = 0; d < drives.roots.size(); ++d) {
    if (!drives.roots[d]) continue;
    const std::string root = drives.roots[d]->string();
    const std::string h = host.string();
    const bool inside =
        h == root || (h.rfind(root, 0) == 0 && (root.back() == '/' || h[root.size()] == '/'));
    if (inside && (drive < 0 || root.size() > best)) {
      best = root.size();
      drive = static_cast<int>(d);
    }
  }
  if (drive < 0) return host.string();
  std::string rest = host.string().substr(best);
  std::string out = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  for (char c : rest) {
    if (c == '/') {
      if (!out.empty() && out.back() != '\\') out.push_back('\\');
    } else {
      out.push_back(c);
    }
  }
  return to_dos_text(out);
}

// The search the selector's scan makes first, to begin before the start-up:
// the batch files of KUMO's directory, as its DOS form names them. Empty
// when KUMO is unset (the scan searches the current directory), and where
// the readers would leave no processor to the start-up, which then only
// waits for them (slower on two processors).
std::string early_scan_pattern(const std::string& kumo) {
  if (kumo.empty() ||
      HostDosFiles::usable_processors() <= HostDosFiles::read_ahead_threads_for_this_machine()) {
    return {};
  }
  std::string pattern = to_dos_text(kumo);
  std::size_t last = 0;
  for (std::size_t at = 0; at < pattern.size(); at += sjis_char_length(pattern, at)) last = at;
  if (pattern[last] != '\\') pattern += '\\';
  return pattern + "*.bat";
}

}  // namespace

PosixOptions options_from_environment() {
  PosixOptions o;
  o.link_fd = getenv_or(kLinkFdVariable);
  o.key_protocol = getenv_or(kKeyProtocolVariable, "legacy");
  o.drives = getenv_or(kDrivesVariable);
  o.mouse = getenv_or(kMouseVariable) != "off";
  o.work_directory = getenv_or(kWorkDirectoryVariable);
  // https://no-color.org: set to anything but the empty string.
  o.colours = getenv_or("NO_COLOR").empty();
  o.terminal = getenv_or("TERM");
  return o;
}

struct PosixMachine::Parts {
  explicit Parts(const PosixOptions& o)
      : options(o), drives(parse_drives(o.drives)), files(drives) {
    term.in = o.in;
    term.out = o.out;
    term.protocol = protocol_from_name(o.key_protocol);
    term.mouse = o.mouse;
    colours = o.colours;
    for (std::size_t n = 0; n < vectors.size(); ++n) {
      vectors[n] = 0xF800'0000u + static_cast<std::uint32_t>(n);  // the system's own handlers
    }
    // Its files are read while the loader answers and the terminal is set up.
    if (const auto pattern = early_scan_pattern(getenv_or("KUMO")); !pattern.empty()) {
      files.search_early(pattern);
    }
    open_block();
    build_environment();
  }
  ~Parts() {
    leave_terminal(term);
    if (block != nullptr) munmap(block, kLoaderBlockBytes);
  }

  // ---- the loader's block ----
  void open_block() {
    const pid_t parent = getppid();
    const LoaderDescriptors given = ask_loader(options.link_fd, parent);
    if (given.block < 0) return;
    struct stat st {};
    void* mapped = MAP_FAILED;
    if (fstat(given.block, &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size >= static_cast<off_t>(kLoaderBlockBytes)) {
      mapped = mmap(nullptr, kLoaderBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, given.block, 0);
    }
    // Only the block of the program that started this one counts.
    if (mapped != MAP_FAILED &&
        block_pid({static_cast<std::uint8_t*>(mapped), kLoaderBlockBytes}) !=
            static_cast<std::uint32_t>(parent)) {
      munmap(mapped, kLoaderBlockBytes);
      mapped = MAP_FAILED;
    }
    if (mapped == MAP_FAILED) {
      close(given.block);
      if (given.sound >= 0) close(given.sound);
      return;
    }
    block = static_cast<std::uint8_t*>(mapped);
    term.loader = parent;
    std::memcpy(&term.loader_found, block + kTerminalAt, sizeof term.loader_found);
    // Only the loader whose block this is plays the sounds.
    sound_channel = SoundChannel(sound_channel_fd(given.sound, parent));
  }

  void build_environment() {
    std::vector<std::string> host;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) host.emplace_back(*e);
    std::vector<std::string> strings = dos_environment_strings(host, options.work_directory);
    for (std::string& s : strings) s = to_dos_text(s);
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    env_bytes = make_environment_block(strings, error ? "" : dos_form(self, drives));
  }

  // ---- presenting the planes ----
  void present() {
    // What changes while the normal screen shows is drawn when the
    // selector's comes back.
    if (!term.active || term.normal_screen) return;
    if (take_redraw_request()) {
      view.valid = false;
      write_all(term, "\x1b[?1049h\x1b[?25l");
      // The screen keeps its lines: a terminal that lost some (or columns)
      // would scroll and wrap every frame, so it shows why instead, and the
      // whole screen comes back once it is large enough again.
      const TerminalSize size = terminal_size(term);
      // Another height the screen can take: the selector lays its list out
      // again at its next look, as a start at that height would.
      if (window_holds(size.columns, size.lines, kMinimumLines)) {
        const auto fits = static_cast<std::uint16_t>(screen_lines_for(size.lines));
        pending_lines = fits != lines ? fits : 0;
      }
      const std::string message = size_message(size, lines);
      too_small = !message.empty();
      if (too_small) write_all(term, "\x1b[0m\x1b[H\x1b[2J" + message);
    }
    if (too_small) return;
    Frame frame;
    frame.lines = lines;
    const int base = 0;
    frame.chars.assign(planes[base].begin(), planes[base].begin() + kColumns * lines);
    frame.attrs.resize(80u * lines);
    for (std::size_t i = 0; i < frame.attrs.size(); ++i) {
      frame.attrs[i] = static_cast<std::uint8_t>(planes[base + 1][i] & 0xFF);
    }
    frame.cursor_visible = cursor_visible;
    frame.cursor_offset = cursor_offset;
    frame.cursor_form = cursor_form;
    frame.colours = colours;
    const std::string bytes = render(view, frame, decoder);
    if (bytes.empty()) return;
    write_all(term, bytes);
    settling.drawn = true;
  }

  // ---- keys ----
  // Reads what the terminal has within timeout_ms (-1: until something comes).
  void pump(int timeout_ms) {
    for (;;) {
      int wait = timeout_ms;
      if (auto deadline = decoder_deadline(keys); deadline) {
        const auto left = static_cast<int>(std::max<std::int64_t>(0, *deadline - now_ms()));
        wait = wait < 0 ? left : std::min(wait, left);
      }
      pollfd in{term.in, POLLIN, 0};
      const int ready = ::poll(&in, 1, wait);
      // A resize interrupts the wait: show it now, not after the next key.
      if (ready < 0) present();
      if (ready > 0) {
        char buffer[512];
        const ssize_t n = ::read(term.in, buffer, sizeof buffer);
        if (n <= 0) {
          // The terminal is gone: nobody is left to answer.
          leave_terminal(term);
          std::_Exit(0);
        }
        take(decode_keys(keys, std::string_view(buffer, static_cast<std::size_t>(n)), now_ms()));
      } else {
        take(decode_keys(keys, {}, now_ms()));
      }
      if (!queue.empty() || timeout_ms >= 0) return;
    }
  }
  void take(const std::vector<KeyEvent>& events) {
    // Keys typed while the screen cannot be seen would act blind.
    if (too_small) return;
    for (const auto& e : events) {
      if (e.kind == KeyEvent::Kind::key) {
        queue.push_back(
            {.key = {.code = e.code, .shift = e.shift, .console = e.console}, .pointer = {}});
      } else if (e.kind == KeyEvent::Kind::pointer) {
        queue.push_back({.key = {}, .pointer = e.pointer});
      }
    }
  }

  // ---- the clock's idle call ----
  void idle() {
    present();
    // Just woken by the clock's second: let the caller draw it at once.
    if (woke_by_clock) {
      woke_by_clock = false;
      return;
    }
    if (!queue.empty()) return;
    if (settle_again(settling)) return;
    const auto now = std::chrono::system_clock::now();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    pump(static_cast<int>(1000 - ms));
    if (queue.empty()) woke_by_clock = true;
  }

  PosixOptions options;
  DriveMap drives;
  HostDosFiles files;
  DosMemoryPool memory{0x9000};
  Terminal term;
  TextPlanes planes;
  std::uint16_t lines = 25;
  bool cursor_visible = false;
  std::uint16_t cursor_offset = 0;
  CursorForm cursor_form = CursorForm::block;
  ConsoleEscapes escapes;
  TerminalView view;
  CellDecoder decoder;
  KeyDecoder keys;
  std::deque<HostInput> queue;
  KeyStroke last;
  std::string pending;              // console bytes of the key taken last, not read yet
  bool too_small = false;           // the terminal shows the size message, not the screen
  std::uint16_t pending_lines = 0;  // a new height the selector has not taken yet
  bool colours = true;              // false under NO_COLOR
  bool woke_by_clock = false;
  IdleSettling settling;  // .drawn: a present changed the screen since the idle call returned
  std::uint8_t* block = nullptr;
  std::vector<std::uint8_t> env_bytes;
  std::array<std::array<std::uint8_t, 16>, 11> local_keys{};
  std::array<std::uint32_t, 256> vectors{};
  SoundChannel sound_channel;  // to the loader's audio device, if there is one

  void forget_shown() { view.valid = false; }

  bool show_commands_screen() {
    if (!term.active) return false;
    show_normal_screen(term);
    return true;
  }
  void show_own_screen() {
    show_selector_screen(term);
    // Nothing the terminal shows is known: not the cells, nor its pen and cursor.
    view = TerminalView{};
  }

  struct Sound final : Buzzer {
    Parts& p;
    explicit Sound(Parts& parts) : p(parts) {}
    void sound(std::uint16_t loop_count) override {
      p.present();
      // The tone from the loader's audio device, which it opens at the first
      // request, after the first frame; without one the bell for the beep,
      // and the click stays silent. Both keep their lengths, 40960 : 5376,
      // and nothing else runs meanwhile: the wait for the loader's answer is
      // part of the length, never added to it.
      const auto until = std::chrono::steady_clock::now() + buzzer_length(loop_count);
      const auto answer = p.sound_channel.ask(loop_count, until);
      if (selector_rings_bell(answer, loop_count) && p.term.active) write_all(p.term, "\a");
      std::this_thread::sleep_until(until);
    }
  };

  struct Files final : ForwardingDosFiles {
    Parts& p;
    explicit Files(Parts& parts) : ForwardingDosFiles(parts.files), p(parts) {}
    std::uint16_t exec_overlay(std::string_view program,
                               const std::vector<std::string>& arguments) override {
      // The program takes the selector's place and the terminal with it.
      p.present();
      leave_terminal_for_command(p.term);
      return inner().exec_overlay(program, arguments);
    }
  };

  // Break keys are ordinary keys in raw mode and host file errors simply
  // fail the call: the vectors are kept only so that hooks can be undone.
  struct Hooks final : ConsoleHooks {
    Parts& p;
    explicit Hooks(Parts& parts) : p(parts) {}
    std::uint32_t get_vector(std::uint8_t n) override { return p.vectors[n]; }
    void set_vector(std::uint8_t n, std::uint32_t h) override { p.vectors[n] = h; }
    void set_break_check(bool) override {}
  };

  struct Time final : Clock {
    Parts& p;
    explicit Time(Parts& parts) : p(parts) {}
    static std::tm local() {
      // The clock the idle call sleeps by: time() reads a coarser one that
      // still gives the old second just after the wake-up at the new one.
      const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
      std::tm out{};
      localtime_r(&t, &out);
      return out;
    }
    dos::ClockTime time() override {
      const auto t = local();
      return {static_cast<std::uint8_t>(t.tm_hour), static_cast<std::uint8_t>(t.tm_min),
              static_cast<std::uint8_t>(t.tm_sec), 0};
    }
    dos::ClockDate date() override {
      const auto t = local();
      return {static_cast<std::uint16_t>(t.tm_year + 1900), static_cast<std::uint8_t>(t.tm_mon + 1),
              static_cast<std::uint8_t>(t.tm_mday)};
    }
    void idle() override { p.idle(); }
  };

  struct End final : Process {
    Parts& p;
    explicit End(Parts& parts) : p(parts) {}
    [[noreturn]] void end(int status) override {
      p.present();
      leave_terminal(p.term);
      std::exit(status);
    }
  };

  HostScreen<Parts> screen{*this};
  HostKeys<Parts> keyboard{*this};
  Sound sound{*this};
  Files dos_files{*this};
  HostEnvironment<Parts> env{*this};
  BlockLoaderLink<Parts> loader{*this};
  BlockFunctionKeys<Parts> fkeys{*this};
  Hooks hooks{*this};
  Time clock{*this};
  End end{*this};
  Machine machine{screen, keyboard, sound, dos_files, memory, env,
                  loader, fkeys,    hooks, clock,     end};
};

PosixMachine::PosixMachine(const PosixOptions& options)
    : parts_(std::make_unique<Parts>(options)) {}
PosixMachine::~PosixMachine() = default;

Machine& PosixMachine::machine() {
  return parts_->machine;
}

bool PosixMachine::start(std::string& message) {
  auto& p = *parts_;
  const bool ok = take_over(p, message);
  // A selector that cannot show itself hands nothing over: the loader ends
  // instead of running the last command again and again.
  if (!ok && p.block != nullptr) p.block[kStatusAt] = kStatusRunning;
  return ok;
}

bool PosixMachine::take_over(Parts& p, std::string& message) {
  if (::isatty(p.term.in) == 0) {
    message = "kumo-selector: standard input is no terminal";
    return false;
  }
  if (p.options.terminal == "dumb") {
    message = "kumo-selector: this terminal (TERM=dumb) cannot place text on the screen";
    return false;
  }
  const auto size = terminal_size(p.term);
  message = size_message(size, kMinimumLines);
  if (!message.empty()) return false;
  p.lines = static_cast<std::uint16_t>(screen_lines_for(size.lines));
  if (!enter_terminal(p.term)) {
    message = "kumo-selector: cannot take the terminal over";
    return false;
  }
  return true;
}

}  // namespace kumo::platform::posix
