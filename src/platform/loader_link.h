#pragma once
#include <cstdint>
#include <span>

namespace kumo::platform {

// The memory of the program that started the selector (its parent's block),
// from its segment's offset 0; empty when the host knows of no such block.
struct LoaderLink {
  virtual ~LoaderLink() = default;
  virtual std::span<std::uint8_t> parent_block() = 0;
};

}  // namespace kumo::platform
