#pragma once
// How long a buzzer loop count sounds, on every host: 40960 iterations (the
// beep) are 100 ms, so 5376 (the click) are 13.125 ms.

#include <chrono>
#include <cstdint>

namespace kumo::platform {

constexpr std::chrono::microseconds buzzer_length(std::uint16_t loop_count) {
  return std::chrono::microseconds(loop_count * std::uint64_t{100000} / 40960);
}

}  // namespace kumo::platform
