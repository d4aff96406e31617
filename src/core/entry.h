#pragma once
// The selector's program entry, its main loop and the ways out to a shell or vz.

#include <cstdint>
#include <span>

#include "platform/machine.h"

namespace kumo::core {

struct Selector;

// The program entry: ends the process itself.
void selector_main(platform::Machine& machine);
// The main loop, from the first key on (after the first page and the ready beep).
void run_main_loop(Selector& sel);
// For kVzConsole, kShell or kVz: stores the state, hands the command line over, ends.
[[noreturn]] void leave_selector(Selector& sel);
// flag 0 reads the key's definition into buffer, otherwise sets it from buffer.
void function_key(Selector& sel, std::span<std::uint8_t, 16> buffer, std::uint16_t key, int flag);

}  // namespace kumo::core
