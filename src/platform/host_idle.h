#pragma once
// The clock's idle call on a terminal or console host: it gives the
// processor back until input comes or the clock's next second, unless the
// caller has something to draw first.

#include <utility>

#include "platform/idle_settling.h"

namespace kumo::platform {

// Host: present(), queue, woke_by_clock, settling, and
// sleep_until_next_second() (reads input until the clock's next second or
// until some comes).
template <class Host>
void idle_until_next_second(Host& p) {
  p.present();
  // Just woken by the clock's second: let the caller draw it at once.
  if (std::exchange(p.woke_by_clock, false)) return;
  if (!p.queue.empty()) return;
  if (settle_again(p.settling)) return;
  p.sleep_until_next_second();
  if (p.queue.empty()) p.woke_by_clock = true;
}

}  // namespace kumo::platform
