#pragma once
// The buzzer's two sounds as lengths and samples: what the selector waits
// and what the loader's audio device plays.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/buzzer_length.h"

namespace kumo::platform::posix {

// What the loader waits for a sound, as the selector does.
using platform::buzzer_length;

// Loop counts above it are beeps: what the terminal bell stands in for.
inline constexpr std::uint16_t kBeepThreshold = 0x8000;
// The beep's: what a terminal that sounds its bell plays for it.
using platform::kBeepLoops;

// The samples of that length at `rate` samples a second, rounded.
std::size_t tone_samples(int rate, std::uint16_t loop_count);

// The buzzer's tone: a 2 kHz square wave, signed 16-bit mono, never at the
// silence level, of tone_samples(rate, loop_count) samples.
std::vector<std::int16_t> buzzer_tone(int rate, std::uint16_t loop_count);

// The value of the switch variable (nullptr: unset): only "0" turns audio off.
bool audio_allowed(const char* value);

}  // namespace kumo::platform::posix
