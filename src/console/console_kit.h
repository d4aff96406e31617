#pragma once
// The console kit: clearing the screen and the system's key line through the
// console, and box frames straight into the character and attribute planes.

#include <cstdint>
#include <vector>

namespace kumo::console {

struct Console;

void clear_screen(Console& con);   // ESC "[2J" through INT 29h
void hide_key_line(Console& con);  // ESC "[>1h"
void show_key_line(Console& con);  // ESC "[>1l"
// The plane segment for box frames: A000h, or E000h on a high-resolution machine.
void select_box_segment(Console& con);
// Corners in any order; 0 counts as 1, as everywhere on the screen. Corners 98h-9Bh (style 0) or
// 9Ch-9Fh (style 1), 95h across, side cells with bit 4 set, interior blanks with the interior
// attribute.
void draw_box(Console& con, std::uint16_t left, std::uint16_t top, std::uint16_t right,
              std::uint16_t bottom, std::uint8_t frame_attribute, std::uint8_t interior_attribute,
              std::uint8_t style);
// The cells outside the box that draw_box blanks with the same corners: the
// other halves of the two-cell characters its edges cut. Byte offsets in the
// box's character plane.
std::vector<std::int64_t> cut_half_cells(const Console& con, std::uint16_t left, std::uint16_t top,
                                         std::uint16_t right, std::uint16_t bottom);

}  // namespace kumo::console
