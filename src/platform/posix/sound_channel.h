#pragma once
// The selector's end of the loader's sound channel: the selector asks, the
// loader's audio device plays. The selector opens no audio library itself.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/posix/sound_message.h"

namespace kumo::platform::posix {

// fd, the descriptor the loader gave for its sound, when it is a datagram
// socket whose pair the process `loader` made; otherwise it is closed, and -1.
int sound_channel_fd(int fd, pid_t loader);

// Whether the selector rings the terminal's bell for the sound it asked for,
// given the loader's answer (nothing: none came in time). Only a beep that
// nothing sounded and nothing will: a request the loader takes, however
// late, it sounds itself, on its device or its bell.
bool selector_rings_bell(std::optional<SoundAnswer> answer, std::uint16_t loop_count);

// What the selector writes to its terminal for that sound: the bell where
// selector_rings_bell says so; in kumo-window (`window`), which sounds it,
// the click's escape sequence where nothing else sounds it; else nothing.
std::string terminal_sound(std::optional<SoundAnswer> answer, std::uint16_t loop_count,
                           bool window);

class SoundChannel {
 public:
  // No channel: every sound is answered no_device at once.
  SoundChannel() = default;
  // Takes the descriptor (-1: none).
  explicit SoundChannel(int fd);
  ~SoundChannel();
  SoundChannel(SoundChannel&& other) noexcept;
  SoundChannel& operator=(SoundChannel&& other) noexcept;

  bool open() const { return fd_ >= 0; }

  // Asks for the tone of loop_count and waits for the loader's answer until
  // `until` at the latest; nothing when none came in time. no_device at once
  // without a channel or when the loader takes no request.
  std::optional<SoundAnswer> ask(std::uint16_t loop_count,
                                 std::chrono::steady_clock::time_point until);

 private:
  int fd_ = -1;
  std::uint32_t sender_ = 0;
  std::uint32_t asked_ = 0;
};

}  // namespace kumo::platform::posix
