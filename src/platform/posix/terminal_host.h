#pragma once
// The selector's state on a POSIX terminal, and how it meets the terminal:
// the planes presented through the renderer, keys read through the decoder,
// DOS files over host directories, the loader's block and sound channel
// asked for over the link the loader passed.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_state.h"
#include "platform/posix/dos_path.h"
#include "platform/posix/host_dos_files.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/posix_options.h"
#include "platform/posix/renderer.h"
#include "platform/posix/sound_channel.h"
#include "platform/posix/terminal.h"

namespace kumo::platform::posix {

struct TerminalHost : HostState {
  static constexpr std::string_view kWindow = "terminal";

  explicit TerminalHost(const PosixOptions& options);
  ~TerminalHost();
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // The terminal for the selector; false with the reason when it is none,
  // cannot place text or is too small.
  bool take_over(std::string& message);
  // Draws what changed since the last frame, or the size message
  // (host_present.h, with the four calls after it).
  void present();
  bool screen_shows() const;
  std::optional<TerminalSize> window_changed();
  void show_size_message(const std::string& message);
  bool draw();
  // Reads what the terminal has within timeout_ms (-1: until something comes).
  void pump(int timeout_ms);
  void sleep_until_next_second();
  void play(std::uint16_t loop_count, std::chrono::steady_clock::time_point until);
  void leave();
  [[noreturn]] static void exit_process(int status);

  void forget_shown();
  bool show_commands_screen();
  void show_own_screen();

  PosixOptions options;
  DriveMap drives;
  HostDosFiles files;
  Terminal term;
  TerminalView view;
  KeyDecoder keys;
  bool colours = true;         // false under NO_COLOR
  SoundChannel sound_channel;  // to the loader's audio device, if there is one
  int block_fd = -1;           // the block's file, which also holds the kept catalogue

 private:
  void open_block();
  void build_environment();
  void take(const std::vector<KeyEvent>& events);
};

}  // namespace kumo::platform::posix
