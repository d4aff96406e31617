#pragma once
// The one cell-to-pixel drawing of the PC-98 text screen: an 8x16 cell
// painted with its Unifont glyph in its colours, a full-width character as
// the two halves of one 16x16 glyph, as the PC-98's CRT draws them. The
// README's pictures and kumo-window's frames both come from here.

#include <cstdint>
#include <vector>

#include "unifont.h"

namespace kumo::pictures {

inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

// Pixels as PC-98 colour numbers 0-7 (bit 0 blue, bit 1 red, bit 2 green),
// row after row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  friend bool operator==(const Image&, const Image&) = default;
};

// A blank image of columns x rows cells, each pixel scale x scale.
Image blank_image(int columns, int rows, int scale);

// Which part of its glyph a cell shows.
enum class GlyphPart : std::uint8_t {
  whole,  // a half-width cell: a wide glyph is narrowed to fit
  left,   // the left half of a character over two cells
  right,  // its right half
};

// The insert mode's block over the whole cell, the overwrite mode's bar
// over its lowest three lines.
enum class CursorShape : std::uint8_t { none, block, underline };

// How the vertical-line bit is drawn: as a terminal shows it, the glyph │
// over the cell; or as the PC-98 does, a line down the cell's leftmost
// pixels.
enum class LineForm : std::uint8_t { terminal_glyph, left_edge };

// What one cell shows; glyph nullptr is a blank.
struct CellLook {
  const GlyphBits* glyph = nullptr;
  GlyphPart part = GlyphPart::whole;
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool reverse = false;
  bool underline = false;
  bool vertical_line = false;  // the PC-98's line at the cell's left edge
  LineForm line_form = LineForm::terminal_glyph;
  CursorShape cursor = CursorShape::none;
};

// Paints the cell at (column, row) of an image made by blank_image with the
// same scale.
void paint_cell(Image& image, int column, int row, const CellLook& look, const Unifont& font,
                int scale);

}  // namespace kumo::pictures
