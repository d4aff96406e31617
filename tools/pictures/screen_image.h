#pragma once
// The PC-98 text screen as pixels: each 8x16 cell painted with its Unifont
// glyph in its attribute's colour, a full-width character over two cells as
// one 16x16 glyph, as the PC-98's CRT draws them.

#include <cstdint>
#include <optional>
#include <vector>

#include "cell_painter.h"
#include "platform/cell_glyph.h"
#include "platform/text_vram.h"
#include "unifont.h"

namespace kumo::pictures {

inline constexpr int kColumns = 80;

struct Cursor {
  int column = 0;  // 0-based
  int row = 0;
  platform::CursorForm form = platform::CursorForm::block;
};

// What the display shows: the character and attribute planes of `lines`
// rows of 80 cells (cells the planes lack read as blanks), and the cursor
// when it is on.
struct TextScreen {
  int lines = 25;
  std::vector<std::uint16_t> chars;
  std::vector<std::uint8_t> attrs;
  std::optional<Cursor> cursor;
};

// Reads the attribute byte as the CRT does: bit 0 shows the character (else
// a blank), bit 2 reverses, bit 3 underlines, bit 4 draws the vertical line,
// bits 5-7 the colour; blink (bit 1) is drawn steady. Each pixel of the
// screen becomes a scale x scale block: 640 x 16*lines at scale 1.
Image paint_screen(const TextScreen& screen, const platform::CellDecoder& decoder,
                   const Unifont& font, int scale = 1,
                   LineForm line_form = LineForm::terminal_glyph);

}  // namespace kumo::pictures
