#pragma once
#include <cstdint>
#include <span>

namespace kumo::platform {

// The program's environment block: zero-terminated NAME=value strings, an
// empty string, a 16-bit count and the program's full DOS path.
struct Environment {
  virtual ~Environment() = default;
  virtual std::span<const std::uint8_t> block() const = 0;
};

}  // namespace kumo::platform
