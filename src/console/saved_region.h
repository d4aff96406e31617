#pragma once
#include <cstdint>

namespace kumo::console {

// The one saved rectangle of the screen; block 0 = nothing saved.
struct SavedRegion {
  std::uint16_t block = 0;
  std::uint16_t origin = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};

}  // namespace kumo::console
