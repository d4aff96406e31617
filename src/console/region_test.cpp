#include "console/region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "console/console_kit.h"
#include "console/text_screen.h"
#include "platform/sim/sim_machine.h"

namespace kumo::console {
namespace {

class RegionTest : public ::testing::Test {
 protected:
  sim::SimMachine sim;
  Console con{sim.machine()};

  // Every cell of the screen different, characters and attributes both, so
  // that a cell put back in the wrong place shows.
  void fill_pattern(int plane_base = 0) {
    for (std::size_t i = 0; i < 80 * 25; ++i) {
      sim.planes[plane_base][i] = static_cast<std::uint16_t>(0x8000 | i);
      sim.planes[plane_base + 1][i] = static_cast<std::uint16_t>(i * 7 & 0xFF);
    }
  }
  // What a pop-up does to the whole screen: every cell changes.
  void draw_over_everything() {
    clear_box(con, 1, 1, 80, 25);
    fill_attribute(con, 1, 1, 80, 25, 5, 0);
  }
  // Cells inside [l..r] x [t..b] hold the pattern, all others the pop-up.
  void expect_restored(int l, int t, int r, int b, int plane_base = 0) {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const auto i = static_cast<std::size_t>((row - 1) * 80 + column - 1);
        const bool in = column >= l && column <= r && row >= t && row <= b;
        ASSERT_EQ(sim.planes[plane_base][i], in ? (0x8000 | i) : 0x0020)
            << "character at " << column << "," << row;
        ASSERT_EQ(sim.planes[plane_base + 1][i], in ? (i * 7 & 0xFF) : 0x00A1)
            << "attribute at " << column << "," << row;
      }
    }
  }
};

TEST_F(RegionTest, RoundTripBringsBackCharactersAndAttributes) {
  fill_pattern();
  save_region(con, 16, 14, 79, 16);
  EXPECT_EQ(sim.memory.live_blocks(), 1u);
  draw_over_everything();
  restore_region(con);
  expect_restored(16, 14, 79, 16);
  EXPECT_EQ(sim.memory.live_blocks(), 0u);
  EXPECT_EQ(con.region.block, 0);
}

TEST_F(RegionTest, BlockHoldsCharacterWordsRowByRowThenAttributeWords) {
  fill_pattern();
  save_region(con, 3, 2, 4, 3);
  const auto bytes = sim.memory.bytes(con.region.block);
  ASSERT_GE(bytes.size(), 16u);
  auto word = [&](std::size_t i) {
    return static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  };
  // cells 82, 83 of row 2 and 162, 163 of row 3
  const std::vector<std::uint16_t> expected = {0x8052, 0x8053, 0x80A2, 0x80A3,
                                               0x003E, 0x0045, 0x006E, 0x0075};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(word(i), expected[i]) << i;
}

// The rectangle a save covers, whatever order the corners come in.
TEST_F(RegionTest, CornersInAnyOrderAndZeroAsOne) {
  struct Case {
    std::uint16_t left, top, right, bottom;
    int l, t, r, b;
  };
  const Case cases[] = {
      {16, 14, 79, 16, 16, 14, 79, 16}, {79, 16, 16, 14, 16, 14, 79, 16},
      {79, 14, 16, 16, 16, 14, 79, 16}, {16, 16, 79, 14, 16, 14, 79, 16},
      {0, 0, 3, 2, 1, 1, 3, 2},         {0, 0, 0, 0, 1, 1, 1, 1},
      {2, 0, 0, 2, 1, 1, 2, 2},  // swapped first, then 0 taken as 1
      {1, 1, 80, 25, 1, 1, 80, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
    fill_pattern();
    save_region(con, c.left, c.top, c.right, c.bottom);
    draw_over_everything();
    restore_region(con);
    expect_restored(c.l, c.t, c.r, c.b);
  }
}

// width * height / 2 paragraphs, at least one: the save takes that much and
// no more; with one paragraph less free it saves nothing.
TEST_F(RegionTest, BlockSizeIsHalfAParagraphACell) {
  struct Case {
    std::uint16_t left, top, right, bottom;
    std::uint16_t paragraphs;
  };
  const Case cases[] = {
      {16, 14, 79, 16, 96},  // the argument prompt: 64 x 3
      {1, 1, 80, 25, 1000},  // the message box
      {16, 14, 30, 16, 22},  // 45 cells, rounded down
      {5, 5, 5, 5, 1},       // a single cell still takes a paragraph
      {5, 5, 5, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
    sim.memory.set_limit(static_cast<std::uint16_t>(c.paragraphs + 5));
    save_region(con, c.left, c.top, c.right, c.bottom);
    ASSERT_NE(con.region.block, 0);
    EXPECT_EQ(sim.memory.in_use(), c.paragraphs);
    restore_region(con);

    sim.memory.set_limit(static_cast<std::uint16_t>(c.paragraphs - 1));
    save_region(con, c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(con.region.block, 0);
    EXPECT_EQ(sim.memory.live_blocks(), 0u);  // the smaller block went back
  }
}

TEST_F(RegionTest, ShortMemoryLeavesThePopupOnScreen) {
  fill_pattern();
  sim.memory.set_limit(10);
  save_region(con, 16, 14, 79, 16);
  EXPECT_EQ(con.region.block, 0);
  EXPECT_EQ(sim.memory.live_blocks(), 0u);
  draw_box(con, 16, 14, 79, 16, 0x81, 0xA1, 0);
  restore_region(con);
  EXPECT_EQ(sim::char_cell(sim, 16, 14), 0x0098);
  EXPECT_EQ(sim::char_cell(sim, 79, 16), 0x009B);
  EXPECT_EQ(sim::attr_cell(sim, 40, 15), 0xA1);
  EXPECT_EQ(sim.memory.live_blocks(), 0u);
}

TEST_F(RegionTest, NoMemoryAtAllSavesNothing) {
  sim.memory.set_limit(0);
  save_region(con, 1, 1, 2, 2);
  EXPECT_EQ(con.region.block, 0);
}

TEST_F(RegionTest, NestedSaveIsIgnoredAndOneRestoreEndsTheOuterRegion) {
  fill_pattern();
  save_region(con, 16, 14, 79, 16);  // the errorlevel report, say
  save_region(con, 1, 1, 80, 25);    // the message box shown from it
  EXPECT_EQ(sim.memory.live_blocks(), 1u);
  draw_over_everything();
  restore_region(con);
  expect_restored(16, 14, 79, 16);
  EXPECT_EQ(sim.memory.live_blocks(), 0u);

  draw_over_everything();
  restore_region(con);  // the outer pop-up's restore finds nothing
  expect_restored(0, 0, -1, -1);
}

TEST_F(RegionTest, RestoreWithoutSaveDoesNothing) {
  fill_pattern();
  const auto before = sim.planes;
  restore_region(con);
  EXPECT_EQ(sim.planes, before);
  EXPECT_EQ(sim.memory.live_blocks(), 0u);
}

TEST_F(RegionTest, EachSaveAfterARestoreTakesANewBlock) {
  fill_pattern();
  save_region(con, 1, 1, 10, 2);
  restore_region(con);
  EXPECT_EQ(sim.memory.live_blocks(), 0u);
  save_region(con, 5, 5, 6, 6);
  EXPECT_NE(con.region.block, 0);
  EXPECT_EQ(sim.memory.live_blocks(), 1u);
  draw_over_everything();
  restore_region(con);
  expect_restored(5, 5, 6, 6);
}

TEST_F(RegionTest, RegionOverTheLastRowBringsBackOnlyScreenCells) {
  fill_pattern();
  const auto before = sim.planes;
  save_region(con, 1, 24, 80, 27);
  draw_over_everything();
  restore_region(con);
  expect_restored(1, 24, 80, 25);
  // the plane memory past the screen stays as it was
  EXPECT_TRUE(std::equal(before[0].begin() + 2000, before[0].end(), sim.planes[0].begin() + 2000));
  EXPECT_TRUE(std::equal(before[1].begin() + 2000, before[1].end(), sim.planes[1].begin() + 2000));
}

TEST_F(RegionTest, RegionFarPastTheScreenNeverWrapsOntoIt) {
  fill_pattern();
  // row 410, column 49 is byte 65536: 0 in 16 bits
  save_region(con, 49, 410, 80, 411);
  draw_over_everything();
  const auto drawn = sim.planes;
  restore_region(con);
  EXPECT_EQ(sim.planes, drawn);
  EXPECT_EQ(sim.memory.live_blocks(), 0u);
}

TEST_F(RegionTest, HighResolutionSavesTheHighPlanes) {
  sim::SimMachine high(sim::SimScreenConfig{.high_resolution = true});
  Console hcon(high.machine());
  select_text_planes(hcon);
  for (std::size_t i = 0; i < 80 * 25; ++i) {
    high.planes[2][i] = static_cast<std::uint16_t>(i);
    high.planes[3][i] = 0x0041;
  }
  save_region(hcon, 2, 2, 3, 2);
  clear_box(hcon, 1, 1, 80, 25);
  restore_region(hcon);
  EXPECT_EQ(sim::char_cell(high, 2, 2), 81);
  EXPECT_EQ(sim::char_cell(high, 3, 2), 82);
  EXPECT_EQ(sim::attr_cell(high, 3, 2), 0x41);
  EXPECT_EQ(sim::char_cell(high, 4, 2), 0x0020);
}

}  // namespace
}  // namespace kumo::console
