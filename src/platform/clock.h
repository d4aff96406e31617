#pragma once
#include "platform/dos_types.h"

namespace kumo::platform {

struct Clock {
  virtual ~Clock() = default;
  virtual dos::ClockTime time() = 0;  // INT 21h 2Ch
  virtual dos::ClockDate date() = 0;  // INT 21h 2Ah
  // INT 28h. Hosts give the processor back until a key comes or the clock's
  // next second, so a polling loop never spins.
  virtual void idle() = 0;
};

}  // namespace kumo::platform
