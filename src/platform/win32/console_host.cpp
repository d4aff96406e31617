#include "platform/win32/console_host.h"

// After windows.h, which it needs.
#include <winternl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/buzzer_length.h"
#include "platform/environment_block.h"
#include "platform/host_present.h"
#include "platform/loader_block_layout.h"
#include "platform/screen_fit.h"
#include "platform/short_names.h"
#include "platform/steady_ms.h"
#include "platform/win32/console_buzzer.h"
#include "platform/win32/console_cells.h"
#include "platform/win32/key_events.h"
#include "platform/win32/loader_protocol.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/wine_host.h"

namespace kumo::platform::win32 {

namespace {

constexpr DWORD kToneHz = 2000;  // about the PC-98 buzzer's pitch

// Asked of ntdll, not through a snapshot of every process, which under Wine
// takes tens of milliseconds.
DWORD parent_process_id() {
  PROCESS_BASIC_INFORMATION info{};
  ULONG got = 0;
  if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info,
                                &got) != 0) {
    return 0;
  }
  return static_cast<DWORD>(info.InheritedFromUniqueProcessId);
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

std::string program_path() {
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

}  // namespace

ConsoleHost::ConsoleHost(DosFiles& host_files)
    : files(host_files), mouse(mouse_wanted()), tones_are_bells(runs_under_wine()) {
  in = GetStdHandle(STD_INPUT_HANDLE);
  open_block();
  build_environment();
}

ConsoleHost::~ConsoleHost() {
  leave();
  if (block != nullptr) UnmapViewOfFile(block);
}

// ---- the start ----

bool ConsoleHost::take_over(std::string& message) {
  DWORD mode = 0;
  if (GetConsoleMode(in, &mode) == 0) {
    message = "kumo-selector: standard input is no console";
    return false;
  }
  if (!screen_out.open(message)) return false;
  const WindowSize size = screen_out.window();
  if (!fit_first_screen(*this, kWindow, size.columns, size.lines, message)) return false;
  if (!enter_console()) {
    message = "kumo-selector: cannot take the console over";
    return false;
  }
  SetUnhandledExceptionFilter(restore_console_on_crash);
  return true;
}

void ConsoleHost::open_block() {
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

void ConsoleHost::build_environment() {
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

// ---- the console ----

bool ConsoleHost::enter_console() {
  if (!screen_out.enter()) return false;
  DWORD mode = 0;
  if (GetConsoleMode(in, &mode) != 0) {
    saved_mode = mode;
    // Ctrl-C is a key, keys come one by one and unechoed, and a resize
    // is reported.
    DWORD raw =
        (mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                    ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_MOUSE_INPUT)) |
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

void ConsoleHost::leave() {
  SetConsoleCtrlHandler(break_keys, FALSE);
  if (saved_mode) SetConsoleMode(in, *std::exchange(saved_mode, std::nullopt));
  screen_out.leave();
}

void ConsoleHost::console_gone() {
  leave();
  ExitProcess(0);
}

void ConsoleHost::exit_process(int status) {
  ExitProcess(static_cast<UINT>(status));
}

// ---- presenting the planes ----

void ConsoleHost::present() {
  present_screen(*this);
}

bool ConsoleHost::screen_shows() const {
  return screen_out.active();
}

std::optional<WindowSize> ConsoleHost::window_changed() {
  if (!std::exchange(redraw, false)) return std::nullopt;
  return screen_out.fit_window();
}

void ConsoleHost::show_size_message(const std::string& message) {
  screen_out.show_message(message);
}

bool ConsoleHost::draw() {
  const auto cells = console_cells(planes[0], planes[1], lines, decoder);
  const bool drawn = screen_out.show(cells, lines);
  const int row = std::clamp(cursor_offset / kRowBytes, 0, std::max(lines - 1, 0));
  screen_out.show_cursor(cursor_visible, row, cursor_offset % kRowBytes / 2, cursor_form);
  return drawn;
}

void ConsoleHost::forget_shown() {
  screen_out.invalidate();
}

bool ConsoleHost::show_commands_screen() {
  return screen_out.show_user_buffer();
}

void ConsoleHost::show_own_screen() {
  screen_out.show_own_buffer();
  // The window may have changed while the user's buffer showed.
  redraw = true;
}

// ---- keys ----

void ConsoleHost::read_input() {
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
          pointer_event(mouse_event, std::exchange(buttons_held, mouse_event.buttons), steady_ms());
      if (pointer) queue_input(*this, {.key = {}, .pointer = pointer});
    }
    if (record.EventType != KEY_EVENT) continue;
    for (KeyStroke& stroke : key_strokes(key_event_of(record.Event.KeyEvent))) {
      queue_input(*this, {.key = std::move(stroke), .pointer = {}});
    }
  }
  // A resize is shown now, not after the next key.
  if (redraw) present();
}

void ConsoleHost::pump(int timeout_ms) {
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

void ConsoleHost::sleep_until_next_second() {
  // The clock time() reads decides: a wait that ends a little early
  // waits again for the rest of the second.
  SYSTEMTIME start{};
  GetLocalTime(&start);
  for (;;) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    if (now.wSecond != start.wSecond) return;
    pump(1000 - now.wMilliseconds);
    if (!queue.empty()) return;
  }
}

// ---- the buzzer ----

void ConsoleHost::play(std::uint16_t loop_count, std::chrono::steady_clock::time_point) {
  const auto ms = std::chrono::round<std::chrono::milliseconds>(buzzer_length(loop_count)).count();
  // A Beep that returns at once (no sound device; Wine) keeps the length all
  // the same.
  if (plays_tone(loop_count, tones_are_bells)) {
    Beep(kToneHz, static_cast<DWORD>(std::max<long long>(ms, 1)));
  }
}

}  // namespace kumo::platform::win32
