#pragma once
// libvterm's screen as a PC-98 frame: each cell's character through Unifont,
// its colour among the eight digital ones, reverse, underline, blink and the
// vertical line (SGR 11, the first alternative font, from the selector in
// the window) and the one-cell characters in their private one-column form
// (platform/posix/window_one_cell.h), drawn by the pictures' cell painter.

#include <vterm.h>

#include <string>

#include "cell_painter.h"
#include "selection.h"
#include "unifont.h"

namespace kumo::window {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

// The PC-98 colour number (bit 0 blue, bit 1 red, bit 2 green) nearest a
// libvterm colour; fallback for the default colours.
std::uint8_t pc98_colour(const VTermColor& colour, std::uint8_t fallback);

struct CursorState {
  VTermPos pos{0, 0};
  bool visible = true;
  bool underline = false;  // the underline form, else the block
  bool blink = true;
};

// Takes a terminal property that concerns the cursor; false for others.
bool cursor_property(CursorState& cursor, VTermProp prop, const VTermValue& value);

// Blinking characters and a blinking cursor show in the first half of
// each period and hide in the second.
inline constexpr unsigned kBlinkPeriodMs = 1000;
constexpr bool blink_shown(unsigned ms) {
  return ms % kBlinkPeriodMs < kBlinkPeriodMs / 2;
}

// The whole screen at scale 1 (640 x 400); blink_on: the blinking cells'
// shown half; the selected cells reversed.
pictures::Image paint_frame(VTermScreen* screen, const CursorState& cursor,
                            const pictures::Unifont& font, bool blink_on = true,
                            const Selection& selection = {});

// The text of the columns [first_column, end_column) of a row, trailing
// blanks dropped; a character over two cells counts from its left cell.
std::string row_text(VTermScreen* screen, int row, int first_column, int end_column);

// The screen's text, a line a row, trailing blanks dropped.
std::string screen_text(VTermScreen* screen);

}  // namespace kumo::window
