#pragma once
#include <cstdint>
#include <span>

namespace kumo::platform {

// The function-key definitions (INT DCh CL=0Ch/0Dh), 16 bytes each, keys 1-10.
struct FunctionKeys {
  virtual ~FunctionKeys() = default;
  virtual void read_definition(std::uint16_t key, std::span<std::uint8_t, 16> out) = 0;
  virtual void set_definition(std::uint16_t key, std::span<const std::uint8_t, 16> in) = 0;
};

}  // namespace kumo::platform
