#pragma once
// Milliseconds of the steady clock, any epoch: when host input came, for
// the key decoder's and the pointer's timing.

#include <chrono>
#include <cstdint>

namespace kumo::platform {

inline std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace kumo::platform
