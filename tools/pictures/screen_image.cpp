#include "screen_image.h"

#include <array>
#include <string_view>

namespace kumo::pictures {
namespace {

// One cell's 8x16 pattern before colour, bit 7 the leftmost pixel.
using CellPattern = std::array<std::uint8_t, kCellHeight>;

constexpr std::uint8_t kVisible = 0x01;
constexpr std::uint8_t kReverse = 0x04;
constexpr std::uint8_t kUnderline = 0x08;
constexpr std::uint8_t kVerticalLine = 0x10;
constexpr std::uint16_t kRightHalfBit = 0x8000;

// The decoder gives one code point per glyph.
char32_t code_point_of(std::string_view utf8) {
  if (utf8.empty()) return U' ';
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(utf8[i] & 0x3F); };
  const auto lead = static_cast<unsigned char>(utf8[0]);
  if (lead < 0x80) return lead;
  if (lead < 0xE0 && utf8.size() >= 2) return (char32_t{lead & 0x1Fu} << 6) | byte(1);
  if (lead < 0xF0 && utf8.size() >= 3) {
    return (char32_t{lead & 0x0Fu} << 12) | (byte(1) << 6) | byte(2);
  }
  if (utf8.size() >= 4) {
    return (char32_t{lead & 0x07u} << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
  }
  return U'\uFFFD';
}

const GlyphBits* font_glyph(const Unifont& font, const platform::Glyph& glyph) {
  const GlyphBits* bits = glyph_for(font, code_point_of(glyph.utf8));
  return bits != nullptr ? bits : glyph_for(font, U'\uFFFD');
}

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

CellPattern half_of(const GlyphBits* bits, bool right) {
  CellPattern pattern{};
  if (bits == nullptr) return pattern;
  for (int y = 0; y < kCellHeight; ++y) {
    const std::uint16_t row = wide_row(*bits, y);
    pattern[y] = static_cast<std::uint8_t>(right ? row & 0xFF : row >> 8);
  }
  return pattern;
}

// Cells past the end of short planes read as blanks.
std::uint16_t char_at(const TextScreen& screen, int column, int row) {
  const auto i = static_cast<std::size_t>(row * kColumns + column);
  return i < screen.chars.size() ? screen.chars[i] : std::uint16_t{0x0020};
}
std::uint8_t attr_at(const TextScreen& screen, int column, int row) {
  const auto i = static_cast<std::size_t>(row * kColumns + column);
  return i < screen.attrs.size() ? screen.attrs[i] : std::uint8_t{0xE1};
}

CellPattern glyph_pattern(const TextScreen& screen, const platform::CellDecoder& decoder,
                          const Unifont& font, int column, int row) {
  const std::uint16_t code = char_at(screen, column, row);
  const platform::Glyph glyph = decoder.decode(code);
  // A half whose partner is missing shows as a blank, as on the terminal.
  if (glyph.cells == 2) {
    const bool whole =
        column + 1 < kColumns && char_at(screen, column + 1, row) == (code | kRightHalfBit);
    return whole ? half_of(font_glyph(font, glyph), false) : CellPattern{};
  }
  if (glyph.cells == 0) {
    const std::uint16_t left = code & static_cast<std::uint16_t>(~kRightHalfBit);
    const bool whole = column > 0 && char_at(screen, column - 1, row) == left;
    return whole ? half_of(font_glyph(font, decoder.decode(left)), true) : CellPattern{};
  }
  CellPattern pattern{};
  if (const GlyphBits* bits = font_glyph(font, glyph)) {
    for (int y = 0; y < kCellHeight; ++y) pattern[y] = narrow_row(*bits, y);
  }
  return pattern;
}

CellPattern cell_pattern(const TextScreen& screen, const platform::CellDecoder& decoder,
                         const Unifont& font, int column, int row) {
  const std::uint8_t attr = attr_at(screen, column, row);
  CellPattern pattern{};
  if ((attr & kVisible) != 0) {
    pattern = glyph_pattern(screen, decoder, font, column, row);
    // Drawn as the terminal renderer draws it, the glyph │ over the cell,
    // so that the pictures show what a terminal shows.
    if ((attr & kVerticalLine) != 0) {
      if (const GlyphBits* line = glyph_for(font, U'\u2502')) {
        for (int y = 0; y < kCellHeight; ++y) pattern[y] |= narrow_row(*line, y);
      }
    }
  }
  if ((attr & kUnderline) != 0) pattern[kCellHeight - 1] = 0xFF;
  if ((attr & kReverse) != 0) {
    for (auto& bits : pattern) bits = static_cast<std::uint8_t>(~bits);
  }
  const auto& cursor = screen.cursor;
  if (cursor && cursor->column == column && cursor->row == row) {
    const int first = cursor->form == platform::CursorForm::block ? 0 : kCellHeight - 2;
    for (int y = first; y < kCellHeight; ++y) pattern[y] = static_cast<std::uint8_t>(~pattern[y]);
  }
  return pattern;
}

}  // namespace

Image paint_screen(const TextScreen& screen, const platform::CellDecoder& decoder,
                   const Unifont& font, int scale) {
  Image image;
  image.width = kColumns * kCellWidth * scale;
  image.height = screen.lines * kCellHeight * scale;
  image.pixels.assign(
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);
  for (int row = 0; row < screen.lines; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const CellPattern pattern = cell_pattern(screen, decoder, font, column, row);
      const auto colour = static_cast<std::uint8_t>(attr_at(screen, column, row) >> 5);
      for (int y = 0; y < kCellHeight * scale; ++y) {
        const std::uint8_t bits = pattern[y / scale];
        auto* out = &image.pixels[static_cast<std::size_t>((row * kCellHeight * scale + y)) *
                                      static_cast<std::size_t>(image.width) +
                                  static_cast<std::size_t>(column * kCellWidth * scale)];
        for (int x = 0; x < kCellWidth * scale; ++x) {
          out[x] = ((bits >> (7 - x / scale)) & 1) != 0 ? colour : 0;
        }
      }
    }
  }
  return image;
}

}  // namespace kumo::pictures
