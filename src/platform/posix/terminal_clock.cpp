#include "platform/posix/terminal_clock.h"

#include <chrono>
#include <ctime>

#include "platform/host_idle.h"

namespace kumo::platform::posix {

namespace {

std::tm local() {
  // The clock the idle call sleeps by: time() reads a coarser one that
  // still gives the old second just after the wake-up at the new one.
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

}  // namespace

dos::ClockTime TerminalClock::time() {
  const auto t = local();
  return {static_cast<std::uint8_t>(t.tm_hour), static_cast<std::uint8_t>(t.tm_min),
          static_cast<std::uint8_t>(t.tm_sec), 0};
}

dos::ClockDate TerminalClock::date() {
  const auto t = local();
  return {static_cast<std::uint16_t>(t.tm_year + 1900), static_cast<std::uint8_t>(t.tm_mon + 1),
          static_cast<std::uint8_t>(t.tm_mday)};
}

void TerminalClock::idle() {
  idle_until_next_second(p);
}

}  // namespace kumo::platform::posix
