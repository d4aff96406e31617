#include "platform/buzzer_length.h"

#include <gtest/gtest.h>

namespace kumo::platform {
namespace {

constexpr std::uint16_t kBeep = 40960;
constexpr std::uint16_t kClick = 5376;

TEST(BuzzerLength, LengthsFollowTheLoopCounts) {
  EXPECT_EQ(buzzer_length(kBeep), std::chrono::milliseconds(100));
  EXPECT_EQ(buzzer_length(kClick), std::chrono::microseconds(13125));
  EXPECT_EQ(buzzer_length(0), std::chrono::microseconds(0));
}

}  // namespace
}  // namespace kumo::platform
