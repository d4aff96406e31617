#include "platform/host_start.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace kumo::platform {
namespace {

struct TakingHost {
  bool takes;
  std::uint8_t* block;
  bool take_over(std::string& message) {
    if (!takes) message = "why";
    return takes;
  }
};

TEST(HostStart, AStartThatFailsTellsTheLoaderToEndInsteadOfRunningAgain) {
  for (const bool takes : {true, false}) {
    SCOPED_TRACE(takes ? "takes over" : "cannot");
    std::array<std::uint8_t, kLoaderBlockBytes> block{};
    block[kStatusAt] = kStatusHandedOver;  // as the last run left it
    TakingHost host{.takes = takes, .block = block.data()};
    std::string message;
    EXPECT_EQ(start_host(host, message), takes);
    EXPECT_EQ(block[kStatusAt], takes ? kStatusHandedOver : kStatusRunning);
    EXPECT_EQ(message, takes ? "" : "why");
  }
  // Without a loader there is nobody to tell.
  TakingHost alone{.takes = false, .block = nullptr};
  std::string message;
  EXPECT_FALSE(start_host(alone, message));
}

}  // namespace
}  // namespace kumo::platform
