#pragma once
// The terminal host's clock: local time, and an idle call that sleeps until
// the next second or a key.

#include "platform/clock.h"
#include "platform/posix/terminal_host.h"

namespace kumo::platform::posix {

struct TerminalClock final : Clock {
  explicit TerminalClock(TerminalHost& host) : p(host) {}
  dos::ClockTime time() override;
  dos::ClockDate date() override;
  void idle() override;

  TerminalHost& p;
};

}  // namespace kumo::platform::posix
