#include "window_sound.h"

#include <cstdlib>

#include "loader/posix/audio_device_probe.h"
#include "platform/posix/buzzer_tone.h"
#include "platform/posix/window_tone.h"

namespace kumo::window {

namespace posix = platform::posix;

WindowSound::WindowSound(loader::ToneDevice& device) : device_(device) {}

WindowSound::~WindowSound() {
  close();
}

void WindowSound::close() {
  if (state_ != State::open) return;
  device_.close();
  state_ = State::closed;
}

void WindowSound::bell(Clock::time_point now) {
  sound(posix::kBeepLoops, now);
}

bool WindowSound::osc(std::string_view body, Clock::time_point now) {
  const auto loop_count = posix::window_tone_of(body);
  if (!loop_count) return false;
  sound(*loop_count, now);
  return true;
}

void WindowSound::sound(std::uint16_t loop_count, Clock::time_point now) {
  if (state_ == State::failed) return;
  if (state_ == State::closed) {
    // Looked for again at each sound while none is there. One that would
    // not open is not tried again: each try would hold the window up.
    if (!device_.present()) return;
    if (!device_.open()) {
      state_ = State::failed;
      return;
    }
    state_ = State::open;
  }
  last_sound_ = now;
  // A tone asked for while one sounds and one waits is let go, as the
  // buzzer sounds one at a time: a flood of bells queues no more than two.
  if (device_.play(loop_count) == posix::PlayResult::stopped) {
    device_.close();
    state_ = State::closed;
  }
}

void WindowSound::rest(Clock::time_point now) {
  if (state_ == State::open && now - last_sound_ >= kRest) {
    device_.close();
    state_ = State::closed;
  }
}

WindowAudio::WindowAudio()
    : present_(posix::audio_built_in() && posix::audio_allowed(std::getenv("SELECTOR_AUDIO")) &&
               loader::audio_device_present(loader::audio_places())) {}

}  // namespace kumo::window
