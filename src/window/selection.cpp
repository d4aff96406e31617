/*
 * Holds a mouse selection as two cells and turns clipboard text into bytes for the pty. press sets
 * both cells and drag moves the head, which may lie before the anchor; ends puts them in reading
 * order for selected and selection_text, so the direction of the drag does not matter.
 */
#include "selection.h"

#include <algorithm>
#include <utility>

#include "cell_painter.h"
#include "screen_frame.h"

namespace kumo::window {
namespace {

bool before(VTermPos a, VTermPos b) {
  return a.row != b.row ? a.row < b.row : a.col < b.col;
}

// The first and the last selected cell.
std::pair<VTermPos, VTermPos> ends(const Selection& selection) {
  return before(selection.head, selection.anchor) ? std::pair{selection.head, selection.anchor}
                                                  : std::pair{selection.anchor, selection.head};
}

}  // namespace

VTermPos cell_at(int x, int y) {
  // The clamp lets a drag run past the screen's border: a y of 900 gives row 24.
  return VTermPos{std::clamp(y / pictures::kCellHeight, 0, kRows - 1),
                  std::clamp(x / pictures::kCellWidth, 0, kColumns - 1)};
}

Selection press(VTermPos cell) {
  return Selection{cell, cell, false};
}

void drag(Selection& selection, VTermPos cell) {
  selection.head = cell;
  // The flag is set here but not cleared, so dragging back to the anchor leaves that one cell
  // selected.
  if (cell.row != selection.anchor.row || cell.col != selection.anchor.col) selection.shown = true;
}

bool selected(const Selection& selection, VTermPos cell) {
  if (!selection.shown) return false;
  const auto [first, last] = ends(selection);
  // Both ends belong to the selection.
  return !before(cell, first) && !before(last, cell);
}

std::string selection_text(const Selection& selection, VTermScreen* screen) {
  if (!selection.shown) return {};
  const auto [first, last] = ends(selection);
  std::string text;
  for (int row = first.row; row <= last.row; ++row) {
    // From row 0, column 9 to row 2, column 4 the ranges are 9-80, 0-80 and 0-5, each end
    // exclusive.
    const int from = row == first.row ? first.col : 0;
    const int end = row == last.row ? last.col + 1 : kColumns;
    text += row_text(screen, row, from, end);
    if (row != last.row) text += '\n';
  }
  return text;
}

std::string paste_bytes(std::string_view clipboard, bool bracketed) {
  std::string out = bracketed ? "\x1b[200~" : "";
  for (std::size_t i = 0; i < clipboard.size(); ++i) {
    const char c = clipboard[i];
    if (c == '\r' || c == '\n') {
      // CR LF is one line end, so its LF is skipped and a single CR goes out.
      if (c == '\r' && i + 1 < clipboard.size() && clipboard[i + 1] == '\n') ++i;
      out += '\r';
    } else if (c == '\xC2' && i + 1 < clipboard.size() &&
               static_cast<unsigned char>(clipboard[i + 1]) <= 0x9F) {
      ++i;  // a C1 control (U+0080-U+009F): CSI among them
    } else if (c == '\t' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)) {
      // Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole.
      out += c;
    }
  }
  if (bracketed) out += "\x1b[201~";
  return out;
}

}  // namespace kumo::window
