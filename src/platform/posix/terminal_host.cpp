#include "platform/posix/terminal_host.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/environment_block.h"
#include "platform/host_present.h"
#include "platform/posix/dos_environment.h"
#include "platform/posix/dos_name.h"
#include "platform/posix/kept_after_block.h"
#include "platform/posix/kept_catalogue.h"
#include "platform/posix/loader_descriptors.h"
#include "platform/posix/loader_protocol.h"
#include "platform/screen_fit.h"
#include "platform/short_names.h"
#include "platform/steady_ms.h"

extern char** environ;

namespace kumo::platform::posix {

namespace {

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

// The search the selector's scan makes first: the batch files of KUMO's
// directory, as its DOS form names them. Empty when KUMO is unset (the scan
// searches the current directory).
std::string scan_pattern(const std::string& kumo) {
  if (kumo.empty()) return {};
  std::string pattern = to_dos_text(kumo);
  std::size_t last = 0;
  for (std::size_t at = 0; at < pattern.size(); at += sjis_char_length(pattern, at)) last = at;
  if (pattern[last] != '\\') pattern += '\\';
  return pattern + "*.bat";
}

}  // namespace

TerminalHost::TerminalHost(const PosixOptions& o)
    : options(o), drives(parse_drives(o.drives)), files(drives) {
  term.in = o.in;
  term.out = o.out;
  term.protocol = protocol_from_name(o.key_protocol);
  term.mouse = o.mouse;
  colours = o.colours;
  // The kept catalogue first: what it holds needs no reading ahead, and
  // its files' states are looked at while the rest of the start-up goes on.
  open_block();
  build_environment();
}

TerminalHost::~TerminalHost() {
  leave();
  if (block != nullptr) munmap(block, kLoaderBlockBytes);
}

// ---- the start ----

bool TerminalHost::take_over(std::string& message) {
  if (::isatty(term.in) == 0) {
    message = "kumo-selector: standard input is no terminal";
    return false;
  }
  if (options.terminal == "dumb") {
    message = "kumo-selector: this terminal (TERM=dumb) cannot place text on the screen";
    return false;
  }
  const auto size = terminal_size(term);
  if (!fit_first_screen(*this, kWindow, size.columns, size.lines, message)) return false;
  if (!enter_terminal(term)) {
    message = "kumo-selector: cannot take the terminal over";
    return false;
  }
  return true;
}

void TerminalHost::open_block() {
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
  if (mapped != MAP_FAILED && block_pid({static_cast<std::uint8_t*>(mapped), kLoaderBlockBytes}) !=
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
  block_fd = given.block;
  if (auto stored = decode_kept(read_kept_after_block(block_fd))) {
    files.hold_kept(std::move(*stored), scan_pattern(options.kumo));
  }
  term.loader = parent;
  std::memcpy(&term.loader_found, block + kTerminalAt, sizeof term.loader_found);
  // Only the loader whose block this is plays the sounds.
  sound_channel = SoundChannel(sound_channel_fd(given.sound, parent));
}

void TerminalHost::build_environment() {
  std::vector<std::string> host;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) host.emplace_back(*e);
  std::vector<std::string> strings = dos_environment_strings(host, options.work_directory);
  for (std::string& s : strings) s = to_dos_text(s);
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  env_bytes = make_environment_block(strings, error ? "" : dos_form(self, drives));
}

// ---- presenting the planes ----

void TerminalHost::present() {
  present_screen(*this);
}

bool TerminalHost::screen_shows() const {
  return term.active && !term.normal_screen;
}

std::optional<TerminalSize> TerminalHost::window_changed() {
  if (!take_redraw_request()) return std::nullopt;
  view.valid = false;
  write_all(term, "\x1b[?1049h\x1b[?25l");
  return terminal_size(term);
}

void TerminalHost::show_size_message(const std::string& message) {
  write_all(term, "\x1b[0m\x1b[H\x1b[2J" + message);
}

bool TerminalHost::draw() {
  Frame frame;
  frame.lines = static_cast<std::uint16_t>(lines);
  const int base = 0;
  frame.chars.assign(planes[base].begin(), planes[base].begin() + kColumns * lines);
  frame.attrs.resize(static_cast<std::size_t>(kColumns) * static_cast<std::size_t>(lines));
  for (std::size_t i = 0; i < frame.attrs.size(); ++i) {
    frame.attrs[i] = static_cast<std::uint8_t>(planes[base + 1][i] & 0xFF);
  }
  frame.cursor_visible = cursor_visible;
  frame.cursor_offset = static_cast<std::uint16_t>(cursor_offset);
  frame.cursor_form = cursor_form;
  frame.colours = colours;
  frame.in_kumo_window = options.window;
  const std::string bytes = render(view, frame, decoder);
  if (bytes.empty()) return false;
  write_all(term, bytes);
  return true;
}

void TerminalHost::forget_shown() {
  view.valid = false;
}

bool TerminalHost::show_commands_screen() {
  if (!term.active) return false;
  show_normal_screen(term);
  return true;
}

void TerminalHost::show_own_screen() {
  show_selector_screen(term);
  // Nothing the terminal shows is known: not the cells, nor its pen and cursor.
  view = TerminalView{};
}

// ---- keys ----

void TerminalHost::pump(int timeout_ms) {
  for (;;) {
    int wait = timeout_ms;
    if (auto deadline = decoder_deadline(keys); deadline) {
      const auto left = static_cast<int>(std::max<std::int64_t>(0, *deadline - steady_ms()));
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
        leave();
        std::_Exit(0);
      }
      take(decode_keys(keys, std::string_view(buffer, static_cast<std::size_t>(n)), steady_ms()));
    } else {
      take(decode_keys(keys, {}, steady_ms()));
    }
    if (!queue.empty() || timeout_ms >= 0) return;
  }
}

void TerminalHost::take(const std::vector<KeyEvent>& events) {
  for (const auto& e : events) {
    if (e.kind == KeyEvent::Kind::key) {
      queue_input(*this,
                  {.key = {.code = e.code, .shift = e.shift, .console = e.console}, .pointer = {}});
    } else if (e.kind == KeyEvent::Kind::pointer) {
      queue_input(*this, {.key = {}, .pointer = e.pointer});
    }
  }
}

// ---- the clock's idle call ----

void TerminalHost::sleep_until_next_second() {
  const auto now = std::chrono::system_clock::now();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  pump(static_cast<int>(1000 - ms));
}

// ---- the buzzer ----

void TerminalHost::play(std::uint16_t loop_count, std::chrono::steady_clock::time_point until) {
  // The tone from the loader's audio device, which it opens at the first
  // request, after the first frame; without one the bell for the beep, and
  // the click stays silent but in kumo-window. The wait for the loader's
  // answer is part of the length.
  const auto answer = sound_channel.ask(loop_count, until);
  const std::string bytes = terminal_sound(answer, loop_count, options.window);
  if (!bytes.empty() && term.active) write_all(term, bytes);
}

// ---- the end ----

void TerminalHost::leave() {
  leave_terminal(term);
}

void TerminalHost::exit_process(int status) {
  std::exit(status);
}

}  // namespace kumo::platform::posix
