#pragma once
#include <cstdint>

namespace kumo::platform {

// Handlers the selector installs; a host gives them the effect their names say.
inline constexpr std::uint32_t kHandlerReturnAtOnce = 0xF000'0100;  // Ctrl-C, STOP
inline constexpr std::uint32_t kHandlerAnswerFail = 0xF000'0200;    // critical error

// Interrupt vectors as segment:offset (INT 21h 35h/25h) and DOS break
// checking (33h).
struct ConsoleHooks {
  virtual ~ConsoleHooks() = default;
  virtual std::uint32_t get_vector(std::uint8_t number) = 0;
  virtual void set_vector(std::uint8_t number, std::uint32_t handler) = 0;
  virtual void set_break_check(bool on) = 0;
};

}  // namespace kumo::platform
