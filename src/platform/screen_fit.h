#pragma once
// How a host's terminal or console window holds the selector's screen: the
// same rule and the same words on every host.

#include <string>
#include <string_view>

#include "platform/text_vram.h"

namespace kumo::platform {

// Whether a window of columns x lines shows a screen of screen_lines whole.
constexpr bool window_holds(int columns, int lines, int screen_lines) {
  return columns >= kColumns && lines >= screen_lines;
}

// The height a screen takes in a window of `lines` that holds one: all of
// them, up to the most the planes hold.
constexpr int screen_lines_for(int lines) {
  return lines < kMaximumLines ? lines : kMaximumLines;
}

// What a window too small for the screen shows in its place. It names the
// least size the selector takes, whatever height it draws now: a window of
// that size gets a screen laid out for it.
std::string too_small_message(std::string_view window, int columns, int lines);

// That message when a window of columns x lines cannot show a screen of
// screen_lines whole; empty when it can.
std::string size_message(std::string_view window, int columns, int lines, int screen_lines);

// Host: lines, pending_lines, too_small.

// At the start: the screen takes the window's height; false with the
// message when the window is too small for any screen.
template <class Host>
bool fit_first_screen(Host& p, std::string_view window, int columns, int lines,
                      std::string& message) {
  message = size_message(window, columns, lines, kMinimumLines);
  if (!message.empty()) return false;
  p.lines = screen_lines_for(lines);
  return true;
}

// After the window changed size. The screen keeps its lines: a window that
// lost some (or columns) would scroll and wrap every frame, so it shows why
// instead (the message returned; empty when the screen shows), and the
// whole screen comes back once it is large enough again. Another height the
// screen can take waits in pending_lines: the selector lays its list out
// again at its next look, as a start at that height would. A window too small
// for any screen drops a height that waits, which it could no longer show.
template <class Host>
std::string follow_window(Host& p, std::string_view window, int columns, int lines) {
  const int fits = screen_lines_for(lines);
  p.pending_lines = window_holds(columns, lines, kMinimumLines) && fits != p.lines ? fits : 0;
  std::string message = size_message(window, columns, lines, p.lines);
  p.too_small = !message.empty();
  return message;
}

}  // namespace kumo::platform
