#include "console/line_editor.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/edit_key.h"
#include "console/text_screen.h"
#include "platform/key_codes.h"
#include "platform/pc98_keyboard.h"

namespace kumo::console {

namespace {

constexpr std::uint16_t kMaxField = 128;

struct Editor {
  Console& con;
  EditField& f;
  std::uint16_t column, row;

  std::uint16_t length() const {
    return static_cast<std::uint16_t>(strnlen(f.buffer, f.max_length - 1u));
  }
  bool lead_at(std::uint16_t p) const {
    return is_lead_byte(static_cast<std::uint8_t>(f.buffer[p])) && p + 1 < length();
  }
  std::uint16_t char_bytes(std::uint16_t p) const { return lead_at(p) ? 2 : 1; }
  // Walks the text from its start: does p hold the second byte of a pair?
  bool second_byte(std::uint16_t p) const {
    std::uint16_t i = 0;
    while (i < p) i = static_cast<std::uint16_t>(i + char_bytes(i));
    return i != p;
  }

  void place_cursor() {
    con.machine.screen.cursor_position(static_cast<std::uint16_t>(f.field_offset + 2 * f.cursor));
  }
  void set_form() {
    con.machine.screen.cursor_form(f.overwrite ? platform::CursorForm::underline
                                               : platform::CursorForm::block);
  }
  void flush() { con.machine.keyboard.console_flush(); }

  void redraw() {
    con.screen.lead_waiting = false;
    std::uint16_t offset = f.field_offset;
    for (std::uint16_t i = 0; i < f.max_length; ++i) offset = put_text_byte(con, offset, ' ');
    fill_attribute(con, column, row, static_cast<std::uint16_t>(column + f.max_length - 1), row, 7,
                   0);
    put_string(con, column, row, std::string_view(f.buffer, length()));
  }

  void remove_at(std::uint16_t p, std::uint16_t count) {
    const std::uint16_t n = length();
    std::memmove(f.buffer + p, f.buffer + p + count, n - p - count + 1u);
  }

  void move_right() {
    flush();
    if (f.cursor < f.max_length - 1 && f.cursor < length()) f.cursor += char_bytes(f.cursor);
    place_cursor();
  }
  void move_left() {
    flush();
    if (f.cursor > 0) {
      --f.cursor;
      if (second_byte(f.cursor)) --f.cursor;
    }
    place_cursor();
  }
  void erase() {
    flush();
    const std::uint16_t n = length();
    if (n == 0) return;
    if (f.cursor < n) remove_at(f.cursor, char_bytes(f.cursor));
    redraw();
    place_cursor();
  }

  void store(std::uint8_t c) {
    const std::uint16_t last = static_cast<std::uint16_t>(f.max_length - 1);
    // A two-byte character needs two places; with one left it is refused
    // whole, its second byte thrown away with the rest of the key.
    if (f.cursor >= last || (is_lead_byte(c) && f.cursor + 1 >= last)) {
      if (f.cursor < last) flush();
      place_cursor();
      return;
    }
    const std::uint16_t n = length();
    if (f.overwrite && f.cursor == n) {
      f.buffer[f.cursor] = static_cast<char>(c);
      f.buffer[f.cursor + 1] = '\0';
      ++f.cursor;
    } else if (f.overwrite) {
      const bool old_was_lead = lead_at(f.cursor);
      f.buffer[f.cursor] = static_cast<char>(c);
      ++f.cursor;
      // No second half of the overwritten character may stay behind.
      if (!is_lead_byte(c) && old_was_lead && f.cursor < length()) remove_at(f.cursor, 1);
    } else {
      std::memmove(f.buffer + f.cursor + 1, f.buffer + f.cursor, n - f.cursor + 1u);
      f.buffer[f.cursor] = static_cast<char>(c);
      if (n + 1u > last) {
        f.buffer[last] = '\0';
        // The cut keeps characters whole: no lone lead byte at the end.
        const auto end = static_cast<std::uint16_t>(last - 1);
        if (end > f.cursor && is_lead_byte(static_cast<std::uint8_t>(f.buffer[end])) &&
            !second_byte(end)) {
          f.buffer[end] = '\0';
        }
      }
      ++f.cursor;
    }
    redraw();
    place_cursor();
  }
};

}  // namespace

bool edit_line(Console& con, std::uint16_t column, std::uint16_t row, char* buffer,
               std::uint16_t max_length, std::uint16_t cursor_index, bool overwrite) {
  if (buffer == nullptr || max_length == 0) return false;
  column = column == 0 ? 1 : column;
  row = row == 0 ? 1 : row;
  EditField& f = con.edit;
  f.buffer = buffer;
  f.max_length = std::min(max_length, kMaxField);
  f.field_offset = cell_offset(column, row);
  Editor ed{con, f, column, row};
  f.buffer[ed.length()] = '\0';
  f.cursor = std::min(cursor_index, ed.length());
  f.overwrite = overwrite;

  auto& keys = con.machine.keyboard;
  ed.place_cursor();
  put_string(con, column, row, std::string_view(f.buffer, ed.length()));
  ed.set_form();
  ed.flush();
  con.machine.screen.cursor_display(true);

  bool accepted = false;
  for (;;) {
    const std::uint8_t c = keys.console_wait_char();
    const std::uint8_t s = keys.last_key_number() & 0x7F;
    const EditKey action = edit_key(s, c, keys.last_shift_state());
    if (action == EditKey::cancel) break;
    if (action == EditKey::accept) {
      accepted = true;
      break;
    }
    switch (action) {
      case EditKey::none:
        ed.place_cursor();
        break;
      case EditKey::right:
        ed.move_right();
        break;
      case EditKey::left:
        ed.move_left();
        break;
      case EditKey::start:
        ed.flush();
        f.cursor = 0;
        ed.place_cursor();
        break;
      case EditKey::end:
        ed.flush();
        f.cursor = ed.length();
        ed.place_cursor();
        break;
      case EditKey::erase:
        ed.erase();
        break;
      case EditKey::backspace:
        if (f.cursor > 0) {
          ed.move_left();
          ed.erase();
        }
        break;
      case EditKey::toggle:
        ed.flush();
        f.overwrite = !f.overwrite;
        ed.set_form();
        ed.place_cursor();
        break;
      case EditKey::flush:
        keys.bios_flush();
        break;
      case EditKey::store:
        ed.store(c);
        break;
      case EditKey::cancel:
      case EditKey::accept:
        break;
    }
  }
  con.machine.screen.cursor_display(false);
  f.overwrite = false;
  ed.set_form();
  return accepted;
}

}  // namespace kumo::console
