#pragma once
// The console host's clock: local time, and an idle call that sleeps until
// the next second or a key.

#include "platform/clock.h"
#include "platform/win32/console_host.h"

namespace kumo::platform::win32 {

struct ConsoleClock final : Clock {
  explicit ConsoleClock(ConsoleHost& host) : p(host) {}
  dos::ClockTime time() override;
  dos::ClockDate date() override;
  void idle() override;

  ConsoleHost& p;
};

}  // namespace kumo::platform::win32
