#pragma once
// One saved rectangle of the screen at a time, characters and attributes, in
// a DOS memory block taken for it and released on restore.

#include <cstdint>

namespace kumo::console {

struct Console;

// Corners in any order; 0 counts as 1. Does nothing while a region is saved;
// saves nothing when the memory cannot hold the rectangle.
void save_region(Console& con, std::uint16_t left, std::uint16_t top, std::uint16_t right,
                 std::uint16_t bottom);
// Puts the saved rectangle back and releases it; nothing when none is saved.
void restore_region(Console& con);

}  // namespace kumo::console
