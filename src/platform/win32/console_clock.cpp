#include "platform/win32/console_clock.h"

#include "platform/host_idle.h"

namespace kumo::platform::win32 {

dos::ClockTime ConsoleClock::time() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return {static_cast<std::uint8_t>(t.wHour), static_cast<std::uint8_t>(t.wMinute),
          static_cast<std::uint8_t>(t.wSecond), static_cast<std::uint8_t>(t.wMilliseconds / 10)};
}

dos::ClockDate ConsoleClock::date() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return {t.wYear, static_cast<std::uint8_t>(t.wMonth), static_cast<std::uint8_t>(t.wDay)};
}

void ConsoleClock::idle() {
  idle_until_next_second(p);
}

}  // namespace kumo::platform::win32
