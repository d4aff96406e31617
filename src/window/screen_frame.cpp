/*
 * Turns libvterm's cells into pixels or into text. paint_frame reads the 80 x 25 cells one at a
 * time, gathers glyph, colours, attributes, selection and cursor into a CellLook and has
 * paint_cell draw it. row_text walks the same cells for their characters, and screen_text joins
 * its rows. Both paths must deal with the marker in the right cell of a wide character and undo
 * the private one-cell forms. The cursor's state belongs to the caller: cursor_property updates
 * its look but not its position.
 */
#include "screen_frame.h"

#include "platform/posix/window_one_cell.h"

namespace kumo::window {
namespace {

// What libvterm keeps in the right cell of a character over two.
constexpr std::uint32_t kRightHalf = 0xFFFFFFFF;

// ANSI colour numbers put red in bit 0 and blue in bit 2.
std::uint8_t from_ansi(unsigned index) {
  // The mask folds the bright colours 8-15 onto 0-7. Index 9, bright red, becomes 1 and so PC-98
  // colour 2; index 4, blue, becomes 1.
  const unsigned i = index & 7;
  return static_cast<std::uint8_t>(((i & 1) != 0 ? 2 : 0) | ((i & 2) != 0 ? 4 : 0) |
                                   ((i & 4) != 0 ? 1 : 0));
}

// The lead byte holds the top bits and each following byte six more: 0x5B9F becomes E5 AE 9F.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::uint8_t pc98_colour(const VTermColor& colour, std::uint8_t fallback) {
  // The default flags sit beside the colour's type bits, so they are tested first; otherwise a
  // default colour would be converted as an ordinary one and the fallback lost.
  if ((colour.type & (VTERM_COLOR_DEFAULT_FG | VTERM_COLOR_DEFAULT_BG)) != 0) return fallback;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    if (colour.indexed.idx < 16) return from_ansi(colour.indexed.idx);
    return fallback;  // the 256-colour cube is not the PC-98's
  }
  // Each channel counts as on from half its range: red 0xFF, green 0x80 and blue 0 give 2 + 4 = 6,
  // yellow.
  return static_cast<std::uint8_t>((colour.rgb.blue >= 0x80 ? 1 : 0) |
                                   (colour.rgb.red >= 0x80 ? 2 : 0) |
                                   (colour.rgb.green >= 0x80 ? 4 : 0));
}

// VTermValue is a union, so each case reads the member that belongs to its property.
bool cursor_property(CursorState& cursor, VTermProp prop, const VTermValue& value) {
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      cursor.visible = value.boolean != 0;
      return true;
    case VTERM_PROP_CURSORBLINK:
      cursor.blink = value.boolean != 0;
      return true;
    case VTERM_PROP_CURSORSHAPE:
      cursor.underline = value.number == VTERM_PROP_CURSORSHAPE_UNDERLINE;
      return true;
    default:
      return false;
  }
}

pictures::Image paint_frame(VTermScreen* screen, const CursorState& cursor,
                            const pictures::Unifont& font, bool blink_on,
                            const Selection& selection) {
  pictures::Image image = pictures::blank_image(kColumns, kRows, 1);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      pictures::CellLook look;
      const std::uint32_t cp = cell.chars[0];
      // A wide character in the last column has no cell to its right, so it is not marked as a
      // left half.
      if (cell.width == 2 && column + 1 < kColumns) {
        look.part = pictures::GlyphPart::left;
      }
      // The marker carries no character of its own, so the left neighbour is read again. Its width
      // must still be 2 before its glyph is used; the column check keeps that read inside the row.
      if (cp == kRightHalf && column > 0) {
        // The right half of the character to the left.
        VTermScreenCell left{};
        vterm_screen_get_cell(screen, VTermPos{row, column - 1}, &left);
        // Its colours and attributes are the left cell's too.
        if (left.width == 2) {
          cell = left;
          look.part = pictures::GlyphPart::right;
        }
      }
      // Blanks, control codes and a leftover marker get no glyph. In the hidden half of a blink
      // the glyph alone is left out; colours, reverse, underline and the vertical line are still
      // set below.
      if (cell.chars[0] > U' ' && cell.chars[0] != kRightHalf && (blink_on || !cell.attrs.blink)) {
        look.glyph = pictures::glyph_for(font, platform::posix::from_one_cell_form(cell.chars[0]));
        if (look.glyph == nullptr) look.glyph = pictures::glyph_for(font, U'\uFFFD');
      }
      look.foreground = pc98_colour(cell.fg, 7);
      look.background = pc98_colour(cell.bg, 0);
      // The two reversals cancel out, so a cell that is already reversed shows in normal colours
      // when selected and still stands out from its neighbours.
      look.reverse = (cell.attrs.reverse != 0) != selected(selection, VTermPos{row, column});
      look.underline = cell.attrs.underline != 0;
      look.vertical_line = cell.attrs.font == 1;
      look.line_form = pictures::LineForm::left_edge;
      // A blinking cursor follows the same phase as blinking characters; a steady one ignores
      // blink_on.
      if (cursor.visible && (blink_on || !cursor.blink) && cursor.pos.row == row &&
          cursor.pos.col == column) {
        look.cursor =
            cursor.underline ? pictures::CursorShape::underline : pictures::CursorShape::block;
      }
      pictures::paint_cell(image, column, row, look, font, 1);
    }
  }
  return image;
}

std::string row_text(VTermScreen* screen, int row, int first_column, int end_column) {
  std::string line;
  for (int column = first_column; column < end_column; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
    // The left cell has already added the whole character, so a wide one appears once in the text.
    if (cell.chars[0] == kRightHalf) continue;
    // An empty cell holds 0. A space takes its place so that the text after it keeps its distance;
    // those at the row's end are removed below.
    if (cell.chars[0] == 0) {
      line += ' ';
      continue;
    }
    // A cell can hold a base character followed by combining ones; the list ends at the first 0 or
    // when the array is full.
    for (int i = 0;
         i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0 && cell.chars[i] != kRightHalf; ++i) {
      append_utf8(line, platform::posix::from_one_cell_form(cell.chars[i]));
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string screen_text(VTermScreen* screen) {
  std::string text;
  for (int row = 0; row < kRows; ++row) text += row_text(screen, row, 0, kColumns) + "\n";
  return text;
}

}  // namespace kumo::window
