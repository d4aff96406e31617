#include "platform/posix/window_tone.h"

#include <gtest/gtest.h>

#include "platform/posix/buzzer_tone.h"

namespace kumo::platform::posix {
namespace {

// The selector's click.
constexpr std::uint16_t kClickLoops = 5376;

TEST(WindowTone, TheClickGoesAsAnOscStringEndedBySt) {
  // ST, never BEL: a terminal that does not read the string would ring.
  EXPECT_EQ(window_tone_sequence(kClickLoops), "\x1b]9801;5376\x1b\\");
  for (const std::uint16_t count :
       {kClickLoops, kBeepLoops, std::uint16_t{0}, std::uint16_t{65535}}) {
    const std::string sequence = window_tone_sequence(count);
    // The body as a terminal hands it on: between ESC ] and ST.
    EXPECT_EQ(window_tone_of(std::string_view(sequence).substr(2, sequence.size() - 4)), count);
  }
}

TEST(WindowTone, OtherOscStringsAreNoTone) {
  for (const char* body : {"0;kumo", "9801", "9801;", "98010;5376", "9801;5376x", "9801;-1",
                           "9801;65536", "9801; 5376", "980;5376", ""}) {
    SCOPED_TRACE(body);
    EXPECT_EQ(window_tone_of(body), std::nullopt);
  }
}

}  // namespace
}  // namespace kumo::platform::posix
