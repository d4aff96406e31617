#pragma once
// One line of Shift_JIS text typed and edited in a field of the screen.

#include <cstdint>

namespace kumo::console {

struct Console;

// The field starts at (column, row), 0 counted as 1, and is max_length cells
// wide; buffer holds the initial text and at least max_length bytes. True
// when the user accepted (RETURN), false when cancelled (ESC); buffer holds the
// text as edited either way. The cursor is left hidden, in block form.
bool edit_line(Console& con, std::uint16_t column, std::uint16_t row, char* buffer,
               std::uint16_t max_length, std::uint16_t cursor_index, bool overwrite);

}  // namespace kumo::console
