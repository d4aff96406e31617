#include "console/console_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/region.h"
#include "console/text_screen.h"
#include "platform/sim/sim_machine.h"

namespace kumo::console {
namespace {

class ConsoleKitTest : public ::testing::Test {
 protected:
  sim::SimMachine sim;
  Console con{sim.machine()};

  // A screen of 'x' (78h) in attribute 41h, so that every write shows.
  void fill_pattern() {
    for (std::size_t i = 0; i < 80 * 25; ++i) {
      sim.planes[0][i] = 0x0078;
      sim.planes[1][i] = 0x0041;
    }
  }
  // Row of characters, columns first..last (1-based), as hex words.
  std::string char_hex(int row, int first, int last) const {
    std::string out;
    for (int column = first; column <= last; ++column) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%04X", sim::char_cell(sim, column, row));
      if (!out.empty()) out.push_back(' ');
      out += buf;
    }
    return out;
  }
};

TEST_F(ConsoleKitTest, ConsoleSequences) {
  clear_screen(con);
  EXPECT_EQ(sim.console_output, "\x1b[2J");
  EXPECT_EQ(sim.screen_clears, 1u);
  hide_key_line(con);
  EXPECT_EQ(sim.console_output, "\x1b[2J\x1b[>1h");
  EXPECT_FALSE(sim.key_line_visible);
  show_key_line(con);
  EXPECT_EQ(sim.console_output, "\x1b[2J\x1b[>1h\x1b[>1l");
  EXPECT_TRUE(sim.key_line_visible);
}

TEST_F(ConsoleKitTest, BoxSegmentFollowsTheResolution) {
  con.box_segment = 0;
  select_box_segment(con);
  EXPECT_EQ(con.box_segment, platform::kCharPlaneNormal);

  sim::SimMachine high(sim::SimScreenConfig{.high_resolution = true});
  Console hcon(high.machine());
  select_box_segment(hcon);
  EXPECT_EQ(hcon.box_segment, platform::kCharPlaneHigh);
  draw_box(hcon, 1, 1, 3, 3, 0x81, 0xA1, 0);
  EXPECT_EQ(sim::char_cell(high, 1, 1), 0x0098);
  EXPECT_EQ(sim::attr_cell(high, 1, 2), 0x91);
  EXPECT_EQ(high.planes[0][0], 0x0020);  // the low planes are left alone
}

// The argument prompt's box, columns 16-79 from row 14.
TEST_F(ConsoleKitTest, PopupFrameAndInterior) {
  struct Case {
    std::uint8_t style;
    std::uint16_t upper_left, upper_right, lower_left, lower_right;
  };
  const Case cases[] = {
      {0, 0x98, 0x99, 0x9A, 0x9B},
      {1, 0x9C, 0x9D, 0x9E, 0x9F},
      {2, 0x98, 0x99, 0x9A, 0x9B},  // only bit 0 counts
      {3, 0x9C, 0x9D, 0x9E, 0x9F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.style});
    fill_pattern();
    draw_box(con, 16, 14, 79, 18, 0x81, 0xA1, c.style);
    for (const int row : {14, 18}) {
      EXPECT_EQ(sim::char_cell(sim, 16, row), row == 14 ? c.upper_left : c.lower_left);
      EXPECT_EQ(sim::char_cell(sim, 79, row), row == 14 ? c.upper_right : c.lower_right);
      for (int column = 17; column <= 78; ++column) {
        EXPECT_EQ(sim::char_cell(sim, column, row), 0x0095) << column;
      }
      EXPECT_EQ(
          sim::attr_hex(sim, row, 15, 80), "41 " + [] {
            std::string s;
            for (int i = 0; i < 64; ++i) s += i ? " 81" : "81";
            return s;
          }() + " 41");
    }
    for (int row = 15; row <= 17; ++row) {
      for (int column = 16; column <= 79; ++column) {
        EXPECT_EQ(sim::char_cell(sim, column, row), 0x0020) << column << "," << row;
      }
      EXPECT_EQ(sim::attr_cell(sim, 15, row), 0x41);
      EXPECT_EQ(sim::attr_cell(sim, 16, row), 0x91);  // side line
      EXPECT_EQ(sim::attr_cell(sim, 17, row), 0xA1);
      EXPECT_EQ(sim::attr_cell(sim, 78, row), 0xA1);
      EXPECT_EQ(sim::attr_cell(sim, 79, row), 0x91);
      EXPECT_EQ(sim::attr_cell(sim, 80, row), 0x41);
      EXPECT_EQ(sim::char_cell(sim, 15, row), 0x0078);
      EXPECT_EQ(sim::char_cell(sim, 80, row), 0x0078);
    }
    // rows above and below untouched
    EXPECT_EQ(sim::attr_row(sim, 13), std::vector<std::uint8_t>(80, 0x41));
    EXPECT_EQ(sim::attr_row(sim, 19), std::vector<std::uint8_t>(80, 0x41));
    EXPECT_EQ(sim::char_cell(sim, 50, 13), 0x0078);
    EXPECT_EQ(sim::char_cell(sim, 50, 19), 0x0078);
  }
}

TEST_F(ConsoleKitTest, SideLineBitIsClearedOnTheRulesAndSetOnTheSides) {
  fill_pattern();
  draw_box(con, 1, 1, 4, 3, 0x35, 0xE1, 0);  // a frame given with bit 4 already set
  EXPECT_EQ(sim::attr_hex(sim, 1, 1, 5), "25 25 25 25 41");
  EXPECT_EQ(sim::attr_hex(sim, 2, 1, 5), "35 E1 E1 35 41");
  EXPECT_EQ(sim::attr_hex(sim, 3, 1, 5), "25 25 25 25 41");
  draw_box(con, 1, 1, 4, 3, 0x25, 0xE1, 0);  // the help box's frame
  EXPECT_EQ(sim::attr_hex(sim, 1, 1, 5), "25 25 25 25 41");
  EXPECT_EQ(sim::attr_hex(sim, 2, 1, 5), "35 E1 E1 35 41");
}

// A full-width character that the box edge cuts in two loses its outside
// half too; whole characters and one-cell codes beside the box stay.
TEST_F(ConsoleKitTest, CharacterCutByAnEdgeLosesItsOutsideHalf) {
  struct Case {
    const char* name;
    std::uint16_t column;  // where the text goes on every row of the box
    std::string text;
    std::string row_after;  // characters of columns 13-18, then 78-80
  };
  // The box covers columns 16-78, rows 5-9.
  const Case cases[] = {
      // フ at 15-16: its left half outside the left edge
      {"cut at the left", 15, "\x83\x74", "0078 0078 0020 @ 0078 0078"},
      // フ at 14-15: wholly outside
      {"whole at the left", 14, "\x83\x74", "0078 5505 D505 @ 0078 0078"},
      // JIS 2921 and an ASCII byte just left of the edge are one cell each
      {"row 9 at the left", 15, "\x85\x40", "0078 0078 2109 @ 0078 0078"},
      {"ascii at the left", 15, "Q", "0078 0078 0051 @ 0078 0078"},
      // フ at 78-79: its right half outside the right edge
      {"cut at the right", 78, "\x83\x74", "0078 0078 0078 @ 0020 0078"},
      // フ at 79-80: wholly outside
      {"whole at the right", 79, "\x83\x74", "0078 0078 0078 @ 5505 D505"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int row = 5; row <= 9; ++row) {
      fill_pattern();
      put_string(con, c.column, static_cast<std::uint16_t>(row), c.text);
      draw_box(con, 16, 5, 78, 9, 0x81, 0xA1, 0);
      const std::string seen = char_hex(row, 13, 15) + " @ " + char_hex(row, 79, 80);
      EXPECT_EQ(seen, c.row_after) << "row " << row;
      EXPECT_EQ(sim::attr_cell(sim, 15, row), 0x41);  // only the character is blanked
      EXPECT_EQ(sim::attr_cell(sim, 79, row), 0x41);
    }
  }
}

TEST_F(ConsoleKitTest, BoxPastTheScreenIsDropped) {
  fill_pattern();
  const auto before = sim.planes;
  draw_box(con, 1, 24, 80, 27, 0x81, 0xA1, 0);
  EXPECT_EQ(sim::char_cell(sim, 1, 24), 0x0098);
  EXPECT_EQ(sim::attr_cell(sim, 80, 25), 0x91);
  EXPECT_TRUE(std::equal(before[0].begin() + 2000, before[0].end(), sim.planes[0].begin() + 2000));
  EXPECT_TRUE(std::equal(before[1].begin() + 2000, before[1].end(), sim.planes[1].begin() + 2000));

  // row 410, column 49 is byte 65536: 0 in 16 bits
  const auto drawn = sim.planes;
  draw_box(con, 49, 410, 53, 413, 0x81, 0xA1, 0);
  draw_box(con, 65531, 65531, 65535, 65535, 0x81, 0xA1, 1);
  EXPECT_EQ(sim.planes, drawn);
}

TEST_F(ConsoleKitTest, BoxSavedAndRestoredLeavesNoTrace) {
  fill_pattern();
  const auto before = sim.planes;
  save_region(con, 16, 14, 79, 16);
  draw_box(con, 16, 14, 79, 16, 0x81, 0xA1, 0);
  EXPECT_NE(sim.planes, before);
  restore_region(con);
  EXPECT_EQ(sim.planes, before);
}

}  // namespace
}  // namespace kumo::console
