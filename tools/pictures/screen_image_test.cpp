#include "screen_image.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "unifont.h"

namespace kumo::pictures {
namespace {

// Read once: the font is large and never changes during a run.
const FontLoad& debian_unifont() {
  static const FontLoad load = load_unifont(kDebianUnifontDir);
  return load;
}

TEST(PictureFont, ParsesBothGlyphSizes) {
  const auto narrow = parse_hex_line("0041:0000000018242442427E424242420000");
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->code_point, U'A');
  EXPECT_EQ(narrow->bits.width, 8);
  EXPECT_EQ(narrow->bits.rows[4], 0x18);
  EXPECT_TRUE(narrow->bits.pixel(3, 4));
  EXPECT_FALSE(narrow->bits.pixel(2, 4));

  const auto wide =
      parse_hex_line("5E74:040004000FFE1040204040400FFC0840084008407FFF00400040004000400000\r");
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->bits.width, 16);
  EXPECT_EQ(wide->bits.rows[2], 0x0FFE);
  EXPECT_TRUE(wide->bits.pixel(4, 2));
  EXPECT_FALSE(wide->bits.pixel(3, 2));

  for (const char* bad : {"", "0041", "0041:00", "zz41:0000000018242442427E424242420000",
                          "0041:0000000018242442427E42424242000G"}) {
    EXPECT_FALSE(parse_hex_line(bad)) << bad;
  }
}

// One cell (or a full-width pair) painted on an otherwise blank screen
// must be exactly its font glyph in its colour, and nothing else lit.
TEST(PictureCells, PaintTheFontGlyphInTheAttributeColour) {
  const FontLoad& load = debian_unifont();
  if (!load.font) GTEST_SKIP() << load.error;
  const Unifont& font = *load.font;

  struct Case {
    const char* name;
    std::vector<std::uint16_t> codes;  // from the cell on
    std::uint8_t attr;
    const GlyphBits& glyph;
    int scale;
  };
  const Case cases[] = {
      {"ASCII letter", {0x0041}, 0xE1, font.base.at(U'A'), 1},
      // 実 (JIS 3C42): left half 42h:1Ch, right half C2h:1Ch, one 16x16
      // glyph from the Japanese file.
      {"kanji over two cells", {0x421C, 0xC21C}, 0xC1, font.japanese.at(U'\u5B9F'), 1},
      {"PC-98 box corner 98h", {0x0098}, 0x81, font.base.at(U'\u250C'), 1},
      {"reverse letter", {0x004B}, 0x45, font.base.at(U'K'), 1},
      {"scaled letter", {0x0067}, 0x21, font.base.at(U'g'), 2},
  };
  const platform::CellDecoder decoder;
  constexpr int kRow = 2;
  constexpr int kColumn = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen screen;
    screen.lines = 4;
    screen.chars.assign(4 * kColumns, 0x0020);
    screen.attrs.assign(4 * kColumns, 0xE1);
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      screen.chars[kRow * kColumns + kColumn + i] = c.codes[i];
      screen.attrs[kRow * kColumns + kColumn + i] = c.attr;
    }
    const Image image = paint_screen(screen, decoder, font, c.scale);
    ASSERT_EQ(image.width, 640 * c.scale);
    ASSERT_EQ(image.height, 64 * c.scale);

    const std::uint8_t colour = c.attr >> 5;
    const bool reverse = (c.attr & 0x04) != 0;
    Image expected{image.width, image.height, std::vector<std::uint8_t>(image.pixels.size(), 0)};
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const int gx = x / c.scale - kColumn * kCellWidth;
        const int gy = y / c.scale - kRow * kCellHeight;
        if (gx < 0 || gx >= c.glyph.width || gy < 0 || gy >= kCellHeight) continue;
        if (c.glyph.pixel(gx, gy) != reverse) {
          expected.pixels[static_cast<std::size_t>(y * image.width + x)] = colour;
        }
      }
    }
    EXPECT_EQ(image, expected);
  }
}

TEST(PictureCells, HiddenAndHalvedCellsAreBlank) {
  const FontLoad& load = debian_unifont();
  if (!load.font) GTEST_SKIP() << load.error;
  struct Case {
    const char* name;
    std::vector<std::uint16_t> codes;
    std::uint8_t attr;
  };
  const Case cases[] = {
      {"secret letter", {0x0041}, 0xE0},
      {"left half alone", {0x421C, 0x0020}, 0xE1},
      {"right half alone", {0x0020, 0xC21C}, 0xE1},
  };
  const platform::CellDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen screen;
    screen.lines = 1;
    screen.chars.assign(kColumns, 0x0020);
    screen.attrs.assign(kColumns, c.attr);
    for (std::size_t i = 0; i < c.codes.size(); ++i) screen.chars[10 + i] = c.codes[i];
    const Image image = paint_screen(screen, decoder, *load.font);
    EXPECT_EQ(image.pixels, std::vector<std::uint8_t>(image.pixels.size(), 0));
  }
}

// The cursor forms and the machine's vertical line, row by row of one
// cell's pattern (bit 7 the leftmost pixel) over the glyph A.
TEST(PictureCells, CursorFormsAndTheMachinesLineCoverTheirPixels) {
  const FontLoad& load = debian_unifont();
  if (!load.font) GTEST_SKIP() << load.error;
  const GlyphBits& a = load.font->base.at(U'A');
  struct Case {
    const char* name;
    std::optional<platform::CursorForm> cursor;
    std::uint8_t attr;
    LineForm line_form;
    std::uint16_t rows_inverted;  // bit y: row y is the glyph's inverse
    std::uint8_t lit;             // pixels lit on every row besides the glyph's
  };
  const Case cases[] = {
      {"insert mode's block", platform::CursorForm::block, 0xE1, LineForm::left_edge, 0xFFFF, 0},
      {"overwrite mode's bar, the lowest three lines", platform::CursorForm::underline, 0xE1,
       LineForm::left_edge, 0xE000, 0},
      {"the line at the left edge, over the glyph", std::nullopt, 0xF1, LineForm::left_edge, 0,
       0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen screen;
    screen.lines = 1;
    screen.chars.assign(kColumns, 0x0020);
    screen.attrs.assign(kColumns, 0xE1);
    screen.chars[3] = 'A';
    screen.attrs[3] = c.attr;
    if (c.cursor) screen.cursor = Cursor{3, 0, *c.cursor};
    const Image image = paint_screen(screen, platform::CellDecoder{}, *load.font, 1, c.line_form);
    for (int y = 0; y < kCellHeight; ++y) {
      std::uint8_t expected = static_cast<std::uint8_t>(a.rows[y]) | c.lit;
      if ((c.rows_inverted >> y & 1) != 0) expected = static_cast<std::uint8_t>(~expected);
      std::uint8_t row = 0;
      for (int x = 0; x < kCellWidth; ++x) {
        if (image.at(3 * kCellWidth + x, y) == 7) row |= static_cast<std::uint8_t>(0x80 >> x);
      }
      EXPECT_EQ(row, expected) << "row " << y;
    }
  }
}

}  // namespace
}  // namespace kumo::pictures
