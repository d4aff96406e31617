#include "console/key_access.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "platform/sim/sim_machine.h"

namespace kumo::console {
namespace {

struct KeyAccess : ::testing::Test {
  sim::SimMachine sim;
  Console con{sim.machine()};
};

TEST_F(KeyAccess, PollWithNoKeyGivesZeroAtOnce) {
  EXPECT_EQ(poll_key(con), std::nullopt);
  EXPECT_EQ(poll_key(con), std::nullopt);
  EXPECT_TRUE(sim.sounds.empty());
}

TEST_F(KeyAccess, PollTakesKeysInOrder) {
  sim.push_key(sim::key(0x1051, sim::kShift));  // SHIFT+Q
  sim.push_key(sim::key(0x1C0D));               // RETURN
  EXPECT_EQ(poll_key(con), 0x1051);
  EXPECT_EQ(sim.keys_left(), 1u);
  EXPECT_EQ(poll_key(con), 0x1C0D);
  EXPECT_EQ(poll_key(con), std::nullopt);
}

TEST_F(KeyAccess, WaitAndPollShareOneQueue) {
  sim.push_key(sim::key(0x001B));  // ESC
  sim.push_key(sim::key(0x6B00));  // f·10
  EXPECT_EQ(wait_key(con), 0x001Bu);
  EXPECT_EQ(poll_key(con), 0x6B00);
  EXPECT_EQ(sim.keys_left(), 0u);
}

TEST_F(KeyAccess, ShiftStateIsTheWaitingKeysByte) {
  struct Case {
    std::uint16_t code;
    std::uint8_t shift;
    const char* what;
  };
  const std::vector<Case> cases{
      {0x1051, sim::kShift, "SHIFT+Q"},
      {0x1051, sim::kCaps, "Q with CAPS locked"},
      {0x2F0D, sim::kCtrl, "CTRL+M"},
      {0x1C0D, sim::kGrph | sim::kShift, "GRPH+SHIFT+RETURN"},
      {0x1C0D, 0, "RETURN"},
  };
  for (const auto& c : cases) sim.push_key(sim::key(c.code, c.shift));
  for (const auto& c : cases) {
    EXPECT_EQ(shift_state(con), std::uint16_t{c.shift}) << c.what;
    EXPECT_EQ(wait_key(con), c.code) << c.what;
  }
}

TEST_F(KeyAccess, BeepAndClickAreTwoLengths) {
  beep(con);
  click(con);
  click(con);
  EXPECT_EQ(sim.sounds, (std::vector<std::uint16_t>{40960, 5376, 5376}));
  EXPECT_EQ(sim.beeps(), 1u);
  EXPECT_EQ(sim.clicks(), 2u);
}

}  // namespace
}  // namespace kumo::console
