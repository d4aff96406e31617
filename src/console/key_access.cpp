#include "console/key_access.h"

#include "console/console.h"

namespace kumo::console {

std::uint16_t wait_key(Console& con) {
  return con.machine.keyboard.bios_wait_key();
}

std::optional<std::uint16_t> poll_key(Console& con) {
  // The BIOS gives 0 when no key waits: no key has that code.
  const std::uint16_t code = con.machine.keyboard.bios_poll_key();
  if (code == 0) return std::nullopt;
  return code;
}

platform::KeyOrPointer poll_key_or_pointer(Console& con) {
  return con.machine.keyboard.poll_key_or_pointer();
}

std::uint16_t shift_state(Console& con) {
  return con.machine.keyboard.bios_shift_state();
}

void beep(Console& con) {
  con.machine.buzzer.sound(kBeepLoops);
}

void click(Console& con) {
  con.machine.buzzer.sound(kClickLoops);
}

}  // namespace kumo::console
