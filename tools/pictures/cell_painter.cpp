#include "cell_painter.h"

#include <array>

namespace kumo::pictures {
namespace {

// One cell's 8x16 pattern before colour, bit 7 the leftmost pixel.
using CellPattern = std::array<std::uint8_t, kCellHeight>;

// A glyph as 16 pixels wide: a narrow one in a two-cell place is stretched,
// so that box pieces still meet their neighbours.
std::uint16_t wide_row(const GlyphBits& bits, int y) {
  if (bits.width == 16) return bits.rows[y];
  std::uint16_t row = 0;
  for (int x = 0; x < 8; ++x) {
    if (bits.pixel(x, y)) row |= static_cast<std::uint16_t>(0xC000 >> (2 * x));
  }
  return row;
}

// A glyph as 8 pixels wide: a wide one in a single cell (円年月日時分秒, kana
// of JIS row 10) keeps every stroke by merging pixel pairs, as the PC-98's
// half-width forms of them are narrowed.
std::uint8_t narrow_row(const GlyphBits& bits, int y) {
  if (bits.width == 8) return static_cast<std::uint8_t>(bits.rows[y]);
  std::uint8_t row = 0;
  for (int x = 0; x < 8; ++x) {
    if (bits.pixel(2 * x, y) || bits.pixel(2 * x + 1, y))
      row |= static_cast<std::uint8_t>(0x80 >> x);
  }
  return row;
}

CellPattern glyph_pattern(const CellLook& look) {
  CellPattern pattern{};
  if (look.glyph == nullptr) return pattern;
  for (int y = 0; y < kCellHeight; ++y) {
    if (look.part == GlyphPart::whole) {
      pattern[y] = narrow_row(*look.glyph, y);
    } else {
      const std::uint16_t row = wide_row(*look.glyph, y);
      pattern[y] = static_cast<std::uint8_t>(look.part == GlyphPart::right ? row & 0xFF : row >> 8);
    }
  }
  return pattern;
}

CellPattern cell_pattern(const CellLook& look, const Unifont& font) {
  CellPattern pattern = glyph_pattern(look);
  if (look.vertical_line && look.line_form == LineForm::left_edge) {
    for (auto& bits : pattern) bits |= 0x80;
  } else if (look.vertical_line) {
    if (const GlyphBits* line = glyph_for(font, U'\u2502')) {
      for (int y = 0; y < kCellHeight; ++y) pattern[y] |= narrow_row(*line, y);
    }
  }
  if (look.underline) pattern[kCellHeight - 1] = 0xFF;
  if (look.reverse) {
    for (auto& bits : pattern) bits = static_cast<std::uint8_t>(~bits);
  }
  if (look.cursor != CursorShape::none) {
    const int first = look.cursor == CursorShape::block ? 0 : kCellHeight - 3;
    for (int y = first; y < kCellHeight; ++y) pattern[y] = static_cast<std::uint8_t>(~pattern[y]);
  }
  return pattern;
}

}  // namespace

Image blank_image(int columns, int rows, int scale) {
  Image image;
  image.width = columns * kCellWidth * scale;
  image.height = rows * kCellHeight * scale;
  image.pixels.assign(
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);
  return image;
}

void paint_cell(Image& image, int column, int row, const CellLook& look, const Unifont& font,
                int scale) {
  const CellPattern pattern = cell_pattern(look, font);
  for (int y = 0; y < kCellHeight * scale; ++y) {
    const std::uint8_t bits = pattern[y / scale];
    auto* out = &image.pixels[static_cast<std::size_t>((row * kCellHeight * scale + y)) *
                                  static_cast<std::size_t>(image.width) +
                              static_cast<std::size_t>(column * kCellWidth * scale)];
    for (int x = 0; x < kCellWidth * scale; ++x) {
      out[x] = ((bits >> (7 - x / scale)) & 1) != 0 ? look.foreground : look.background;
    }
  }
}

}  // namespace kumo::pictures
