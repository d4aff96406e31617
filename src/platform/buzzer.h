#pragma once
#include <cstdint>

namespace kumo::platform {

// The buzzer: on, a busy loop of `loop_count` iterations, off. Hosts turn the
// count into a length; the beep (40960) and the click (5376) stay distinct.
struct Buzzer {
  virtual ~Buzzer() = default;
  virtual void sound(std::uint16_t loop_count) = 0;
};

}  // namespace kumo::platform
