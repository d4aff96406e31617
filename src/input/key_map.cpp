#include "input/key_map.h"

#include <cstdint>

#include "catalog/screen_height.h"
#include "console/clock_display.h"
#include "console/key_access.h"
#include "console/palette.h"
#include "console/text_screen.h"
#include "core/selector.h"
#include "input/find_prompt.h"
#include "input/help_screen.h"
#include "input/pointer_map.h"
#include "platform/key_codes.h"

namespace kumo::input {

namespace {

using core::SelectorState;

constexpr std::uint16_t kClockColumn = 72;
constexpr std::uint16_t kClockRow = 1;
using core::kFirstListRow;

// What a key does; several KeyCodes share one meaning.
enum class Key {
  none,
  up,
  down,
  right,
  left,
  roll_up,
  roll_down,
  act,
  edit,
  view,
  sort_by_name,
  sort_by_comment,
  rescan,
  erase,
  rename,
  create,
  check,
  shell,
  vz,
  quit,
  help,
  find,
  find_next,
  commands_screen,
};

struct Binding {
  std::uint16_t code;
  Key key;
};

// Whole KeyCodes: the character byte tells e.g. CTRL+M (2F0Dh) from RETURN
// (1C0Dh), and keys outside this table (f·7 to f·9 among them) do nothing.
constexpr Binding kBindings[] = {
    {platform::kUp, Key::up},
    {platform::ctrl_code('e'), Key::up},
    {platform::kDown, Key::down},
    {platform::ctrl_code('x'), Key::down},
    {platform::kRight, Key::right},
    {platform::ctrl_code('d'), Key::right},
    {platform::kLeft, Key::left},
    {platform::ctrl_code('s'), Key::left},
    {platform::kRollUp, Key::roll_up},
    {platform::ctrl_code('r'), Key::roll_up},
    {platform::kRollDown, Key::roll_down},
    {platform::ctrl_code('c'), Key::roll_down},
    {platform::kReturn, Key::act},
    {platform::ctrl_code('m'), Key::act},
    {platform::typed_code('E'), Key::edit},
    {platform::typed_code('e'), Key::edit},
    {platform::typed_code('V'), Key::view},
    {platform::typed_code('v'), Key::view},
    {platform::typed_code('F'), Key::sort_by_name},
    {platform::typed_code('f'), Key::sort_by_name},
    {platform::function_code(2), Key::sort_by_name},
    {platform::typed_code('C'), Key::sort_by_comment},
    {platform::typed_code('c'), Key::sort_by_comment},
    {platform::function_code(3), Key::sort_by_comment},
    {platform::typed_code('G'), Key::rescan},
    {platform::typed_code('g'), Key::rescan},
    {platform::function_code(1), Key::rescan},
    {platform::typed_code('D'), Key::erase},
    {platform::typed_code('d'), Key::erase},
    {platform::function_code(4), Key::erase},
    {platform::typed_code('R'), Key::rename},
    {platform::typed_code('r'), Key::rename},
    {platform::function_code(5), Key::rename},
    {platform::typed_code('N'), Key::create},
    {platform::typed_code('n'), Key::create},
    {platform::function_code(6), Key::create},
    {platform::typed_code('K'), Key::check},
    {platform::typed_code('k'), Key::check},
    {platform::typed_code('H'), Key::shell},
    {platform::typed_code('h'), Key::shell},
    {platform::function_code(10), Key::shell},
    {platform::typed_code('Z'), Key::vz},
    {platform::typed_code('z'), Key::vz},
    {platform::kEsc, Key::quit},
    {platform::typed_code('Q'), Key::quit},
    {platform::typed_code('q'), Key::quit},
    {platform::kHelp, Key::help},
    {platform::typed_code('/'), Key::find},
    {platform::ctrl_code('n'), Key::find_next},
    // Not the PC-98's: what the commands wrote, as Midnight Commander's Ctrl-O
    // shows it.
    {platform::ctrl_code('o'), Key::commands_screen},
};

Key key_of(std::uint16_t code) {
  for (const Binding& b : kBindings) {
    if (b.code == code) return b.key;
  }
  return Key::none;
}

std::int16_t shifted(std::int16_t row, int by) {
  return static_cast<std::int16_t>(row + by);
}

bool in_file_name_window(const SelectorState& state) {
  return state.window == core::ListWindow::file_name;
}

void paint_bar(core::Selector& sel, std::int16_t row, bool on) {
  const bool names = in_file_name_window(sel.state);
  const std::uint16_t left = names ? 2 : 16;
  const std::uint16_t right = names ? 13 : 79;
  // Cyan reverse in the name window, white reverse in the comment window;
  // the list's own white where the bar is not.
  const std::uint16_t colour = on && names ? console::kCyan : console::kWhite;
  const std::uint16_t flags = on ? console::kReverse : console::kPlain;
  const auto r = static_cast<std::uint16_t>(row);
  console::fill_attribute(sel.console, left, r, right, r, colour, flags);
}

// Leaves a command for the main loop: read_command returns.
bool choose(SelectorState& state, core::CommandCode command) {
  state.command = command;
  return true;
}

// An action on the entry under the cursor works on the row index in the page.
bool choose_for_entry(SelectorState& state, core::CommandCode command) {
  core::cursor_to_row_index(state);
  return choose(state, command);
}

bool act_on_entry(SelectorState& state, std::int16_t options) {
  state.action_window = state.window;
  state.options = options;
  return choose_for_entry(state, core::CommandCode::act_on_selection);
}

// Acts on one key; true when it chose a command for the main loop.
bool act(core::Selector& sel, Key key, std::uint16_t shift) {
  SelectorState& state = sel.state;
  console::Console& con = sel.console;
  const bool with_shift = (shift & core::kOptionShift) != 0;
  switch (key) {
    case Key::up:
      if (with_shift) return choose(state, core::CommandCode::previous_page);
      if (state.cursor_row <= kFirstListRow) {
        console::beep(con);
      } else {
        draw_highlight(sel, false);
        state.cursor_row = shifted(state.cursor_row, -1);
        draw_highlight(sel, true);
        console::click(con);
      }
      return false;
    case Key::down:
      if (with_shift) return choose(state, core::CommandCode::next_page);
      // On the last page the cursor may stand one row past the last entry,
      // on the end marker, but no further.
      if (state.page == state.last_page && state.cursor_row > state.last_page_rows + 3) {
        console::beep(con);
      } else if (state.cursor_row >= sel.geometry.last_list_row) {
        console::beep(con);
      } else {
        state.cursor_row = shifted(state.cursor_row, 1);
        draw_highlight(sel, true);
        console::click(con);
        paint_bar(sel, shifted(state.cursor_row, -1), false);
      }
      return false;
    case Key::right:
      if (with_shift) return choose(state, core::CommandCode::next_page);
      if (!in_file_name_window(state)) {
        console::beep(con);
      } else {
        draw_highlight(sel, false);
        state.window = core::ListWindow::comment;
        draw_highlight(sel, true);
        console::click(con);
      }
      return false;
    case Key::left:
      if (with_shift) return choose(state, core::CommandCode::previous_page);
      if (in_file_name_window(state)) {
        console::beep(con);
      } else {
        draw_highlight(sel, false);
        state.window = core::ListWindow::file_name;
        draw_highlight(sel, true);
        console::click(con);
      }
      return false;
    case Key::roll_up:
      draw_highlight(sel, false);
      return choose(state, core::CommandCode::previous_page);
    case Key::roll_down:
      draw_highlight(sel, false);
      return choose(state, core::CommandCode::next_page);
    case Key::act:
      // The whole byte travels: the actions test SHIFT, GRPH and CTRL, and
      // CAPS or kana change nothing.
      return act_on_entry(state, static_cast<std::int16_t>(shift));
    case Key::edit:
    case Key::view:
      if (in_file_name_window(state)) return false;
      return act_on_entry(state, key == Key::edit ? 1 : 0);
    case Key::sort_by_name:
      state.sort_mode = core::SortMode::by_name;
      return choose(state, core::CommandCode::sort);
    case Key::sort_by_comment:
      state.sort_mode = core::SortMode::by_comment;
      return choose(state, core::CommandCode::sort);
    case Key::rescan:
      state.sort_mode = core::SortMode::directory_order;
      return choose(state, core::CommandCode::rescan);
    case Key::erase:
      return choose_for_entry(state, core::CommandCode::delete_batch);
    case Key::rename:
      return choose_for_entry(state, core::CommandCode::rename_batch);
    case Key::create:
      // The new-file path turns the row into an index once the name is known.
      return choose(state, core::CommandCode::new_batch);
    case Key::check:
      return choose_for_entry(state, core::CommandCode::check_errorlevels);
    case Key::shell:
      return choose(state, core::CommandCode::shell);
    case Key::vz:
      return choose(state, core::CommandCode::vz);
    case Key::quit:
      if (with_shift) return choose(state, core::CommandCode::vz_console);
      draw_highlight(sel, false);
      return choose(state, core::CommandCode::quit);
    case Key::help:
      show_help(sel);
      return false;
    case Key::find:
      find_by_typing(sel);
      return false;
    case Key::find_next:
      find_next(sel);
      return false;
    case Key::commands_screen:
      sel.machine().screen.show_host_screen();
      return false;
    case Key::none:
      return false;
  }
  return false;
}

}  // namespace

void draw_highlight(core::Selector& sel, bool on) {
  paint_bar(sel, sel.state.cursor_row, on);
}

core::CommandCode read_command(core::Selector& sel) {
  console::Console& con = sel.console;
  LastClick last_click;
  for (;;) {
    // The clock runs, and the system gets its idle call, on every pass.
    console::show_time(con, kClockColumn, kClockRow);
    if (sel.machine().screen.height_changed()) {
      catalog::follow_new_height(sel);
      draw_highlight(sel, true);
      continue;
    }
    std::uint16_t shift = console::shift_state(con);
    const platform::KeyOrPointer input = console::poll_key_or_pointer(con);
    std::uint16_t code = input.code;
    if (input.pointer) {
      const PointerKey stands_for = follow_pointer(sel, *input.pointer, last_click);
      code = stands_for.code;
      shift = stands_for.shift;
    }
    if (act(sel, key_of(code), shift)) return static_cast<core::CommandCode>(sel.state.command);
    draw_highlight(sel, true);
  }
}

}  // namespace kumo::input
