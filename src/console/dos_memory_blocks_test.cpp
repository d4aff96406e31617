#include "console/dos_memory_blocks.h"

#include <gtest/gtest.h>

#include <optional>

#include "console/console.h"
#include "platform/sim/sim_machine.h"

namespace kumo::console {
namespace {

class RegionDosMemoryTest : public ::testing::Test {
 protected:
  sim::SimMachine sim;
  Console con{sim.machine()};
};

TEST_F(RegionDosMemoryTest, AllocRoundsUpAndLeavesRoomForATerminator) {
  struct Case {
    std::uint32_t bytes;
    std::size_t paragraphs;
  };
  const Case cases[] = {
      {30360, 1898},                    // the copy buffer: 30368 bytes
      {0, 1},        {15, 1}, {16, 2},  // a multiple of 16 still gets its extra paragraph
      {17, 2},
  };
  for (const Case& c : cases) {
    const std::optional<std::uint16_t> segment = dos_alloc(con, c.bytes);
    ASSERT_TRUE(segment) << c.bytes;
    EXPECT_EQ(sim.memory.bytes(*segment).size(), c.paragraphs * 16) << c.bytes;
    EXPECT_TRUE(dos_free_segment(con, *segment));
  }
}

TEST_F(RegionDosMemoryTest, AllocRefusedGivesNoSegment) {
  sim.memory.set_limit(1897);
  EXPECT_EQ(dos_alloc(con, 30360), std::nullopt);
  EXPECT_EQ(dos_alloc(con, 0xFFFFFFFF), std::nullopt);  // more than DOS can be asked for
  EXPECT_EQ(sim.memory.live_blocks(), 0u);
}

TEST_F(RegionDosMemoryTest, AllocUpToFallsBackToTheLargestFreeBlock) {
  sim.memory.set_limit(100);
  const auto full = dos_alloc_up_to(con, 60);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->paragraphs, 60);
  const auto rest = dos_alloc_up_to(con, 60);
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->paragraphs, 40);
  EXPECT_EQ(sim.memory.bytes(rest->segment).size(), 40u * 16);
  EXPECT_FALSE(dos_alloc_up_to(con, 1));  // nothing free at all
}

TEST_F(RegionDosMemoryTest, FreeReportsWhetherTheBlockWasReleased) {
  const std::uint16_t segment = dos_alloc(con, 100).value_or(0);
  ASSERT_NE(segment, 0);
  EXPECT_TRUE(dos_free_segment(con, segment));
  EXPECT_FALSE(dos_free_segment(con, segment));
  EXPECT_FALSE(dos_free_segment(con, 0));
}

}  // namespace
}  // namespace kumo::console
