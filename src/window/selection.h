#pragma once
// The window's selection: cells chosen by dragging the mouse, from the cell
// pressed to the cell under the pointer in reading order, as a terminal
// selects; its text for the clipboard; and what a paste sends.

#include <vterm.h>

#include <string>
#include <string_view>

namespace kumo::window {

struct Selection {
  VTermPos anchor{0, 0};  // where the button went down
  VTermPos head{0, 0};    // where the pointer is
  bool shown = false;     // the pointer has left the anchor's cell
};

// The cell under a point of the 640 x 400 screen, clamped to the screen.
VTermPos cell_at(int x, int y);

// A press starts a selection that shows nothing yet; a move drags it.
Selection press(VTermPos cell);
void drag(Selection& selection, VTermPos cell);

bool selected(const Selection& selection, VTermPos cell);

// The selected text as UTF-8, rows ended by line feeds but the last, the
// blanks at row ends dropped; empty when nothing shows.
std::string selection_text(const Selection& selection, VTermScreen* screen);

// What a paste of clipboard text writes to the pty: line ends as CR, as a
// typed RETURN; ESC and the other control characters (C0 but TAB, DEL,
// C1) dropped, so that
// the text cannot end the bracket or type keys; in ESC [ 200 ~ ... ESC
// [ 201 ~ when the program asked for bracketed paste.
std::string paste_bytes(std::string_view clipboard, bool bracketed);

}  // namespace kumo::window
