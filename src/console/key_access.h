#pragma once
// Keys through the keyboard BIOS and the two sounds of the buzzer.

#include <cstdint>
#include <optional>

#include "platform/buzzer_length.h"
#include "platform/pointer.h"

namespace kumo::console {

struct Console;

using platform::kBeepLoops;   // A000h
using platform::kClickLoops;  // 1500h

std::uint16_t wait_key(Console& con);                 // waits for the next KeyCode
std::optional<std::uint16_t> poll_key(Console& con);  // the next KeyCode, if one waits
// The next KeyCode or pointer event, in the order they came; neither when
// none waits. Only the list reads the pointer: every other read passes over it.
platform::KeyOrPointer poll_key_or_pointer(Console& con);
std::uint16_t shift_state(Console& con);  // the shift-state byte, high byte 0
void beep(Console& con);
void click(Console& con);

}  // namespace kumo::console
