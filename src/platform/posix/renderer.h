#pragma once
// The text planes to terminal bytes: pure. Only what changed since the last
// frame the terminal shows is sent, as one string per frame.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cell_glyph.h"
#include "platform/text_vram.h"

namespace kumo::platform::posix {

// What the selector wants shown: 80 × lines cells of the shown planes.
struct Frame {
  std::uint16_t lines = 25;
  std::vector<std::uint16_t> chars;  // cell codes, 80 × lines
  std::vector<std::uint8_t> attrs;   // attribute bytes, 80 × lines
  bool cursor_visible = false;
  std::uint16_t cursor_offset = 0;  // byte offset of the cursor's cell
  CursorForm cursor_form = CursorForm::block;
  // false (NO_COLOR): the terminal's own colours; reverse, underline and
  // blink as ever, so the bar still shows.
  bool colours = true;
  // The terminal is kumo-window, which draws the vertical-line bit as the
  // PC-98 does: sent as SGR 11 (the first alternative font), over the
  // cell's own glyph, where other terminals get │ on a blank; and the
  // one-cell characters that Unicode has only wide in one cell each
  // (window_one_cell.h), where other terminals need two free cells.
  bool in_kumo_window = false;
};

// What the terminal shows, as far as the renderer knows.
struct TerminalView {
  bool valid = false;  // false: nothing known (first frame, after a resize)
  Frame shown;
  std::string sgr;                          // the last SGR sequence sent
  int cursor_row = -1, cursor_column = -1;  // where the terminal's cursor is, 0-based
                                            // (-1: unknown; column 80: a wrap pending)
};

// The bytes that make the terminal show frame, and view updated to it;
// empty when nothing changed.
std::string render(TerminalView& view, const Frame& frame, const CellDecoder& decoder);

}  // namespace kumo::platform::posix
