#include "platform/cell_glyph.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace kumo::platform {

void PrintTo(const Glyph& glyph, std::ostream* os) {
  *os << '"' << glyph.utf8 << "\" cells " << int{glyph.cells} << " columns " << int{glyph.columns};
}

namespace {

struct Case {
  std::uint16_t cell_code;
  const char* utf8;
  std::uint8_t cells;
  std::uint8_t columns;
};

class CellGlyphTest : public ::testing::Test {
 protected:
  void expect_all(const std::vector<Case>& cases) const {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "cell code " << std::hex << c.cell_code);
      EXPECT_EQ(decoder_.decode(c.cell_code), (Glyph{c.utf8, c.cells, c.columns}));
    }
  }

  CellDecoder decoder_;
};

TEST_F(CellGlyphTest, SingleByteCodes) {
  expect_all({
      {0x0000, " ", 1, 1},  // the list screen's blank
      {0x001F, " ", 1, 1},  {0x007F, " ", 1, 1},  {0x0020, " ", 1, 1}, {0x0041, "A", 1, 1},
      {0x005C, "\\", 1, 1}, {0x007E, "~", 1, 1},  {0x0080, "▁", 1, 1}, {0x0087, "█", 1, 1},
      {0x0088, "▏", 1, 1},  {0x008E, "▉", 1, 1},  {0x008F, "┼", 1, 1}, {0x0093, "├", 1, 1},
      {0x0094, "▔", 1, 1},  {0x0095, "─", 1, 1},  {0x0096, "│", 1, 1}, {0x0097, "▕", 1, 1},
      {0x0098, "┌", 1, 1},  {0x009B, "┘", 1, 1},  {0x009C, "╭", 1, 1}, {0x009F, "╯", 1, 1},
      {0x00A0, " ", 1, 1},  {0x00A1, "｡", 1, 1},  {0x00CC, "ﾌ", 1, 1}, {0x00DF, "ﾟ", 1, 1},
      {0x00E0, "═", 1, 1},  {0x00E3, "╡", 1, 1},  {0x00E4, "◢", 1, 1}, {0x00E7, "◤", 1, 1},
      {0x00E8, "♠", 1, 1},  {0x00EB, "♣", 1, 1},  {0x00EC, "●", 1, 1}, {0x00F0, "╳", 1, 1},
      {0x00F1, "円", 1, 2}, {0x00F7, "秒", 1, 2}, {0x00F8, " ", 1, 1}, {0x00FB, " ", 1, 1},
      {0x00FC, "\\", 1, 1}, {0x00FD, " ", 1, 1},  {0x00FF, " ", 1, 1},
  });
}

TEST_F(CellGlyphTest, FullWidthCodes) {
  expect_all({
      {0x5505, "フ", 2, 2},  // Shift_JIS 83h 74h, JIS 2555h
      {0xD505, "", 0, 0},    // its right half
      {0x2101, "　", 2, 2},  // JIS 2121h
      {0x4114, "漢", 2, 2},  // JIS 3441h
      {0x3E2C, "名", 2, 2},  // JIS 4C3Eh
      {0x210D, "①", 2, 1},   // NEC row 13; terminals draw it narrow
      {0x2108, "─", 2, 1},   // row 8 box drawing, narrow as well
      {0x2107, "А", 2, 1},   // Cyrillic
      // NEC-selected IBM rows, which only code page 932 knows: odd and even
      // rows, second bytes on both sides of 7Fh.
      {0x2159, "纊", 2, 2},      // JIS 7921h, Shift_JIS ED40h
      {0x6059, "\uFA10", 2, 2},  // 塚, compatibility form: JIS 7960h, Shift_JIS ED80h
      {0x215A, "忞", 2, 2},      // JIS 7A21h, Shift_JIS ED9Fh
      // Nothing sensible to show: reserved and user-defined rows, rows and
      // cells outside JIS, a high byte that is no JIS byte.
      {0x2155, "？", 2, 2},  // row 85
      {0x215F, "？", 2, 2},  // row 95
      {0x2100, "？", 2, 2},  // row 0
      {0x7F05, "？", 2, 2},  // cell 7Fh
      {0x0105, "？", 2, 2},
  });
}

TEST_F(CellGlyphTest, HalfWidthJisRows) {
  expect_all({
      {0x2109, "!", 1, 1},  {0x4109, "A", 1, 1},  {0x5C09, "¥", 1, 1},  {0x7E09, "‾", 1, 1},
      {0x210A, "｡", 1, 1},  {0x2C0A, "ｬ", 1, 1},  {0x5F0A, "ﾟ", 1, 1},  {0x600A, "ヰ", 1, 2},
      {0x650A, "ヴ", 1, 2}, {0x7E0A, "ポ", 1, 2},  // no half-width form
      {0x210B, " ", 1, 1},  {0x220B, "〝", 1, 2}, {0x230B, "〟", 1, 2}, {0x240B, "─", 1, 1},
      {0x6F0B, "╋", 1, 1},  {0x700B, "´", 1, 1},  {0x7A0B, "｢", 1, 1},  {0x7C0B, "【", 1, 2},
      {0x7E0B, "―", 1, 1},  {0x200A, "?", 1, 1},  // cell 20h is no JIS cell
  });
}

// Each row of kanji is assigned in full: a wrong index or a converter that
// fails would show up as "？" or as a glyph that is not a wide ideograph.
TEST_F(CellGlyphTest, KanjiRowsConvertInFull) {
  for (unsigned row = 16; row <= 91; ++row) {
    if (row == 47 || (row >= 84 && row <= 88))
      continue;  // rows assigned only in part or not at all
    for (unsigned cell = 0x21; cell <= 0x7E; ++cell) {
      const auto code = static_cast<std::uint16_t>(cell << 8 | row);
      const Glyph left = decoder_.decode(code);
      SCOPED_TRACE(::testing::Message() << "row " << row << " cell " << std::hex << cell);
      EXPECT_NE(left.utf8, "？");
      EXPECT_EQ(left.utf8.size(), 3u);  // a BMP ideograph
      EXPECT_EQ(left.cells, 2);
      EXPECT_EQ(left.columns, 2);
      EXPECT_EQ(decoder_.decode(static_cast<std::uint16_t>(code | 0x8000)).cells, 0);
    }
  }
}

TEST_F(CellGlyphTest, RowAsPutStringWritesIt) {
  // "[ファイル名]": the brackets, then Shift_JIS 83 74 83 40 83 43 83 8B 96 BC
  // as JIS 2555h 2521h 2524h 256Bh 4C3Eh, each a left and a right half.
  const std::vector<std::uint16_t> cells{0x005B, 0x5505, 0xD505, 0x2105, 0xA105, 0x2405,
                                         0xA405, 0x6B05, 0xEB05, 0x3E2C, 0xBE2C, 0x005D};
  EXPECT_EQ(decode_row(decoder_, cells), "[ファイル名]");
}

TEST_F(CellGlyphTest, RowSkipsOnlyRightHalves) {
  struct RowCase {
    std::vector<std::uint16_t> cells;
    const char* text;
  };
  const std::vector<RowCase> cases{
      {{}, ""},
      // A right half whose left half was overwritten.
      {{0x0041, 0xD505, 0x0042}, "AB"},
      // A left half at the end of the row.
      {{0x0041, 0x5505}, "Aフ"},
      // Single cells whatever their terminal width, and code 0 as a blank.
      {{0x00B6, 0x00C5, 0x0000, 0x4109, 0x00F1, 0x600A, 0x7C0B}, "ｶﾅ A円ヰ【"},
  };
  for (const RowCase& c : cases) {
    EXPECT_EQ(decode_row(decoder_, c.cells), c.text);
  }
}

}  // namespace
}  // namespace kumo::platform
