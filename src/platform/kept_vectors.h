#pragma once
// The hooks on a host where break keys are ordinary keys and host file
// errors simply fail the call: the vectors are kept only so that hooks can
// be undone.

#include <array>
#include <cstdint>

#include "platform/console_hooks.h"

namespace kumo::platform {

class KeptVectors : public ConsoleHooks {
 public:
  KeptVectors() {
    for (std::size_t n = 0; n < vectors_.size(); ++n) {
      vectors_[n] = 0xF800'0000u + static_cast<std::uint32_t>(n);  // the system's own handlers
    }
  }
  std::uint32_t get_vector(std::uint8_t n) override { return vectors_[n]; }
  void set_vector(std::uint8_t n, std::uint32_t handler) override { vectors_[n] = handler; }
  void set_break_check(bool) override {}

 private:
  std::array<std::uint32_t, 256> vectors_{};
};

}  // namespace kumo::platform
