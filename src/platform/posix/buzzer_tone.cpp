#include "platform/posix/buzzer_tone.h"

#include <cstring>

namespace kumo::platform::posix {

namespace {

constexpr std::uint64_t kBeepMicroseconds = 100000;
constexpr std::uint64_t kToneHz = 2000;    // about the PC-98 buzzer's pitch
constexpr std::int16_t kToneLevel = 6000;  // well below full scale: a square wave is loud

}  // namespace

std::size_t tone_samples(int rate, std::uint16_t loop_count) {
  if (rate <= 0) return 0;
  const std::uint64_t per_second = std::uint64_t{kBeepLoops} * 1000000 / kBeepMicroseconds;
  return static_cast<std::size_t>((static_cast<std::uint64_t>(rate) * loop_count + per_second / 2) /
                                  per_second);
}

std::vector<std::int16_t> buzzer_tone(int rate, std::uint16_t loop_count) {
  std::vector<std::int16_t> samples(tone_samples(rate, loop_count));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::uint64_t half_periods = i * 2 * kToneHz / static_cast<std::uint64_t>(rate);
    samples[i] = half_periods % 2 == 0 ? kToneLevel : static_cast<std::int16_t>(-kToneLevel);
  }
  return samples;
}

bool audio_allowed(const char* value) {
  return value == nullptr || std::strcmp(value, "0") != 0;
}

}  // namespace kumo::platform::posix
