#pragma once
#include <cstdint>
#include <vector>

namespace kumo::console {

// The one saved rectangle of the screen; block 0 = nothing saved.
struct SavedRegion {
  std::uint16_t block = 0;
  std::uint16_t origin = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};

// A character cell outside a pop-up's region that its frame changed: the
// other half of a two-cell character cut by the box's edge.
struct SavedCell {
  std::int64_t offset = 0;  // byte offset in the character plane
  std::uint16_t word = 0;
};

}  // namespace kumo::console
