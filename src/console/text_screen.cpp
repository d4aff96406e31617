#include "console/text_screen.h"

#include <algorithm>
#include <utility>

#include "console/console.h"
#include "platform/crt_bios.h"
#include "platform/text_vram.h"

namespace kumo::console {

namespace {

constexpr std::int64_t kRowBytes = platform::kRowBytes;
constexpr std::uint16_t kBlank = 0x0020;
constexpr std::uint8_t kBlankAttribute = 0xE1;

bool on_screen(const Console& con, std::int64_t offset) {
  return offset >= 0 && offset < std::int64_t{con.screen.cell_limit} * 2 && offset <= 0xFFFF;
}

// The offset of a cell without the 16-bit wrap of cell_offset: a row or
// column 0 lands before the screen, a huge one past it.
std::int64_t wide_offset(std::uint16_t column, std::uint16_t row) {
  return (std::int64_t{row} - 1) * kRowBytes + (std::int64_t{column} - 1) * 2;
}

// The writer itself, on wide offsets; put_text_byte is its 16-bit face.
std::int64_t write_text_byte(Console& con, std::int64_t offset, std::uint8_t byte) {
  TextScreen& screen = con.screen;
  if (screen.lead_waiting) {
    screen.lead_waiting = false;
    if (is_trail_byte(byte)) {
      unsigned s1 = screen.pending_lead;
      unsigned s2 = byte;
      if (s1 >= 0xA0) s1 -= 0x40;
      s1 -= 0x70;
      if (s2 >= 0x80) s2 -= 1;
      unsigned j1 = s1 * 2 - 1;
      if (s2 >= 0x9E) {
        j1 += 1;
        s2 -= 0x5E;
      }
      const unsigned j2 = s2 - 0x1F;
      const unsigned k = j1 - 0x20;
      const auto code = static_cast<std::uint16_t>(j2 << 8 | k);
      store_cell(con, screen.char_segment, offset, code);
      // The character generator draws JIS rows 29h-2Bh half-width.
      if (k == 9 || k == 10 || k == 11) return offset + 2;
      store_cell(con, screen.char_segment, offset + 2, static_cast<std::uint16_t>(code | 0x8000));
      return offset + 4;
    }
    // A broken pair: the lead's cell keeps what it had.
    offset += 2;
  }
  if (is_lead_byte(byte)) {
    screen.pending_lead = byte;
    screen.lead_waiting = true;
    return offset;
  }
  store_cell(con, screen.char_segment, offset, byte);
  return offset + 2;
}

struct Rectangle {
  std::int64_t first = 0;  // offset of the top-left cell
  std::int64_t width = 0;
  std::int64_t height = 0;
};

Rectangle normalise(std::uint16_t left, std::uint16_t top, std::uint16_t right,
                    std::uint16_t bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  if (left == 0) left = 1;
  if (top == 0) top = 1;
  if (right == 0) right = 1;
  if (bottom == 0) bottom = 1;
  return {wide_offset(left, top), std::int64_t{right} - left + 1, std::int64_t{bottom} - top + 1};
}

// Offsets only grow, so the walk stops at the end of the screen: a huge
// rectangle costs no more than the screen.
void fill_rectangle(Console& con, std::uint16_t segment, const Rectangle& box, std::uint16_t word) {
  const std::int64_t limit = std::int64_t{con.screen.cell_limit} * 2;
  for (std::int64_t row = 0; row < box.height; ++row) {
    const std::int64_t start = box.first + row * kRowBytes;
    if (start >= limit) return;
    for (std::int64_t cell = 0; cell < box.width; ++cell) {
      const std::int64_t offset = start + cell * 2;
      if (offset >= limit) break;
      store_cell(con, segment, offset, word);
    }
  }
}

}  // namespace

void store_cell(Console& con, std::uint16_t segment, std::int64_t offset, std::uint16_t word) {
  if (!on_screen(con, offset)) return;
  con.machine.screen.store_word(segment, static_cast<std::uint16_t>(offset), word);
}

std::uint16_t load_cell(const Console& con, std::uint16_t segment, std::int64_t offset) {
  if (!on_screen(con, offset)) return 0;
  return con.machine.screen.load_word(segment, static_cast<std::uint16_t>(offset));
}

std::uint16_t cell_offset(std::uint16_t column, std::uint16_t row) {
  return static_cast<std::uint16_t>((row - 1) * platform::kRowBytes + (column - 1) * 2);
}

std::uint8_t compose_attribute(std::uint16_t colour, std::uint16_t flags) {
  return static_cast<std::uint8_t>(colour * 32 + 1 + flags);
}

bool is_lead_byte(std::uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
}

bool is_trail_byte(std::uint8_t byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

std::uint16_t put_text_byte(Console& con, std::uint16_t offset, std::uint8_t byte) {
  return static_cast<std::uint16_t>(write_text_byte(con, offset, byte));
}

void put_string(Console& con, std::uint16_t column, std::uint16_t row, std::string_view text) {
  con.screen.lead_waiting = false;
  std::int64_t offset = wide_offset(column, row);
  for (const char c : text) {
    if (c == '\0') break;
    offset = write_text_byte(con, offset, static_cast<std::uint8_t>(c));
  }
}

void put_char(Console& con, std::uint16_t column, std::uint16_t row, std::uint8_t ch) {
  store_cell(con, con.screen.char_segment, wide_offset(column, row), ch);
}

void clear_box(Console& con, std::uint16_t left, std::uint16_t top, std::uint16_t right,
               std::uint16_t bottom) {
  const Rectangle box = normalise(left, top, right, bottom);
  fill_rectangle(con, con.screen.char_segment, box, kBlank);
  fill_rectangle(con, con.screen.attr_segment, box, kBlankAttribute);
}

void fill_attribute(Console& con, std::uint16_t left, std::uint16_t top, std::uint16_t right,
                    std::uint16_t bottom, std::uint16_t colour, std::uint16_t flags) {
  fill_rectangle(con, con.screen.attr_segment, normalise(left, top, right, bottom),
                 compose_attribute(colour, flags));
}

void put_text(Console& con, std::uint16_t column, std::uint16_t row, std::string_view text,
              std::uint16_t colour, std::uint16_t flags) {
  put_string(con, column, row, text);
  const std::size_t length = std::min(text.find('\0'), text.size());
  // The colour goes on the cells the text's bytes start at, one a byte: an
  // empty text colours nothing, and a long one wraps like its text.
  fill_rectangle(con, con.screen.attr_segment,
                 {wide_offset(column, row), static_cast<std::int64_t>(length), 1},
                 compose_attribute(colour, flags));
}

void set_cursor_visible(Console& con, bool on) {
  con.machine.screen.cursor_display(on);
}

void select_text_planes(Console& con) {
  const bool high = platform::high_resolution_flags(
      con.machine.screen.bios_byte(platform::kMachineFlagsSegment, platform::kMachineFlagsOffset));
  con.screen.high_resolution = high;
  con.screen.char_segment = high ? platform::kCharPlaneHigh : platform::kCharPlaneNormal;
  con.screen.attr_segment = high ? platform::kAttrPlaneHigh : platform::kAttrPlaneNormal;
}

}  // namespace kumo::console
