#include "platform/posix/buzzer_tone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kumo::platform::posix {
namespace {

constexpr std::uint16_t kBeep = 40960;
constexpr std::uint16_t kClick = 5376;
constexpr double kRatio = 40960.0 / 5376.0;

TEST(BuzzerToneTest, ToneHasItsLengthAndPitchAtEveryRate) {
  for (const int rate : {8000, 11025, 22050, 44100, 48000, 96000}) {
    for (const std::uint16_t count : {kBeep, kClick, std::uint16_t{0xFFFF}}) {
      SCOPED_TRACE("rate " + std::to_string(rate) + ", count " + std::to_string(count));
      const auto tone = buzzer_tone(rate, count);
      const double seconds = count / 409600.0;
      EXPECT_NEAR(static_cast<double>(tone.size()), rate * seconds, 0.5);
      EXPECT_EQ(tone.size(), tone_samples(rate, count));
      ASSERT_FALSE(tone.empty());
      // Every sample sounds, at one level; the sign flips twice a period of 2 kHz.
      std::size_t flips = 0;
      for (std::size_t i = 0; i < tone.size(); ++i) {
        EXPECT_EQ(std::abs(tone[i]), std::abs(tone[0])) << "sample " << i;
        if (i > 0 && (tone[i] < 0) != (tone[i - 1] < 0)) ++flips;
      }
      EXPECT_NE(tone[0], 0);
      EXPECT_NEAR(static_cast<double>(flips), 2 * 2000 * seconds, 1.0);
    }
    EXPECT_NEAR(static_cast<double>(tone_samples(rate, kBeep)) /
                    static_cast<double>(tone_samples(rate, kClick)),
                kRatio, kRatio * 0.01);
  }
  EXPECT_TRUE(buzzer_tone(0, kBeep).empty());
  EXPECT_TRUE(buzzer_tone(-48000, kBeep).empty());
}

TEST(BuzzerToneTest, OnlyZeroSwitchesAudioOff) {
  struct Case {
    const char* value;
    bool allowed;
  };
  for (const Case& c :
       {Case{nullptr, true}, Case{"0", false}, Case{"1", true}, Case{"", true}, Case{"00", true}}) {
    EXPECT_EQ(audio_allowed(c.value), c.allowed) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace kumo::platform::posix
