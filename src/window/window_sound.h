#pragma once
// The window's sounds: the terminal bell as the PC-98 beep and the click's
// escape sequence as the click, on the audio device the window owns (the
// loader inside opens none). The device opens at the first sound, rests
// after a while without one, and is never tried again once it would not
// open; where the machine shows no device, or SELECTOR_AUDIO=0, nothing of
// the audio stack is loaded at all.

#include <chrono>
#include <cstdint>
#include <string_view>

#include "loader/posix/sound_server.h"
#include "platform/posix/audio.h"

namespace kumo::window {

class WindowSound {
 public:
  using Clock = std::chrono::steady_clock;
  // An open device keeps its mixing thread waking many times a second.
  static constexpr auto kRest = std::chrono::seconds(3);

  explicit WindowSound(loader::ToneDevice& device);
  ~WindowSound();
  WindowSound(const WindowSound&) = delete;
  WindowSound& operator=(const WindowSound&) = delete;

  // The terminal's bell.
  void bell(Clock::time_point now);
  // An OSC string's body as libvterm hands it on; false when it is not the
  // window's tone, for the next reader of OSC strings.
  bool osc(std::string_view body, Clock::time_point now);
  // Rests the device when it is due.
  void rest(Clock::time_point now);
  // Closes the device: before SDL itself ends.
  void close();

 private:
  void sound(std::uint16_t loop_count, Clock::time_point now);

  enum class State { closed, open, failed };
  loader::ToneDevice& device_;
  State state_ = State::closed;
  Clock::time_point last_sound_{};
};

// The window's audio device: SDL's, where audio_device_present finds one
// and SELECTOR_AUDIO does not switch it off.
class WindowAudio final : public loader::ToneDevice {
 public:
  WindowAudio();
  bool present() const override { return present_; }
  bool open() override { return output_.open(); }
  platform::posix::PlayResult play(std::uint16_t loop_count) override {
    return output_.play(loop_count);
  }
  void close() override { output_.close(); }

 private:
  bool present_;
  platform::posix::AudioOutput output_;
};

}  // namespace kumo::window
