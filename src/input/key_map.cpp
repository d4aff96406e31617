#include "input/key_map.h"

#include <cstdint>

#include "console/clock_display.h"
#include "console/key_access.h"
#include "console/palette.h"
#include "console/text_screen.h"
#include "core/entry.h"
#include "core/screen_height.h"
#include "core/selector.h"
#include "input/help_screen.h"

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
};

struct Binding {
  std::uint16_t code;
  Key key;
};

// Whole KeyCodes: the character byte tells e.g. CTRL+M (2F0Dh) from RETURN
// (1C0Dh), and keys outside this table (f·7 to f·9 among them) do nothing.
constexpr Binding kBindings[] = {
    {0x3A00, Key::up},               // UP
    {0x1205, Key::up},               // CTRL+E
    {0x3D00, Key::down},             // DOWN
    {0x2A18, Key::down},             // CTRL+X
    {0x3C00, Key::right},            // RIGHT
    {0x1F04, Key::right},            // CTRL+D
    {0x3B00, Key::left},             // LEFT
    {0x1E13, Key::left},             // CTRL+S
    {0x3600, Key::roll_up},          // ROLL UP
    {0x1312, Key::roll_up},          // CTRL+R
    {0x3700, Key::roll_down},        // ROLL DOWN
    {0x2B03, Key::roll_down},        // CTRL+C
    {0x1C0D, Key::act},              // RETURN
    {0x2F0D, Key::act},              // CTRL+M
    {0x1245, Key::edit},             // E
    {0x1265, Key::edit},             // e
    {0x2C56, Key::view},             // V
    {0x2C76, Key::view},             // v
    {0x2046, Key::sort_by_name},     // F
    {0x2066, Key::sort_by_name},     // f
    {0x6300, Key::sort_by_name},     // f·2
    {0x2B43, Key::sort_by_comment},  // C
    {0x2B63, Key::sort_by_comment},  // c
    {0x6400, Key::sort_by_comment},  // f·3
    {0x2147, Key::rescan},           // G
    {0x2167, Key::rescan},           // g
    {0x6200, Key::rescan},           // f·1
    {0x1F44, Key::erase},            // D
    {0x1F64, Key::erase},            // d
    {0x6500, Key::erase},            // f·4
    {0x1352, Key::rename},           // R
    {0x1372, Key::rename},           // r
    {0x6600, Key::rename},           // f·5
    {0x2E4E, Key::create},           // N
    {0x2E6E, Key::create},           // n
    {0x6700, Key::create},           // f·6
    {0x244B, Key::check},            // K
    {0x246B, Key::check},            // k
    {0x2248, Key::shell},            // H
    {0x2268, Key::shell},            // h
    {0x6B00, Key::shell},            // f·10
    {0x295A, Key::vz},               // Z
    {0x297A, Key::vz},               // z
    {0x001B, Key::quit},             // ESC
    {0x1051, Key::quit},             // Q
    {0x1071, Key::quit},             // q
    {0x3F00, Key::help},             // HELP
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
  return state.window == core::kFileNameWindow;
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
  return choose_for_entry(state, core::kActOnSelection);
}

[[noreturn]] void leave(core::Selector& sel, core::CommandCode command) {
  sel.state.command = command;
  core::leave_selector(sel);
}

// Acts on one key; true when it chose a command for the main loop.
bool act(core::Selector& sel, Key key, std::uint16_t shift) {
  SelectorState& state = sel.state;
  console::Console& con = sel.console;
  const bool with_shift = (shift & core::kOptionShift) != 0;
  switch (key) {
    case Key::up:
      if (with_shift) return choose(state, core::kPreviousPage);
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
      if (with_shift) return choose(state, core::kNextPage);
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
      if (with_shift) return choose(state, core::kNextPage);
      if (!in_file_name_window(state)) {
        console::beep(con);
      } else {
        draw_highlight(sel, false);
        state.window = core::kCommentWindow;
        draw_highlight(sel, true);
        console::click(con);
      }
      return false;
    case Key::left:
      if (with_shift) return choose(state, core::kPreviousPage);
      if (in_file_name_window(state)) {
        console::beep(con);
      } else {
        draw_highlight(sel, false);
        state.window = core::kFileNameWindow;
        draw_highlight(sel, true);
        console::click(con);
      }
      return false;
    case Key::roll_up:
      draw_highlight(sel, false);
      return choose(state, core::kPreviousPage);
    case Key::roll_down:
      draw_highlight(sel, false);
      return choose(state, core::kNextPage);
    case Key::act:
      // The whole byte travels: the actions test SHIFT, GRPH and CTRL, and
      // CAPS or kana change nothing.
      return act_on_entry(state, static_cast<std::int16_t>(shift));
    case Key::edit:
    case Key::view:
      if (in_file_name_window(state)) return false;
      return act_on_entry(state, key == Key::edit ? 1 : 0);
    case Key::sort_by_name:
      state.sort_mode = core::kByName;
      return choose(state, core::kSort);
    case Key::sort_by_comment:
      state.sort_mode = core::kByComment;
      return choose(state, core::kSort);
    case Key::rescan:
      state.sort_mode = core::kDirectoryOrder;
      return choose(state, core::kRescan);
    case Key::erase:
      return choose_for_entry(state, core::kDelete);
    case Key::rename:
      return choose_for_entry(state, core::kRename);
    case Key::create:
      // The new-file path turns the row into an index once the name is known.
      return choose(state, core::kNewBatch);
    case Key::check:
      return choose_for_entry(state, core::kCheckErrorlevels);
    case Key::shell:
      leave(sel, core::kShell);
    case Key::vz:
      leave(sel, core::kVz);
    case Key::quit:
      if (with_shift) leave(sel, core::kVzConsole);
      draw_highlight(sel, false);
      return choose(state, core::kQuit);
    case Key::help:
      show_help(sel);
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

void read_command(core::Selector& sel) {
  console::Console& con = sel.console;
  for (;;) {
    // The clock runs, and the system gets its idle call, on every pass.
    console::show_time(con, kClockColumn, kClockRow);
    if (sel.machine().screen.height_changed()) {
      core::follow_new_height(sel);
      draw_highlight(sel, true);
      continue;
    }
    const std::uint16_t shift = console::shift_state(con);
    const std::uint16_t code = console::poll_key(con);
    if (act(sel, key_of(code), shift)) return;
    draw_highlight(sel, true);
  }
}

}  // namespace kumo::input
