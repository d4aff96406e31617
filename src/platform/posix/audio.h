#pragma once
// The buzzer's two sounds from an audio device (SDL2's audio subsystem),
// opened on a thread of its own so that the screen never waits for it.
// Where there is no device, or the host was built without SDL2, nothing
// opens and the caller falls back to the terminal bell.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace kumo::platform::posix {

// How long a buzzer loop count sounds: 40960 iterations (the beep) are
// 100 ms, so 5376 (the click) are 13.125 ms.
std::chrono::microseconds buzzer_length(std::uint16_t loop_count);

// The samples of that length at `rate` samples a second, rounded.
std::size_t tone_samples(int rate, std::uint16_t loop_count);

// The buzzer's tone: a 2 kHz square wave, signed 16-bit mono, never at the
// silence level, of tone_samples(rate, loop_count) samples.
std::vector<std::int16_t> buzzer_tone(int rate, std::uint16_t loop_count);

// The value of the switch variable (nullptr: unset): only "0" turns audio off.
bool audio_allowed(const char* value);

// Whether this build can open an audio device at all.
bool audio_built_in();

class AudioOutput {
 public:
  AudioOutput();
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the default output device here and now; false when there is
  // none (no driver, no device, no SDL2). Not while a background opening runs.
  bool open();
  // The same on a thread of its own; ready() tells when it has succeeded.
  void open_in_background();

  // The device is open and still plays.
  bool ready() const;
  // Its sample rate; 0 while not open.
  int rate() const;

  // Queues the tone of a loop count and returns at once; false (nothing
  // queued) when the device is not ready.
  bool play(std::uint16_t loop_count);

  // Waits for a background opening, lets what is queued reach the device,
  // then closes it.
  void close();

  struct Library;  // the SDL functions, once loaded

 private:
  void quit_subsystem();
  void release_thread_state();

  std::unique_ptr<Library> sdl_;
  std::thread opener_;
  std::atomic<bool> open_{false};
  bool subsystem_ = false;    // the audio subsystem is initialised
  std::uint32_t device_ = 0;  // SDL's device id; written before open_, read after it
  int rate_ = 0;
};

}  // namespace kumo::platform::posix
