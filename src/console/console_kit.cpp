#include "console/console_kit.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/text_screen.h"
#include "platform/crt_bios.h"
#include "platform/text_vram.h"

namespace kumo::console {

namespace {

constexpr std::int64_t kRowBytes = platform::kRowBytes;
constexpr std::uint16_t kBlank = 0x0020;
constexpr std::uint16_t kHorizontalLine = 0x0095;
constexpr std::uint8_t kSideLine = 0x10;  // vertical line at the cell's left edge
// The attribute plane lies 2000h bytes (200h paragraphs) above its character plane.
constexpr std::uint16_t kAttributePlaneDistance = 0x0200;
constexpr std::int64_t kNoCell = -1;

void write_console(Console& con, std::string_view bytes) {
  for (const char c : bytes) con.machine.screen.console_out(static_cast<std::uint8_t>(c));
}

// The left half of a character that takes two cells: JIS rows 29h-2Bh are
// drawn in one cell, and a single-byte character has high byte 00h.
bool is_left_half(std::uint16_t word) {
  const unsigned low = word & 0xFF;
  const unsigned high = word >> 8;
  if ((word & 0x8000) != 0 || high == 0) return false;
  if (low >= 0x09 && low <= 0x0B) return false;
  return low >= 0x01 && low <= 0x5D;
}

bool is_right_half(std::uint16_t word) {
  return (word & 0x8000) != 0;
}

// The cells beside one row of a box, from its first to its last cell, whose
// character the box's edge cuts in two: left of the first cell a left half,
// right of the last a right half. Left alone they would show half a glyph.
std::array<std::int64_t, 2> cut_halves_of_row(const Console& con, std::int64_t first,
                                              std::int64_t last) {
  const std::uint16_t segment = con.box_segment;
  std::array<std::int64_t, 2> cut{kNoCell, kNoCell};
  if (first > 0 && is_left_half(load_cell(con, segment, first - 2))) cut[0] = first - 2;
  if (is_right_half(load_cell(con, segment, last + 2))) cut[1] = last + 2;
  return cut;
}

// The corners of a box in any order, 0 counted as 1, as 0-based cells.
struct BoxCells {
  std::int64_t left;
  std::int64_t top;
  std::int64_t right;
  std::int64_t bottom;
};
BoxCells box_cells(std::uint16_t left, std::uint16_t top, std::uint16_t right,
                   std::uint16_t bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const auto cell = [](std::uint16_t v) { return v == 0 ? std::int64_t{0} : std::int64_t{v} - 1; };
  return {cell(left), cell(top), cell(right), cell(bottom)};
}

}  // namespace

void clear_screen(Console& con) {
  write_console(con, "\x1B[2J");
}
void hide_key_line(Console& con) {
  write_console(con, "\x1B[>1h");
}
void show_key_line(Console& con) {
  write_console(con, "\x1B[>1l");
}

void select_box_segment(Console& con) {
  const bool high = platform::high_resolution_flags(
      con.machine.screen.bios_byte(platform::kMachineFlagsSegment, platform::kMachineFlagsOffset));
  con.box_segment = high ? platform::kCharPlaneHigh : platform::kCharPlaneNormal;
}

std::vector<std::int64_t> cut_half_cells(const Console& con, std::uint16_t left_column,
                                         std::uint16_t top_row, std::uint16_t right_column,
                                         std::uint16_t bottom_row) {
  const auto [left, top, right, bottom] = box_cells(left_column, top_row, right_column, bottom_row);
  const std::int64_t limit = std::int64_t{con.screen.cell_limit} * 2;
  std::vector<std::int64_t> cells;
  for (std::int64_t row = top; row <= bottom; ++row) {
    const std::int64_t first = row * kRowBytes + left * 2;
    if (first >= limit) break;
    for (const std::int64_t cell : cut_halves_of_row(con, first, row * kRowBytes + right * 2)) {
      if (cell != kNoCell) cells.push_back(cell);
    }
  }
  return cells;
}

void draw_box(Console& con, std::uint16_t left_column, std::uint16_t top_row,
              std::uint16_t right_column, std::uint16_t bottom_row, std::uint8_t frame_attribute,
              std::uint8_t interior_attribute, std::uint8_t style) {
  const auto [left, top, right, bottom] = box_cells(left_column, top_row, right_column, bottom_row);
  const std::uint16_t chars = con.box_segment;
  const auto attrs = static_cast<std::uint16_t>(con.box_segment + kAttributePlaneDistance);
  const std::uint16_t corner = (style & 1) != 0 ? 0x9C : 0x98;
  const auto line_attr = static_cast<std::uint16_t>(frame_attribute & ~kSideLine & 0xFF);
  const auto side_attr = static_cast<std::uint16_t>(frame_attribute | kSideLine);
  const std::int64_t limit = std::int64_t{con.screen.cell_limit} * 2;

  for (std::int64_t row = top; row <= bottom; ++row) {
    const std::int64_t first = row * kRowBytes + left * 2;
    if (first >= limit) break;
    const std::int64_t last = row * kRowBytes + right * 2;
    for (const std::int64_t cell : cut_halves_of_row(con, first, last)) {
      if (cell != kNoCell) store_cell(con, chars, cell, kBlank);
    }

    const bool rule = row == top || row == bottom;
    // Lower corners win on a box of one row, as the bottom row comes last.
    const std::uint16_t lower = row == bottom ? 2 : 0;
    for (std::int64_t offset = first; offset <= last && offset < limit; offset += 2) {
      std::uint16_t ch = kBlank;
      std::uint16_t attr = interior_attribute;
      if (rule) {
        ch = offset == last    ? static_cast<std::uint16_t>(corner + lower + 1)
             : offset == first ? static_cast<std::uint16_t>(corner + lower)
                               : kHorizontalLine;
        attr = line_attr;
      } else if (offset == first || offset == last) {
        attr = side_attr;
      }
      store_cell(con, chars, offset, ch);
      store_cell(con, attrs, offset, attr);
    }
  }
}

}  // namespace kumo::console
