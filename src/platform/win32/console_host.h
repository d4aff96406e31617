#pragma once
// The selector's state in a Windows console, and how it meets the console:
// the planes shown in a screen buffer of its own, keys from
// ReadConsoleInputW, the loader's block through the file mapping it passed.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/host_state.h"
#include "platform/win32/console_screen.h"

namespace kumo::platform::win32 {

struct ConsoleHost : HostState {
  static constexpr std::string_view kWindow = "console window";

  // files: the DOS layer over Win32 files.
  explicit ConsoleHost(DosFiles& host_files);
  ~ConsoleHost();
  ConsoleHost(const ConsoleHost&) = delete;
  ConsoleHost& operator=(const ConsoleHost&) = delete;

  // The console for the selector; false with the reason when there is none
  // or its window is too small.
  bool take_over(std::string& message);
  // Draws what changed since the last frame, or the size message
  // (host_present.h, with the four calls after it).
  void present();
  bool screen_shows() const;
  std::optional<WindowSize> window_changed();
  void show_size_message(const std::string& message);
  bool draw();
  // Reads what the console has within timeout_ms (-1: until a key comes).
  void pump(int timeout_ms);
  void sleep_until_next_second();
  void play(std::uint16_t loop_count, std::chrono::steady_clock::time_point until);
  // The selector's console modes and buffer, from the start or after a run
  // that did not start.
  bool enter_console();
  void leave();
  [[noreturn]] static void exit_process(int status);

  void forget_shown();
  bool show_commands_screen();
  void show_own_screen();

  DosFiles& files;
  HANDLE in = nullptr;
  std::optional<DWORD> saved_mode;  // the input mode to give back, while the selector has its own
  ConsoleScreen screen_out;
  const bool mouse;
  std::uint32_t buttons_held = 0;  // the mouse buttons as the last mouse event left them
  bool redraw = false;             // the window changed, or nothing is shown yet
  const bool tones_are_bells;

 private:
  void open_block();
  void build_environment();
  void read_input();
  // The console is gone: nobody is left to answer.
  [[noreturn]] void console_gone();
};

}  // namespace kumo::platform::win32
