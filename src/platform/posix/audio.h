#pragma once
// The buzzer's two sounds from an audio device (SDL2's audio subsystem),
// in the loader: no selector start pays for loading it. Where there is no
// device, or the host was built without SDL2, nothing opens and the
// selector falls back to the terminal bell.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/posix/buzzer_tone.h"

namespace kumo::platform::posix {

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
