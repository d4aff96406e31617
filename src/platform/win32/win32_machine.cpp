#include "platform/win32/win32_machine.h"

#include <windows.h>

// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/cell_glyph.h"
#include "platform/dos_memory_pool.h"
#include "platform/environment_block.h"
#include "platform/forwarding_dos_files.h"
#include "platform/host_services.h"
#include "platform/idle_settling.h"
#include "platform/loader_block_layout.h"
#include "platform/screen_fit.h"
#include "platform/short_names.h"
#include "platform/text_planes.h"
#include "platform/win32/console_buzzer.h"
#include "platform/win32/console_cells.h"
#include "platform/win32/console_screen.h"
#include "platform/win32/key_events.h"
#include "platform/win32/loader_protocol.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/wine_host.h"

namespace kumo::platform::win32 {

namespace {

constexpr std::uint8_t kCriticalErrorVector = 0x24;
constexpr DWORD kToneHz = 2000;  // about the PC-98 buzzer's pitch

// What a window too small for the screen shows, at the start and after a
// resize; empty when the window is large enough.
std::string size_message(const WindowSize& size, int lines) {
  if (window_holds(size.columns, size.lines, lines)) return {};
  return too_small_message("console window", size.columns, size.lines);
}

// A buzzer loop count as a length, as on every host: 40960 iterations (the
// beep) are 100 ms, so 5376 (the click) are 13.125 ms.
std::chrono::microseconds buzzer_length(std::uint16_t loop_count) {
  return std::chrono::microseconds(loop_count * 100000ull / 40960);
}

DWORD parent_process_id() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  const DWORD self = GetCurrentProcessId();
  DWORD parent = 0;
  for (BOOL ok = Process32FirstW(snapshot, &entry); ok != 0;
       ok = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self) {
      parent = entry.th32ParentProcessID;
      break;
    }
  }
  CloseHandle(snapshot);
  return parent;
}

std::optional<std::uintptr_t> handle_value(std::wstring_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uintptr_t value = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + static_cast<std::uintptr_t>(c - L'0');
  }
  return value;
}

// While the selector has the console. Windows gives Ctrl-C as a key with
// processed input off and never comes here for it; Wine's console still
// raises the signal, which is written back as the key, so it is one there
// too. Ctrl+Break, always a signal, returns at once as the selector's
// break handlers do on the PC-98.
BOOL WINAPI break_keys(DWORD event) {
  if (event == CTRL_C_EVENT) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.bKeyDown = TRUE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = 'C';
    key.uChar.UnicodeChar = 0x03;
    key.dwControlKeyState = LEFT_CTRL_PRESSED;
    DWORD written = 0;
    WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), &record, 1, &written);
    return TRUE;
  }
  return event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

// A crash leaves no machine to ask, so this one needs none: the loader
// gives the selector the user's buffer as standard output, and cooked input
// is what a shell expects back.
LONG WINAPI restore_console_on_crash(EXCEPTION_POINTERS*) {
  DWORD mode = 0;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (GetConsoleMode(out, &mode) != 0) SetConsoleActiveScreenBuffer(out);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (GetConsoleMode(in, &mode) != 0) {
    SetConsoleMode(in, mode | ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

ConsoleMouseEvent mouse_event_of(const MOUSE_EVENT_RECORD& record) {
  return ConsoleMouseEvent{.x = record.dwMousePosition.X,
                           .y = record.dwMousePosition.Y,
                           .buttons = record.dwButtonState,
                           .control_state = record.dwControlKeyState,
                           .flags = record.dwEventFlags};
}

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The user's --no-mouse, as the loader passes it on.
bool mouse_wanted() {
  std::array<wchar_t, 8> text{};
  const DWORD n =
      GetEnvironmentVariableW(kMouseVariable, text.data(), static_cast<DWORD>(text.size()));
  return !(n == 3 && std::wstring_view(text.data(), n) == L"off");
}

ConsoleKeyEvent key_event_of(const KEY_EVENT_RECORD& record) {
  return ConsoleKeyEvent{.virtual_key = record.wVirtualKeyCode,
                         .character = record.uChar.UnicodeChar,
                         .control_state = record.dwControlKeyState,
                         .down = record.bKeyDown != 0,
                         .repeat = record.wRepeatCount};
}

}  // namespace

struct Win32Machine::Parts {
  explicit Parts(DosFiles& host_files) : files(host_files) {
    in = GetStdHandle(STD_INPUT_HANDLE);
    for (std::size_t n = 0; n < vectors.size(); ++n) {
      vectors[n] = 0xF800'0000u + static_cast<std::uint32_t>(n);  // the system's own handlers
    }
    open_block();
    build_environment();
  }
  ~Parts() {
    leave_console();
    if (block != nullptr) UnmapViewOfFile(block);
  }

  // ---- the loader's block ----
  void open_block() {
    std::array<wchar_t, 32> text{};
    const DWORD n =
        GetEnvironmentVariableW(kBlockHandleVariable, text.data(), static_cast<DWORD>(text.size()));
    if (n == 0 || n >= text.size()) return;
    const auto value = handle_value(std::wstring_view(text.data(), n));
    if (!value) return;
    HANDLE mapping = reinterpret_cast<HANDLE>(*value);
    void* view = MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, kLoaderBlockBytes);
    if (view == nullptr) return;
    // Programs the selector starts have no business with the block.
    SetHandleInformation(mapping, HANDLE_FLAG_INHERIT, 0);
    auto* bytes = static_cast<std::uint8_t*>(view);
    const DWORD parent = parent_process_id();
    // Only the block of the program that started this one counts.
    if (parent == 0 || block_pid({bytes, kLoaderBlockBytes}) != parent) {
      UnmapViewOfFile(view);
      return;
    }
    block = bytes;
  }

  void build_environment() {
    std::vector<std::string> strings;
    wchar_t* host = GetEnvironmentStringsW();
    for (const wchar_t* e = host; e != nullptr && *e != L'\0'; e += std::wcslen(e) + 1) {
      const std::wstring_view entry(e);
      // "=C:=C:\DIR" and the like are the system's per-drive directories,
      // not variables.
      if (entry.front() == L'=' || is_loader_variable(entry)) continue;
      const auto equals = entry.find(L'=');
      if (equals == std::wstring_view::npos || equals + 1 == entry.size()) continue;
      // A string that code page 932 cannot hold would reach the selector
      // changed, and so would every name built from it.
      // Windows takes names without regard to case ("ComSpec"); DOS keeps
      // them in upper case, and the selector looks them up so.
      if (auto sjis = sjis_of(entry)) {
        const auto name_end = sjis->find('=');
        strings.push_back(dos_upper(std::string_view(*sjis).substr(0, name_end)) +
                          sjis->substr(name_end));
      }
    }
    if (host != nullptr) FreeEnvironmentStringsW(host);
    env_bytes = make_environment_block(strings, program_path());
  }

  static std::string program_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (n == 0) return {};
      if (n < path.size()) {
        path.resize(n);
        break;
      }
      if (path.size() >= 32768) return {};
      path.resize(path.size() * 2);
    }
    return sjis_of(path).value_or(std::string());
  }

  // ---- the console ----
  bool enter_console() {
    if (!screen_out.enter()) return false;
    DWORD mode = 0;
    if (GetConsoleMode(in, &mode) != 0) {
      saved_mode = mode;
      // Ctrl-C is a key, keys come one by one and unechoed, and a resize
      // is reported.
      DWORD raw = (mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                                              ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT |
                                              ENABLE_MOUSE_INPUT)) |
                  ENABLE_WINDOW_INPUT;
      if (mouse) {
        raw |= ENABLE_MOUSE_INPUT;
        // Quick edit takes the clicks for selecting text. It is switched
        // off only where the mode read says whether it was on (the extended
        // flags), so that giving back that mode gives it back too.
        if ((mode & ENABLE_EXTENDED_FLAGS) != 0) raw &= ~static_cast<DWORD>(ENABLE_QUICK_EDIT_MODE);
      }
      SetConsoleMode(in, raw);
    }
    SetConsoleCtrlHandler(break_keys, TRUE);
    redraw = true;
    return true;
  }
  void leave_console() {
    SetConsoleCtrlHandler(break_keys, FALSE);
    if (saved_mode) SetConsoleMode(in, *std::exchange(saved_mode, std::nullopt));
    screen_out.leave();
  }
  // The console is gone: nobody is left to answer.
  [[noreturn]] void console_gone() {
    leave_console();
    ExitProcess(0);
  }

  // ---- presenting the planes ----
  void present() {
    // What changes while the user's buffer shows is drawn when the
    // selector's comes back.
    if (!screen_out.active()) return;
    if (std::exchange(redraw, false)) {
      // The screen keeps its lines: a window that lost some (or columns)
      // shows why instead, and the whole screen comes back once it is
      // large enough again.
      const WindowSize size = screen_out.fit_window();
      // Another height the screen can take: the selector lays its list out
      // again at its next look, as a start at that height would.
      if (window_holds(size.columns, size.lines, kMinimumLines)) {
        const int fits = screen_lines_for(size.lines);
        pending_lines = fits != lines ? fits : 0;
      }
      const std::string message = size_message(size, lines);
      too_small = !message.empty();
      if (too_small) screen_out.show_message(message);
    }
    if (too_small) return;
    const auto cells = console_cells(planes[0], planes[1], lines, decoder);
    if (screen_out.show(cells, lines)) settling.drawn = true;
    const int row = std::clamp(cursor_offset / kRowBytes, 0, std::max(lines - 1, 0));
    screen_out.show_cursor(cursor_visible, row, cursor_offset % kRowBytes / 2, cursor_form);
  }

  // ---- keys ----
  void read_input() {
    DWORD count = 0;
    if (GetNumberOfConsoleInputEvents(in, &count) == 0) console_gone();
    if (count == 0) return;
    std::array<INPUT_RECORD, 64> records{};
    DWORD read = 0;
    if (ReadConsoleInputW(in, records.data(), std::min<DWORD>(count, records.size()), &read) == 0) {
      console_gone();
    }
    for (DWORD i = 0; i < read; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) redraw = true;
      if (record.EventType == MOUSE_EVENT) {
        const ConsoleMouseEvent mouse_event = mouse_event_of(record.Event.MouseEvent);
        const auto pointer =
            pointer_event(mouse_event, std::exchange(buttons_held, mouse_event.buttons), now_ms());
        if (pointer && !too_small) queue.push_back({.key = {}, .pointer = pointer});
      }
      // Keys typed while the screen cannot be seen would act blind.
      if (record.EventType != KEY_EVENT || too_small) continue;
      for (KeyStroke& stroke : key_strokes(key_event_of(record.Event.KeyEvent))) {
        queue.push_back({.key = std::move(stroke), .pointer = {}});
      }
    }
    // A resize is shown now, not after the next key.
    if (redraw) present();
  }

  // Reads what the console has within timeout_ms (-1: until a key comes).
  void pump(int timeout_ms) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
    for (;;) {
      DWORD wait = INFINITE;
      if (timeout_ms >= 0) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        wait = static_cast<DWORD>(std::max<long long>(left, 0));
      }
      const DWORD woke = WaitForSingleObject(in, wait);
      if (woke == WAIT_FAILED) console_gone();
      if (woke == WAIT_OBJECT_0) read_input();
      if (!queue.empty()) return;
      if (timeout_ms >= 0 && Clock::now() >= deadline) return;
    }
  }

  // ---- the clock's idle call ----
  void idle() {
    present();
    // Just woken by the clock's second: let the caller draw it at once.
    if (std::exchange(woke_by_clock, false)) return;
    if (!queue.empty()) return;
    if (settle_again(settling)) return;
    // The clock time() reads decides: a wait that ends a little early
    // waits again for the rest of the second.
    SYSTEMTIME start{};
    GetLocalTime(&start);
    for (;;) {
      SYSTEMTIME now{};
      GetLocalTime(&now);
      if (now.wSecond != start.wSecond) break;
      pump(1000 - now.wMilliseconds);
      if (!queue.empty()) return;
    }
    woke_by_clock = true;
  }

  DosFiles& files;
  HANDLE in = nullptr;
  std::optional<DWORD> saved_mode;  // the input mode to give back, while the selector has its own
  ConsoleScreen screen_out;
  DosMemoryPool memory{0x9000};
  TextPlanes planes;
  int lines = 25;
  bool cursor_visible = false;
  int cursor_offset = 0;
  CursorForm cursor_form = CursorForm::block;
  ConsoleEscapes escapes;
  CellDecoder decoder;
  std::deque<HostInput> queue;
  KeyStroke last;
  const bool mouse = mouse_wanted();
  std::uint32_t buttons_held = 0;  // the mouse buttons as the last mouse event left them
  std::string pending;             // console bytes of the key taken last, not read yet
  bool redraw = false;             // the window changed, or nothing is shown yet
  bool too_small = false;          // the window shows the size message, not the screen
  int pending_lines = 0;           // a new height the selector has not taken yet
  bool woke_by_clock = false;
  IdleSettling settling;  // .drawn: a present changed the screen since the idle call returned
  std::uint8_t* block = nullptr;
  std::vector<std::uint8_t> env_bytes;
  std::array<std::array<std::uint8_t, 16>, 11> local_keys{};
  std::array<std::uint32_t, 256> vectors{};
  std::optional<UINT> saved_error_mode;  // while the critical-error handler answers fail
  const bool tones_are_bells = runs_under_wine();

  void forget_shown() { screen_out.invalidate(); }

  bool show_commands_screen() { return screen_out.show_user_buffer(); }
  void show_own_screen() {
    screen_out.show_own_buffer();
    // The window may have changed while the user's buffer showed.
    redraw = true;
  }

  struct Sound final : Buzzer {
    Parts& p;
    explicit Sound(Parts& parts) : p(parts) {}
    void sound(std::uint16_t loop_count) override {
      p.present();
      const auto length = buzzer_length(loop_count);
      const auto until = std::chrono::steady_clock::now() + length;
      const auto ms = std::chrono::round<std::chrono::milliseconds>(length).count();
      if (plays_tone(loop_count, p.tones_are_bells)) {
        Beep(kToneHz, static_cast<DWORD>(std::max<long long>(ms, 1)));
      }
      // A Beep that returns at once (no sound device; Wine) keeps the length.
      std::this_thread::sleep_until(until);
    }
  };

  struct Files final : ForwardingDosFiles {
    Parts& p;
    explicit Files(Parts& parts) : ForwardingDosFiles(parts.files), p(parts) {}
    dos::Result<void> exec_overlay(std::string_view program,
                                   const std::vector<std::string>& arguments) override {
      // The program gets the console as the user left it.
      p.present();
      p.leave_console();
      const dos::Result<void> failed = inner().exec_overlay(program, arguments);
      // It did not start: the selector takes the console back.
      p.enter_console();
      return failed;
    }
  };

  // Break keys are ordinary keys while the selector has the console (see
  // break_keys), so the vectors are kept only so that hooks can be undone.
  // The critical-error handler that answers fail is the system's error
  // boxes turned off: the call simply fails.
  struct Hooks final : ConsoleHooks {
    Parts& p;
    explicit Hooks(Parts& parts) : p(parts) {}
    std::uint32_t get_vector(std::uint8_t n) override { return p.vectors[n]; }
    void set_vector(std::uint8_t n, std::uint32_t h) override {
      p.vectors[n] = h;
      if (n == kCriticalErrorVector) {
        if (h == kHandlerAnswerFail && !p.saved_error_mode) {
          p.saved_error_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        } else if (h != kHandlerAnswerFail && p.saved_error_mode) {
          SetErrorMode(*std::exchange(p.saved_error_mode, std::nullopt));
        }
      }
    }
    void set_break_check(bool) override {}
  };

  struct Time final : Clock {
    Parts& p;
    explicit Time(Parts& parts) : p(parts) {}
    dos::ClockTime time() override {
      SYSTEMTIME t{};
      GetLocalTime(&t);
      return {static_cast<std::uint8_t>(t.wHour), static_cast<std::uint8_t>(t.wMinute),
              static_cast<std::uint8_t>(t.wSecond),
              static_cast<std::uint8_t>(t.wMilliseconds / 10)};
    }
    dos::ClockDate date() override {
      SYSTEMTIME t{};
      GetLocalTime(&t);
      return {t.wYear, static_cast<std::uint8_t>(t.wMonth), static_cast<std::uint8_t>(t.wDay)};
    }
    void idle() override { p.idle(); }
  };

  struct End final : Process {
    Parts& p;
    explicit End(Parts& parts) : p(parts) {}
    [[noreturn]] void end(int status) override {
      p.present();
      p.leave_console();
      ExitProcess(static_cast<UINT>(status));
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

Win32Machine::Win32Machine(DosFiles& files) : parts_(std::make_unique<Parts>(files)) {}
Win32Machine::~Win32Machine() = default;

Machine& Win32Machine::machine() {
  return parts_->machine;
}

bool Win32Machine::start(std::string& message) {
  auto& p = *parts_;
  const bool ok = take_over(p, message);
  // A selector that cannot show itself hands nothing over: the loader ends
  // instead of running the last command again and again.
  if (!ok && p.block != nullptr) p.block[kStatusAt] = kStatusRunning;
  return ok;
}

bool Win32Machine::take_over(Parts& p, std::string& message) {
  DWORD mode = 0;
  if (GetConsoleMode(p.in, &mode) == 0) {
    message = "kumo-selector: standard input is no console";
    return false;
  }
  if (!p.screen_out.open(message)) return false;
  const WindowSize size = p.screen_out.window();
  message = size_message(size, kMinimumLines);
  if (!message.empty()) return false;
  p.lines = screen_lines_for(size.lines);
  if (!p.enter_console()) {
    message = "kumo-selector: cannot take the console over";
    return false;
  }
  SetUnhandledExceptionFilter(restore_console_on_crash);
  return true;
}

}  // namespace kumo::platform::win32
