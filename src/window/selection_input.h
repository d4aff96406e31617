#pragma once
// The window's mouse and clipboard: a drag selects cells and copies their
// text to the clipboard; CTRL+SHIFT+C copies again, CTRL+SHIFT+V and the
// middle button paste. A program that turned on mouse reports gets the
// mouse instead, but with SHIFT held, which selects as ever.

#include <SDL.h>
#include <vterm.h>

#include <string>

#include "selection.h"

namespace kumo::window {

struct SelectionInput {
  Selection selection;
  bool dragging = false;
  bool program_mouse = false;  // VTERM_PROP_MOUSE: the program reads the mouse
};

struct InputResult {
  bool taken = false;   // the event was the window's own
  bool redraw = false;  // the selection changed
  std::string paste;    // the clipboard's text, to paste
};

// Takes a mouse event (coordinates on the 640 x 400 screen) or one of the
// clipboard keys; mouse events for the program go to vt.
InputResult selection_input(SelectionInput& input, const SDL_Event& event, VTerm* vt,
                            VTermScreen* screen);

}  // namespace kumo::window
