#include "screen_image.h"

#include <string_view>

namespace kumo::pictures {
namespace {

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

// Cells past the end of short planes read as blanks.
std::uint16_t char_at(const TextScreen& screen, int column, int row) {
  const auto i = static_cast<std::size_t>(row * kColumns + column);
  return i < screen.chars.size() ? screen.chars[i] : std::uint16_t{0x0020};
}
std::uint8_t attr_at(const TextScreen& screen, int column, int row) {
  const auto i = static_cast<std::size_t>(row * kColumns + column);
  return i < screen.attrs.size() ? screen.attrs[i] : std::uint8_t{0xE1};
}

// The glyph a cell shows and which part of it.
CellLook glyph_look(const TextScreen& screen, const platform::CellDecoder& decoder,
                    const Unifont& font, int column, int row) {
  CellLook look;
  const std::uint16_t code = char_at(screen, column, row);
  const platform::Glyph glyph = decoder.decode(code);
  // A half whose partner is missing shows as a blank, as on the terminal.
  if (glyph.cells == 2) {
    const bool whole =
        column + 1 < kColumns && char_at(screen, column + 1, row) == (code | kRightHalfBit);
    if (whole) look.glyph = font_glyph(font, glyph);
    look.part = GlyphPart::left;
  } else if (glyph.cells == 0) {
    const std::uint16_t left = code & static_cast<std::uint16_t>(~kRightHalfBit);
    const bool whole = column > 0 && char_at(screen, column - 1, row) == left;
    if (whole) look.glyph = font_glyph(font, decoder.decode(left));
    look.part = GlyphPart::right;
  } else {
    look.glyph = font_glyph(font, glyph);
  }
  return look;
}

CellLook cell_look(const TextScreen& screen, const platform::CellDecoder& decoder,
                   const Unifont& font, int column, int row, LineForm line_form) {
  const std::uint8_t attr = attr_at(screen, column, row);
  CellLook look;
  if ((attr & kVisible) != 0) {
    look = glyph_look(screen, decoder, font, column, row);
    look.vertical_line = (attr & kVerticalLine) != 0;
    look.line_form = line_form;
  }
  look.underline = (attr & kUnderline) != 0;
  look.reverse = (attr & kReverse) != 0;
  // The background is black: reverse paints the cell in the colour.
  look.foreground = static_cast<std::uint8_t>(attr >> 5);
  look.background = 0;
  const auto& cursor = screen.cursor;
  if (cursor && cursor->column == column && cursor->row == row) {
    look.cursor =
        cursor->form == platform::CursorForm::block ? CursorShape::block : CursorShape::underline;
  }
  return look;
}

}  // namespace

Image paint_screen(const TextScreen& screen, const platform::CellDecoder& decoder,
                   const Unifont& font, int scale, LineForm line_form) {
  Image image = blank_image(kColumns, screen.lines, scale);
  for (int row = 0; row < screen.lines; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      paint_cell(image, column, row, cell_look(screen, decoder, font, column, row, line_form), font,
                 scale);
    }
  }
  return image;
}

}  // namespace kumo::pictures
