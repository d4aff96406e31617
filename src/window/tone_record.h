#pragma once
// For tests: the tones SDL's disk driver wrote, told apart by the silence
// between them (a buzzer tone is never at the silence level), each checked
// against the buzzer's tone of a loop count.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/buzzer_tone.h"

namespace kumo::window {

// The rate AudioOutput asks for, which the disk driver takes.
inline constexpr int kRecordRate = 48000;

struct RecordedTone {
  std::vector<std::int16_t> samples;
};

inline std::vector<RecordedTone> record_tones(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<RecordedTone> tones;
  bool in_tone = false;
  std::int16_t sample = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
    if (sample == 0) {
      in_tone = false;
      continue;
    }
    if (!in_tone) tones.emplace_back();
    in_tone = true;
    tones.back().samples.push_back(sample);
  }
  // A tone the driver is still writing is not whole yet.
  if (in_tone) tones.pop_back();
  return tones;
}

// The length, the pitch (about the PC-98 buzzer's 2 kHz, told from the
// square wave's edges) and every sample of the buzzer's tone.
inline void expect_buzzer_tone(const RecordedTone& tone, std::uint16_t loop_count) {
  SCOPED_TRACE(testing::Message() << "loop count " << loop_count);
  const auto& samples = tone.samples;
  ASSERT_FALSE(samples.empty());
  const double seconds =
      static_cast<double>(platform::posix::buzzer_length(loop_count).count()) / 1e6;
  EXPECT_NEAR(static_cast<double>(samples.size()), seconds * kRecordRate, 1.0);
  int edges = 0;
  for (std::size_t i = 1; i < samples.size(); ++i)
    edges += (samples[i] > 0) != (samples[i - 1] > 0);
  const double hz = (edges + 1) / 2.0 / (static_cast<double>(samples.size()) / kRecordRate);
  EXPECT_NEAR(hz, 2000.0, 2000.0 * 0.05);
  EXPECT_EQ(samples, platform::posix::buzzer_tone(kRecordRate, loop_count));
}

}  // namespace kumo::window
