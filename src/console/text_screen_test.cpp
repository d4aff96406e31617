#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/sim/sim_machine.h"

namespace kumo::console {
namespace {

// Every store the primitives make, in order, passed on to the simulated screen.
struct Store {
  std::uint16_t segment;
  std::uint16_t offset;
  std::uint16_t word;
};

struct StoreLog final : platform::TextVram {
  explicit StoreLog(platform::TextVram& inner) : screen(inner) {}
  platform::TextVram& screen;
  std::vector<Store> stores;
  void store_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) override {
    stores.push_back({segment, offset, word});
    screen.store_word(segment, offset, word);
  }
  std::uint16_t load_word(std::uint16_t segment, std::uint16_t offset) const override {
    return screen.load_word(segment, offset);
  }
  std::uint8_t bios_byte(std::uint16_t segment, std::uint16_t offset) const override {
    return screen.bios_byte(segment, offset);
  }
  std::uint16_t crt_bios(std::uint16_t ax, std::uint16_t bx) override {
    return screen.crt_bios(ax, bx);
  }
  void cursor_display(bool on) override { screen.cursor_display(on); }
  void cursor_position(std::uint16_t offset) override { screen.cursor_position(offset); }
  void cursor_form(platform::CursorForm form) override { screen.cursor_form(form); }
  void console_out(std::uint8_t byte) override { screen.console_out(byte); }
};

platform::Machine with_screen(platform::Machine& m, platform::TextVram& screen) {
  return {screen,   m.keyboard,      m.buzzer, m.files, m.memory, m.environment,
          m.loader, m.function_keys, m.hooks,  m.clock, m.process};
}

class TextScreenTest : public ::testing::Test {
 protected:
  sim::SimMachine sim;
  StoreLog log{sim.machine().screen};
  platform::Machine machine = with_screen(sim.machine(), log);
  Console con{machine};

  // A screen of 'x' (78h) in attribute 41h, so that every write shows.
  void fill_pattern() {
    for (std::size_t i = 0; i < 80 * 25; ++i) {
      sim.planes[0][i] = 0x0078;
      sim.planes[1][i] = 0x0041;
    }
  }
  std::vector<std::uint16_t> cells(int column, int row, int count) const {
    std::vector<std::uint16_t> out;
    for (int i = 0; i < count; ++i) {
      const int index = (row - 1) * 80 + (column - 1) + i;
      out.push_back(sim.planes[0][static_cast<std::size_t>(index)]);
    }
    return out;
  }
};

TEST_F(TextScreenTest, CellOffsetIsLinearAndUnchecked) {
  EXPECT_EQ(cell_offset(1, 1), 0);
  EXPECT_EQ(cell_offset(80, 1), 158);
  EXPECT_EQ(cell_offset(1, 2), 160);
  EXPECT_EQ(cell_offset(80, 25), 3998);
  EXPECT_EQ(cell_offset(0, 1), 0xFFFE);  // 0 is the callers' business
}

TEST_F(TextScreenTest, ComposedAttributes) {
  struct Case {
    std::uint16_t colour, flags;
    std::uint8_t attribute;
  };
  const Case cases[] = {
      {7, 0, 0xE1}, {7, 4, 0xE5}, {4, 0, 0x81}, {4, 4, 0x85},
      {5, 0, 0xA1}, {0, 0, 0x01}, {8, 0, 0x01},  // the product wraps in 8 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compose_attribute(c.colour, c.flags), c.attribute) << c.colour << "," << c.flags;
  }
}

TEST_F(TextScreenTest, ByteClassBoundaries) {
  struct Case {
    std::uint8_t byte;
    bool lead, trail;
  };
  const Case cases[] = {
      {0x3F, false, false}, {0x40, false, true},  {0x7E, false, true},  {0x7F, false, false},
      {0x80, false, true},  {0x81, true, true},   {0x9F, true, true},   {0xA0, false, true},
      {0xDF, false, true},  {0xE0, true, true},   {0xEF, true, true},   {0xF0, false, true},
      {0xFC, false, true},  {0xFD, false, false}, {0xFF, false, false}, {0x00, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_lead_byte(c.byte), c.lead) << int{c.byte};
    EXPECT_EQ(is_trail_byte(c.byte), c.trail) << int{c.byte};
  }
}

TEST_F(TextScreenTest, BracketedFileNameHeadingFillsTwelveCellsAndKeepsAttributes) {
  fill_pattern();
  // "[ファイル名]"
  put_string(con, 2, 3, "[\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc]");
  const std::vector<std::uint16_t> expected = {0x0078, 0x005B, 0x5505, 0xD505, 0x2105,
                                               0xA105, 0x2405, 0xA405, 0x6B05, 0xEB05,
                                               0x3E2C, 0xBE2C, 0x005D, 0x0078};
  EXPECT_EQ(cells(1, 3, 14), expected);
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(sim::attr_cell(sim, column, 3), 0x41);
}

// What a short byte sequence puts into the cells from column 1 of row 1 on,
// starting on a screen of 'x'.
struct BytesCase {
  const char* name;
  std::string bytes;
  std::vector<std::uint16_t> cells;
};

TEST_F(TextScreenTest, ShiftJisBytesBecomeCells) {
  const BytesCase cases[] = {
      {"ascii", "Az", {0x0041, 0x007A, 0x0078}},
      {"half-width katakana", "\xb1\xa1\xdf", {0x00B1, 0x00A1, 0x00DF, 0x0078}},
      {"bytes that start nothing",
       "\x80\xa0\xf0\xfc\xfd\xff",
       {0x0080, 0x00A0, 0x00F0, 0x00FC, 0x00FD, 0x00FF, 0x0078}},
      // ア: JIS 2522
      {"full-width", "\x83\x41", {0x2205, 0xA205, 0x0078}},
      // ┌: JIS 2823, row 8 still takes two cells
      {"row 8", "\x84\xa1", {0x2308, 0xA308, 0x0078}},
      // JIS 2921, 297E, 2A21, 2B7E: rows 9 to 11 are drawn in one cell
      {"row 9 first", "\x85\x40", {0x2109, 0x0078}},
      {"row 9 last", "\x85\x9e", {0x7E09, 0x0078}},
      {"row 10", "\x85\x9f", {0x210A, 0x0078}},
      {"row 11", "\x86\x9e", {0x7E0B, 0x0078}},
      // JIS 2C21 and 2721 on either side of them: two cells again
      {"row 12", "\x86\x9f", {0x210C, 0xA10C, 0x0078}},
      {"row 7", "\x84\x40", {0x2107, 0xA107, 0x0078}},
      // second bytes at the ends of their ranges
      {"second byte 80h", "\x81\x80", {0x6001, 0xE001, 0x0078}},
      {"second byte FCh", "\x81\xfc", {0x7E02, 0xFE02, 0x0078}},
      // lead bytes of the upper range: 熙 (JIS 7426), and E0h, EFh
      {"upper lead", "\xea\xa4", {0x2654, 0xA654, 0x0078}},
      {"lead E0h", "\xe0\x40", {0x213F, 0xA13F, 0x0078}},
      {"lead EFh", "\xef\x40", {0x215D, 0xA15D, 0x0078}},
      // a broken pair leaves the lead's cell as it was
      {"lead then blank", "\x81 ", {0x0078, 0x0020, 0x0078}},
      {"lead then 7Fh", "\x81\x7f", {0x0078, 0x007F, 0x0078}},
      {"lead then FDh", "\x81\xfd", {0x0078, 0x00FD, 0x0078}},
      {"lead then 3Fh", "\x81?A", {0x0078, 0x003F, 0x0041, 0x0078}},
      // every lead byte is also a second byte: 81h 81h is a pair (JIS 2161)
      {"lead then lead", "\x81\x81\x40", {0x6101, 0xE101, 0x0040, 0x0078}},
      {"lead at the end", "A\x83", {0x0041, 0x0078}},
  };
  for (const BytesCase& c : cases) {
    fill_pattern();
    put_string(con, 1, 1, c.bytes);
    EXPECT_EQ(cells(1, 1, static_cast<int>(c.cells.size())), c.cells) << c.name;
  }
}

TEST_F(TextScreenTest, PutTextByteReturnsTheNextOffsetAndKeepsTheLeadBetweenCalls) {
  fill_pattern();
  EXPECT_EQ(put_text_byte(con, 10, 'A'), 12);
  EXPECT_EQ(put_text_byte(con, 12, 0x83), 12);
  EXPECT_TRUE(con.screen.lead_waiting);
  EXPECT_EQ(con.screen.pending_lead, 0x83);
  EXPECT_EQ(put_text_byte(con, 12, 0x74), 16);
  EXPECT_FALSE(con.screen.lead_waiting);
  EXPECT_EQ(put_text_byte(con, 16, 0x85), 16);
  EXPECT_EQ(put_text_byte(con, 16, 0x40), 18);
  EXPECT_EQ(put_text_byte(con, 18, 0x81), 18);
  EXPECT_EQ(put_text_byte(con, 18, 0x20), 22);
  const std::vector<std::uint16_t> expected = {0x0041, 0x5505, 0xD505, 0x2109,
                                               0x0078, 0x0020, 0x0078};
  EXPECT_EQ(cells(6, 1, 7), expected);
}

TEST_F(TextScreenTest, TrailingLeadStaysPendingUntilTheNextStringStartsClean) {
  fill_pattern();
  put_string(con, 1, 1, "A\x83");
  EXPECT_TRUE(con.screen.lead_waiting);
  put_string(con, 1, 2, "tB");
  const std::vector<std::uint16_t> expected = {0x0074, 0x0042, 0x0078};
  EXPECT_EQ(cells(1, 2, 3), expected);
}

TEST_F(TextScreenTest, LongStringGoesOnAtTheNextRow) {
  fill_pattern();
  put_string(con, 79, 1, "ABCD");
  EXPECT_EQ(cells(79, 1, 2), (std::vector<std::uint16_t>{0x0041, 0x0042}));
  EXPECT_EQ(cells(1, 2, 3), (std::vector<std::uint16_t>{0x0043, 0x0044, 0x0078}));
  // a full-width character at column 80 is split over the two rows
  put_string(con, 80, 3, "\x83\x74");
  EXPECT_EQ(cells(80, 3, 2), (std::vector<std::uint16_t>{0x5505, 0xD505}));
}

TEST_F(TextScreenTest, StringEndsAtItsFirstNul) {
  fill_pattern();
  put_string(con, 1, 1, std::string("AB\0CD", 5));
  EXPECT_EQ(cells(1, 1, 3), (std::vector<std::uint16_t>{0x0041, 0x0042, 0x0078}));
}

TEST_F(TextScreenTest, PutCharWritesTheCodeWithHighByteZero) {
  fill_pattern();
  put_char(con, 5, 2, 0x00);
  put_char(con, 6, 2, 0x83);  // no Shift_JIS handling
  EXPECT_EQ(cells(4, 2, 4), (std::vector<std::uint16_t>{0x0078, 0x0000, 0x0083, 0x0078}));
  EXPECT_EQ(sim::attr_cell(sim, 5, 2), 0x41);
}

// Whatever the coordinates, no store reaches past the last cell and none
// wraps in 16 bits back onto the screen.
TEST_F(TextScreenTest, WritesPastTheScreenAreDropped) {
  struct Case {
    std::uint16_t column, row;
  };
  const Case cases[] = {
      {1, 26},     // the row after the last
      {81, 25},    // the cell after the last
      {49, 410},   // (410 - 1) * 160 + 48 * 2 is 65536: 0 in 16 bits
      {32769, 1},  // 32768 * 2 likewise
      {65535, 65535},
  };
  for (const Case& c : cases) {
    fill_pattern();
    const auto before = sim.planes;
    log.stores.clear();
    put_string(con, c.column, c.row, "X\x83\x74");
    put_char(con, c.column, c.row, 'X');
    clear_box(con, c.column, c.row, c.column, c.row);
    fill_attribute(con, c.column, c.row, c.column, c.row, 2, 4);
    put_text(con, c.column, c.row, "XYZ", 2, 4);
    EXPECT_TRUE(log.stores.empty()) << c.column << "," << c.row;
    EXPECT_EQ(sim.planes, before) << c.column << "," << c.row;
  }
}

TEST_F(TextScreenTest, StringOverTheLastCellKeepsWhatFits) {
  fill_pattern();
  const auto before = sim.planes;
  put_string(con, 80, 25, "AB");
  put_string(con, 79, 25, "Q\x83\x74");  // left half on the screen, right half past it
  EXPECT_EQ(cells(79, 25, 2), (std::vector<std::uint16_t>{0x0051, 0x5505}));
  for (const Store& s : log.stores) EXPECT_LT(s.offset, 4000);
  EXPECT_TRUE(std::equal(before[0].begin() + 2000, before[0].end(), sim.planes[0].begin() + 2000));
}

TEST_F(TextScreenTest, ColumnZeroStartsOneCellEarlier) {
  fill_pattern();
  put_string(con, 0, 2, "AB");  // A falls on the last cell of row 1
  EXPECT_EQ(cells(80, 1, 3), (std::vector<std::uint16_t>{0x0041, 0x0042, 0x0078}));
  put_string(con, 0, 1, "CD");  // C falls before the screen
  EXPECT_EQ(cells(1, 1, 2), (std::vector<std::uint16_t>{0x0044, 0x0078}));
}

TEST_F(TextScreenTest, RowZeroLiesBeforeTheScreen) {
  fill_pattern();
  const auto before = sim.planes;
  put_string(con, 1, 0, "X\x83\x74");
  put_char(con, 80, 0, 'X');
  put_text(con, 1, 0, "XYZ", 2, 4);
  EXPECT_EQ(sim.planes, before);
}

TEST_F(TextScreenTest, ShorterScreenDropsItsMissingRows) {
  con.screen.cell_limit = 80 * 20;
  fill_pattern();
  put_string(con, 80, 20, "AB");
  clear_box(con, 1, 19, 80, 22);
  for (const Store& s : log.stores) EXPECT_LT(s.offset, 3200);
  EXPECT_EQ(sim::char_cell(sim, 1, 21), 0x0078);
  EXPECT_EQ(sim::attr_cell(sim, 1, 21), 0x41);
  EXPECT_EQ(sim::char_cell(sim, 80, 20), 0x0020);
}

// The rectangle each call covers, after normalisation.
struct BoxCase {
  std::uint16_t left, top, right, bottom;
  int l, t, r, b;
};

constexpr BoxCase kBoxes[] = {
    {16, 5, 79, 10, 16, 5, 79, 10}, {79, 10, 16, 5, 16, 5, 79, 10},  // both pairs swapped
    {79, 5, 16, 10, 16, 5, 79, 10}, {0, 0, 0, 0, 1, 1, 1, 1},        // the top-left cell only
    {0, 3, 2, 0, 1, 1, 2, 3},  // swapped first, then 0 taken as 1
    {3, 4, 3, 4, 3, 4, 3, 4},
};

bool inside(const BoxCase& c, int column, int row) {
  return column >= c.l && column <= c.r && row >= c.t && row <= c.b;
}

TEST_F(TextScreenTest, ClearBoxBlanksExactlyTheNormalisedRectangle) {
  for (const BoxCase& c : kBoxes) {
    fill_pattern();
    clear_box(con, c.left, c.top, c.right, c.bottom);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const bool in = inside(c, column, row);
        ASSERT_EQ(sim::char_cell(sim, column, row), in ? 0x0020 : 0x0078)
            << c.left << "," << c.top << "," << c.right << "," << c.bottom << " at " << column
            << "," << row;
        ASSERT_EQ(sim::attr_cell(sim, column, row), in ? 0xE1 : 0x41);
      }
    }
  }
}

TEST_F(TextScreenTest, FillAttributeColoursExactlyTheNormalisedRectangle) {
  for (const BoxCase& c : kBoxes) {
    fill_pattern();
    fill_attribute(con, c.left, c.top, c.right, c.bottom, 6, 4);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(sim::attr_cell(sim, column, row), inside(c, column, row) ? 0xC5 : 0x41)
            << c.left << "," << c.top << "," << c.right << "," << c.bottom << " at " << column
            << "," << row;
        ASSERT_EQ(sim::char_cell(sim, column, row), 0x0078);
      }
    }
  }
}

TEST_F(TextScreenTest, ClearBoxWritesAllCharactersBeforeAnyAttribute) {
  clear_box(con, 3, 2, 5, 4);
  ASSERT_EQ(log.stores.size(), 18u);
  const std::array<std::uint16_t, 3> row_starts = {160 + 4, 320 + 4, 480 + 4};
  for (std::size_t i = 0; i < 18; ++i) {
    const Store& s = log.stores[i];
    const bool chars = i < 9;
    EXPECT_EQ(s.segment, chars ? platform::kCharPlaneNormal : platform::kAttrPlaneNormal) << i;
    EXPECT_EQ(s.word, chars ? 0x0020 : 0x00E1) << i;
    EXPECT_EQ(s.offset, row_starts[i % 9 / 3] + i % 3 * 2) << i;
  }
}

TEST_F(TextScreenTest, FillAttributeAcrossARow) {
  fill_pattern();
  fill_attribute(con, 1, 1, 80, 1, 4, 4);
  EXPECT_EQ(sim::attr_row(sim, 1), std::vector<std::uint8_t>(80, 0x85));
  EXPECT_EQ(sim::attr_row(sim, 2), std::vector<std::uint8_t>(80, 0x41));
  fill_attribute(con, 1, 2, 80, 2, 8, 0);
  EXPECT_EQ(sim::attr_row(sim, 2), std::vector<std::uint8_t>(80, 0x01));
  for (const Store& s : log.stores) EXPECT_EQ(s.word >> 8, 0);
}

TEST_F(TextScreenTest, PutTextColoursTheCellsOfItsBytesOnly) {
  fill_pattern();
  // "[ファイル名]": 12 bytes, 12 cells
  put_text(con, 2, 3, "[\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc]", 5, 4);
  EXPECT_EQ(sim::attr_hex(sim, 3, 1, 14), "41 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 41");
  EXPECT_EQ(sim::char_cell(sim, 13, 3), 0x005D);

  put_text(con, 5, 4, "", 5, 4);  // an empty text colours nothing
  EXPECT_EQ(sim::attr_row(sim, 4), std::vector<std::uint8_t>(80, 0x41));

  put_text(con, 5, 5, std::string("AB\0CD", 5), 7, 4);
  EXPECT_EQ(sim::attr_hex(sim, 5, 4, 8), "41 E5 E5 41 41");

  put_text(con, 79, 6, "ABCD", 4, 0);  // wraps like its text
  EXPECT_EQ(sim::attr_hex(sim, 6, 78, 80), "41 81 81");
  EXPECT_EQ(sim::attr_hex(sim, 7, 1, 3), "81 81 41");
}

TEST_F(TextScreenTest, CursorDisplay) {
  set_cursor_visible(con, true);
  EXPECT_TRUE(sim.cursor_visible);
  set_cursor_visible(con, false);
  EXPECT_FALSE(sim.cursor_visible);
  set_cursor_visible(con, true);
  EXPECT_TRUE(sim.cursor_visible);
}

TEST(TextScreenPlanes, NormalResolutionKeepsTheLowPlanes) {
  sim::SimMachine sim;
  Console con(sim.machine());
  con.screen.char_segment = 0;
  con.screen.high_resolution = true;
  select_text_planes(con);
  EXPECT_FALSE(con.screen.high_resolution);
  EXPECT_EQ(con.screen.char_segment, platform::kCharPlaneNormal);
  EXPECT_EQ(con.screen.attr_segment, platform::kAttrPlaneNormal);
}

TEST(TextScreenPlanes, HighResolutionDrawsIntoTheHighPlanes) {
  sim::SimMachine sim(sim::SimScreenConfig{.high_resolution = true});
  Console con(sim.machine());
  select_text_planes(con);
  EXPECT_EQ(con.screen.high_resolution, 1);
  EXPECT_EQ(con.screen.char_segment, platform::kCharPlaneHigh);
  EXPECT_EQ(con.screen.attr_segment, platform::kAttrPlaneHigh);
  put_text(con, 1, 1, "K", 2, 0);
  EXPECT_EQ(sim::char_cell(sim, 1, 1), 0x004B);
  EXPECT_EQ(sim::attr_cell(sim, 1, 1), 0x41);
  EXPECT_EQ(sim.planes[0][0], 0x0020);  // the low planes are left alone
  EXPECT_EQ(sim.planes[1][0], 0x00E1);
}

}  // namespace
}  // namespace kumo::console
