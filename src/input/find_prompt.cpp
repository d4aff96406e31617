#include "input/find_prompt.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/find_entry.h"
#include "catalog/list_screen.h"
#include "catalog/scan.h"
#include "console/edit_key.h"
#include "console/key_access.h"
#include "console/text_screen.h"
#include "core/selector.h"
#include "core/selector_state.h"
#include "input/key_map.h"
#include "platform/key_codes.h"
#include "platform/text_vram.h"

namespace kumo::input {

namespace {

using platform::kColumns;
constexpr std::uint16_t kLabelColumn = 5;
constexpr std::uint16_t kLabelWidth = 6;
constexpr std::string_view kLabel = " Find ";
constexpr std::uint16_t kTextColumn = kLabelColumn + kLabelWidth + 1;
// No name or comment is longer, so a longer text could match nothing.
constexpr std::size_t kTextBytes = core::kCommentBytes;
constexpr std::uint8_t kNextKey = '/';
constexpr platform::KeyCode kCtrlN = platform::ctrl_code('n');

std::uint16_t u16(std::int64_t value) {
  return static_cast<std::uint16_t>(value);
}

// Where the bar stands: a page and a screen row of it.
struct Place {
  std::int16_t page = 0;
  std::int16_t row = 0;
  bool operator==(const Place&) const = default;
};

Place place_of(const core::Selector& sel) {
  return {sel.current_page, sel.state.cursor_row};
}

std::int32_t index_of(const core::Selector& sel) {
  return std::int32_t{sel.current_page} * sel.geometry.rows_per_page + sel.state.cursor_row -
         core::kFirstListRow;
}

Place place_at(const core::Selector& sel, std::int32_t index) {
  const std::int32_t rows = sel.geometry.rows_per_page;
  return {static_cast<std::int16_t>(index / rows),
          static_cast<std::int16_t>(core::kFirstListRow + index % rows)};
}

// The bar to a place, drawing its page when it is another one. The page
// and row are the state's, so whatever is stored next keeps them.
void move_bar(core::Selector& sel, Place to) {
  if (to == place_of(sel)) return;
  draw_highlight(sel, false);
  if (to.page != sel.current_page) {
    sel.current_page = to.page;
    static_cast<void>(catalog::draw_page(sel, 0));
  }
  sel.state.cursor_row = to.row;
  draw_highlight(sel, true);
}

// The bar to the first entry from `from` on that holds text; a beep, and
// the bar stays, when none does.
void jump(core::Selector& sel, std::string_view text, std::int32_t from) {
  const catalog::FindField field = sel.state.window == core::ListWindow::file_name
                                       ? catalog::FindField::name
                                       : catalog::FindField::comment;
  if (field == catalog::FindField::comment) catalog::read_waiting_comments(sel);
  const std::optional<std::int32_t> found =
      catalog::find_entry(*sel.catalog, sel.state.entry_count, field, text, from);
  if (!found) {
    console::beep(sel.console);
    return;
  }
  move_bar(sel, place_at(sel, *found));
}

// Where the last character of text begins, by the walk from its start.
std::size_t last_char_at(std::string_view text) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < text.size();) {
    at = i;
    i += console::is_lead_byte(static_cast<std::uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }
  return at;
}

// A lead byte still waiting for its second byte: no character to find yet.
bool pair_open(std::string_view text) {
  if (text.empty()) return false;
  const std::size_t at = last_char_at(text);
  return at + 1 == text.size() && console::is_lead_byte(static_cast<std::uint8_t>(text[at]));
}

std::string_view whole_chars(std::string_view text) {
  return pair_open(text) ? text.substr(0, text.size() - 1) : text;
}

// Both planes of one row, to put back cell for cell.
struct SavedRow {
  std::array<std::uint16_t, kColumns> chars{};
  std::array<std::uint16_t, kColumns> attrs{};
};

SavedRow save_row(const console::Console& con, std::uint16_t row) {
  SavedRow saved;
  for (std::uint16_t i = 0; i < kColumns; ++i) {
    const std::uint16_t offset = console::cell_offset(u16(i + 1), row);
    saved.chars[i] = console::load_cell(con, con.screen.char_segment, offset);
    saved.attrs[i] = console::load_cell(con, con.screen.attr_segment, offset);
  }
  return saved;
}

void restore_row(console::Console& con, std::uint16_t row, const SavedRow& saved) {
  for (std::uint16_t i = 0; i < kColumns; ++i) {
    const std::uint16_t offset = console::cell_offset(u16(i + 1), row);
    console::store_cell(con, con.screen.char_segment, offset, saved.chars[i]);
    console::store_cell(con, con.screen.attr_segment, offset, saved.attrs[i]);
  }
}

// The prompt in the legend's own colours: the row in UNDER_TITLE, the label
// where the first key's label stands, in FUNC_COMMAND, the text after it.
void draw_prompt(core::Selector& sel, std::string_view text) {
  console::Console& con = sel.console;
  const auto row = u16(sel.geometry.screen_lines);
  const core::ColourSetting& under = sel.colours[core::kUnderTitle];
  const core::ColourSetting& label = sel.colours[core::kFuncCommand];
  con.screen.lead_waiting = false;
  for (std::uint16_t column = 1; column <= kColumns; ++column)
    console::put_char(con, column, row, ' ');
  console::fill_attribute(con, 1, row, kColumns, row, u16(under.colour), u16(under.flags));
  console::put_string(con, kLabelColumn, row, kLabel);
  console::fill_attribute(con, kLabelColumn, row, u16(kLabelColumn + kLabelWidth - 1), row,
                          u16(label.colour), u16(label.flags));
  const std::string_view shown = whole_chars(text);
  console::put_string(con, kTextColumn, row, shown);
  con.machine.screen.cursor_position(console::cell_offset(u16(kTextColumn + shown.size()), row));
}

}  // namespace

void find_by_typing(core::Selector& sel) {
  console::Console& con = sel.console;
  platform::Keyboard& keys = con.machine.keyboard;
  const Place before = place_of(sel);
  const auto row = u16(sel.geometry.screen_lines);
  const SavedRow legend = save_row(con, row);
  std::string text;

  // Keys typed after the `/` are the text: nothing is thrown away here.
  draw_prompt(sel, text);
  con.machine.screen.cursor_form(platform::CursorForm::block);
  con.machine.screen.cursor_display(true);
  for (bool open = true; open;) {
    const std::uint8_t c = keys.console_wait_char();
    const std::uint8_t number = keys.last_key_number() & 0x7F;
    if (!pair_open(text) &&
        (c == kNextKey || platform::key_code(number, static_cast<char>(c)) == kCtrlN)) {
      // `//` goes on with the text kept last.
      if (text.empty()) text = sel.find_text;
      if (text.empty()) {
        console::beep(con);
      } else {
        jump(sel, text, index_of(sel) + 1);
      }
      draw_prompt(sel, text);
      continue;
    }
    switch (console::edit_key(number, c, keys.last_shift_state())) {
      case console::EditKey::cancel:
        move_bar(sel, before);
        open = false;
        break;
      case console::EditKey::accept:
        if (!whole_chars(text).empty()) sel.find_text = std::string(whole_chars(text));
        open = false;
        break;
      case console::EditKey::backspace:
        if (text.empty()) break;
        text.erase(last_char_at(text));
        if (text.empty()) {
          move_bar(sel, before);
        } else if (!pair_open(text)) {
          jump(sel, text, 0);
        }
        draw_prompt(sel, text);
        break;
      case console::EditKey::store: {
        // As in the line editor, a two-byte character without room for
        // both bytes is refused whole.
        const bool lead = !pair_open(text) && console::is_lead_byte(c);
        if (text.size() + (lead ? 2 : 1) > kTextBytes) {
          keys.console_flush();
          break;
        }
        text.push_back(static_cast<char>(c));
        if (!pair_open(text)) jump(sel, text, 0);
        draw_prompt(sel, text);
        break;
      }
      case console::EditKey::flush:
        keys.bios_flush();
        break;
      case console::EditKey::none:
        break;
      case console::EditKey::right:
      case console::EditKey::left:
      case console::EditKey::start:
      case console::EditKey::end:
      case console::EditKey::erase:
      case console::EditKey::toggle:
        // The text is only typed at its end; what else such a key gave on
        // the console (INS's and DEL's ESC sequences) goes with it.
        keys.console_flush();
        break;
    }
  }
  con.machine.screen.cursor_display(false);
  restore_row(con, row, legend);
}

void find_next(core::Selector& sel) {
  if (sel.find_text.empty()) {
    console::beep(sel.console);
    return;
  }
  jump(sel, sel.find_text, index_of(sel) + 1);
}

}  // namespace kumo::input
