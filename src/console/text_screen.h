#pragma once
// The text screen primitives: cells, Shift_JIS text, rectangles of blanks and
// of colour, the hardware cursor and the choice of the text planes.
//
// Coordinates are 1-based, column first. The primitives never read the screen
// back and never clip: a string longer than its row goes on at the next row.
// A write that would fall past the last cell of the screen is dropped.

#include <cstdint>
#include <string_view>

namespace kumo::console {

struct Console;

// Byte offset of a cell in either plane: (row - 1) * 160 + (column - 1) * 2.
std::uint16_t cell_offset(std::uint16_t column, std::uint16_t row);

// A store of one word into a plane at a byte offset computed wide, so that no
// coordinate can wrap back onto the screen; dropped unless the offset is a
// cell of the screen (0 up to cell_limit * 2).
void store_cell(Console& con, std::uint16_t segment, std::int64_t offset, std::uint16_t word);
// The word at a byte offset of a plane; 0 off the screen.
std::uint16_t load_cell(const Console& con, std::uint16_t segment, std::int64_t offset);

// colour * 32 + 1 + flags, in 8 bits.
std::uint8_t compose_attribute(std::uint16_t colour, std::uint16_t flags);

bool is_lead_byte(std::uint8_t byte);   // 81h-9Fh, E0h-EFh
bool is_trail_byte(std::uint8_t byte);  // 40h-7Eh, 80h-FCh

// Writes one byte of Shift_JIS text at a cell offset, keeping the pending
// lead byte between calls; gives the offset of the next cell.
std::uint16_t put_text_byte(Console& con, std::uint16_t offset, std::uint8_t byte);

// The text up to its end or its first NUL, characters only.
void put_string(Console& con, std::uint16_t column, std::uint16_t row, std::string_view text);
// One cell code (high byte 00h), no Shift_JIS handling.
void put_char(Console& con, std::uint16_t column, std::uint16_t row, std::uint8_t ch);
// Blanks (0020h) with attribute E1h. Corners in any order; 0 counts as 1.
void clear_box(Console& con, std::uint16_t left, std::uint16_t top, std::uint16_t right,
               std::uint16_t bottom);
// Attributes only. Corners as for clear_box.
void fill_attribute(Console& con, std::uint16_t left, std::uint16_t top, std::uint16_t right,
                    std::uint16_t bottom, std::uint16_t colour, std::uint16_t flags);
// put_string, then fill_attribute over exactly the cells of its bytes.
void put_text(Console& con, std::uint16_t column, std::uint16_t row, std::string_view text,
              std::uint16_t colour, std::uint16_t flags);
void set_cursor_visible(Console& con, bool on);
// Sets high_resolution and the plane segments from BIOS byte 0000:0501h.
void select_text_planes(Console& con);

}  // namespace kumo::console
