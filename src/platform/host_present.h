#pragma once
// How a terminal or console host presents the planes: whenever the selector
// waits, what changed, or in the screen's place why the window cannot show
// it.

#include <string>

#include "platform/screen_fit.h"

namespace kumo::platform {

// Host: a HostState, kWindow (what the message calls the window), and
// screen_shows() (the selector's screen, not the commands', is the one
// shown), window_changed() (the window's size once after a change or when
// nothing is shown yet, with columns and lines; else nothing),
// show_size_message(text) and draw() (the planes over what shows; true when
// that changed anything).
template <class Host>
void present_screen(Host& p) {
  // What changes while the commands' screen shows is drawn when the
  // selector's comes back.
  if (!p.screen_shows()) return;
  if (const auto size = p.window_changed()) {
    const std::string message = follow_window(p, Host::kWindow, size->columns, size->lines);
    if (p.too_small) p.show_size_message(message);
  }
  if (p.too_small) return;
  if (p.draw()) p.settling.drawn = true;
}

}  // namespace kumo::platform
