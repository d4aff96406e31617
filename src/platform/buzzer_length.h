#pragma once
// How long a buzzer loop count sounds, on every host: 40960 iterations (the
// beep) are 100 ms, so 5376 (the click) are 13.125 ms.

#include <chrono>
#include <cstdint>

namespace kumo::platform {

// The beep's loop count, and the click's.
inline constexpr std::uint16_t kBeepLoops = 40960;
inline constexpr std::uint16_t kClickLoops = 5376;

constexpr std::chrono::microseconds buzzer_length(std::uint16_t loop_count) {
  return std::chrono::microseconds(loop_count * std::uint64_t{100000} / kBeepLoops);
}

}  // namespace kumo::platform
