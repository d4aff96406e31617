#pragma once
// The two buzzer sounds as the console host plays them.

#include <cstdint>

#include "platform/buzzer_length.h"

namespace kumo::platform::win32 {

// The beep's loop count; shorter ones are the click.
using platform::kBeepLoops;

// Whether a sound of loop_count plays a tone. Where every tone comes out as
// the terminal's bell (Beep under Wine), the click would ring it at every
// move of the bar: it stays silent, as on a terminal without a device.
// Under Wine (runs_under_wine) every tone is the bell.
bool plays_tone(std::uint16_t loop_count, bool tones_are_bells);

}  // namespace kumo::platform::win32
