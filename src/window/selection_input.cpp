/*
 * Decides whether an SDL event belongs to the window's selection and clipboard, to the program
 * through libvterm, or to neither. selection_input changes the selection and the dragging flag
 * itself, but hands pasted text and the need to redraw back to its caller in InputResult. An event
 * left untaken is the caller's to handle.
 */
#include "selection_input.h"

namespace kumo::window {
namespace {

VTermModifier modifier_of(Uint16 mod) {
  int out = VTERM_MOD_NONE;
  if ((mod & KMOD_SHIFT) != 0) out |= VTERM_MOD_SHIFT;
  if ((mod & KMOD_ALT) != 0) out |= VTERM_MOD_ALT;
  if ((mod & KMOD_CTRL) != 0) out |= VTERM_MOD_CTRL;
  return static_cast<VTermModifier>(out);
}

std::string clipboard() {
  char* text = SDL_GetClipboardText();
  std::string out = text != nullptr ? text : "";
  // SDL allocates the text, so it is copied into the string first and then released with SDL's own
  // function.
  SDL_free(text);
  return out;
}

void copy(const Selection& selection, VTermScreen* screen) {
  const std::string text = selection_text(selection, screen);
  // A click without a drag yields no text and must not wipe what the clipboard holds.
  if (!text.empty()) SDL_SetClipboardText(text.c_str());
}

}  // namespace

InputResult selection_input(SelectionInput& input, const SDL_Event& event, VTerm* vt,
                            VTermScreen* screen) {
  InputResult result;
  const Uint16 mod = SDL_GetModState();
  if (event.type == SDL_KEYDOWN) {
    // A key event carries the modifiers of its own moment; mouse events have none, hence
    // SDL_GetModState above.
    const Uint16 held = event.key.keysym.mod;
    if ((held & KMOD_CTRL) == 0 || (held & KMOD_SHIFT) == 0 || (held & KMOD_ALT) != 0)
      return result;
    if (event.key.keysym.sym == SDLK_c) {
      copy(input.selection, screen);
      result.taken = true;
    } else if (event.key.keysym.sym == SDLK_v) {
      result.paste = clipboard();
      result.taken = true;
    }
    return result;
  }
  // A drag once begun stays with the window until the button is released, even if SHIFT is let go
  // on the way.
  const bool to_program = input.program_mouse && (mod & KMOD_SHIFT) == 0 && !input.dragging;
  if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
    const VTermPos cell = cell_at(event.button.x, event.button.y);
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    result.taken = true;
    if (to_program) {
      // libvterm reports a button at the last position it was given, so the move must come first.
      vterm_mouse_move(vt, cell.row, cell.col, modifier_of(mod));
      const int button = event.button.button == SDL_BUTTON_LEFT     ? 1
                         : event.button.button == SDL_BUTTON_MIDDLE ? 2
                         : event.button.button == SDL_BUTTON_RIGHT  ? 3
                                                                    : 0;
      // Other buttons have no number here: they are taken but not reported.
      if (button != 0) vterm_mouse_button(vt, button, down, modifier_of(mod));
    } else if (event.button.button == SDL_BUTTON_LEFT && down) {
      // A redraw is needed just when an old selection has to disappear, since the new one shows
      // nothing yet.
      result.redraw = input.selection.shown;
      input.selection = press(cell);
      input.dragging = true;
    } else if (event.button.button == SDL_BUTTON_LEFT && input.dragging) {
      // The release may come on a cell that no motion event reported, so the head is moved once
      // more before the text is copied.
      drag(input.selection, cell);
      input.dragging = false;
      result.redraw = true;
      copy(input.selection, screen);
    } else if (event.button.button == SDL_BUTTON_MIDDLE && down) {
      result.paste = clipboard();
    }
  } else if (event.type == SDL_MOUSEMOTION) {
    const VTermPos cell = cell_at(event.motion.x, event.motion.y);
    result.taken = true;
    if (input.dragging) {
      drag(input.selection, cell);
      result.redraw = true;
    } else if (to_program) {
      vterm_mouse_move(vt, cell.row, cell.col, modifier_of(mod));
    }
  } else if (event.type == SDL_MOUSEWHEEL && to_program) {
    result.taken = true;
    // Buttons 4 and 5 are the wheel's two directions, sent as presses without a release.
    vterm_mouse_button(vt, event.wheel.y > 0 ? 4 : 5, true, modifier_of(mod));
  }
  return result;
}

}  // namespace kumo::window
