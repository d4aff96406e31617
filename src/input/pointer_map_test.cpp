#include "input/pointer_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/console_setup.h"
#include "core/selector.h"
#include "core/untouched_test_support.h"
#include "input/key_map.h"
#include "platform/key_codes.h"
#include "platform/sim/sim_machine.h"

namespace kumo::input {
namespace {

using platform::PointerEvent;
using Kind = PointerTarget::Kind;

constexpr std::uint16_t kBeep = 0xA000;
constexpr std::uint16_t kClick = 0x1500;
constexpr core::ListWindow kNames = core::ListWindow::file_name;
constexpr core::ListWindow kComments = core::ListWindow::comment;
using core::test_support::kUntouched;

PointerEvent press_at(std::uint16_t column, std::uint16_t row, std::int64_t time_ms) {
  return {.action = PointerEvent::Action::press,
          .button = PointerEvent::Button::left,
          .column = column,
          .row = row,
          .shift = 0,
          .time_ms = time_ms};
}

TEST(PointerMap, DoubleClickIsASecondPressOnTheSameCellSoonAfter) {
  const LastClick first{.valid = true, .column = 20, .row = 8, .time_ms = 1000};
  struct Case {
    const char* what;
    LastClick before;
    PointerEvent press;
    bool is_double;
  };
  PointerEvent right = press_at(20, 8, 1100);
  right.button = PointerEvent::Button::right;
  PointerEvent release = press_at(20, 8, 1100);
  release.action = PointerEvent::Action::release;
  const Case cases[] = {
      {"at once", first, press_at(20, 8, 1000), true},
      {"400 ms after", first, press_at(20, 8, 1400), true},
      {"401 ms after", first, press_at(20, 8, 1401), false},
      {"the next column", first, press_at(21, 8, 1100), false},
      {"the next row", first, press_at(20, 9, 1100), false},
      {"no press before", LastClick{}, press_at(20, 8, 1100), false},
      // A clock read from another source may go back: no double click.
      {"earlier than the first", first, press_at(20, 8, 999), false},
      {"the right button", first, right, false},
      {"a release", first, release, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(is_double_click(c.before, c.press), c.is_double);
  }
}

TEST(PointerMap, CellsOfTheListScreen) {
  struct Case {
    std::uint16_t column, row;
    PointerTarget target;
  };
  const core::ScreenGeometry lines25{};
  const Case cases[] = {
      {2, 4, {Kind::list_row, kNames, 4, 0}},
      {14, 23, {Kind::list_row, kNames, 23, 0}},  // the window's frame on its right
      {16, 10, {Kind::list_row, kComments, 10, 0}},
      {80, 10, {Kind::list_row, kComments, 10, 0}},
      {1, 10, {}},   // the frame on the left
      {15, 10, {}},  // and between the windows
      {20, 3, {}},   // the heads
      {20, 24, {}},  // the frame's bottom
      {20, 1, {}},   // the title
      // The guide: f·1 in columns 5-10, each label six cells, one between,
      // three more before f·6 (43-48), f·10 in 71-76.
      {5, 25, {Kind::guide_key, core::ListWindow::none, 0, platform::function_code(1)}},
      {10, 25, {Kind::guide_key, core::ListWindow::none, 0, platform::function_code(1)}},
      {11, 25, {}},
      {12, 25, {Kind::guide_key, core::ListWindow::none, 0, platform::function_code(2)}},
      {38, 25, {Kind::guide_key, core::ListWindow::none, 0, platform::function_code(5)}},
      {39, 25, {}},
      {42, 25, {}},
      {43, 25, {Kind::guide_key, core::ListWindow::none, 0, platform::function_code(6)}},
      {57, 25, {Kind::guide_key, core::ListWindow::none, 0, platform::function_code(8)}},
      {76, 25, {Kind::guide_key, core::ListWindow::none, 0, platform::function_code(10)}},
      {77, 25, {}},
      {4, 25, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    const PointerTarget got = target_at(lines25, c.column, c.row);
    EXPECT_EQ(got.kind, c.target.kind);
    EXPECT_EQ(got.window, c.target.window);
    EXPECT_EQ(got.row, c.target.row);
    EXPECT_EQ(got.code, c.target.code);
  }
  // Another height moves the last list row and the guide with it.
  const core::ScreenGeometry lines30{.screen_lines = 30, .last_list_row = 28, .rows_per_page = 25};
  EXPECT_EQ(target_at(lines30, 20, 28).kind, Kind::list_row);
  EXPECT_EQ(target_at(lines30, 20, 25).kind, Kind::list_row);
  EXPECT_EQ(target_at(lines30, 5, 30).code, platform::function_code(1));
  EXPECT_EQ(target_at(lines30, 5, 29).kind, Kind::nothing);
}

std::string hex_run(const char* byte, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i == 0 ? "" : " ") + std::string(byte);
  return out;
}

// The attributes of a list row, with or without the bar of one window.
std::string list_row(core::ListWindow bar_window) {
  const std::string names = bar_window == kNames ? hex_run("A5", 12) : hex_run("E1", 12);
  const std::string comments = bar_window == kComments ? hex_run("E5", 64) : hex_run("E1", 64);
  return "E1 " + names + " E1 E1 " + comments + " E1";
}

// The list waiting for a key with 45 entries: on 25 lines three pages, five
// on the last; the bar on row 10 of the file-name window of page 0.
struct Desk {
  Desk() {
    core::console_setup(sel);
    const int rows = sel.geometry.rows_per_page;
    state.entry_count = 45;
    state.last_page = static_cast<std::int16_t>(44 / rows);
    state.last_page_rows = static_cast<std::int16_t>(45 - state.last_page * rows);
    state.command = kUntouched;
    state.options = kUntouched;
    state.action_window = kUntouched;
    state.sort_mode = kUntouched;
    place(kNames, 10, 0);
  }
  sim::SimMachine sim;
  core::Selector sel{sim.machine()};
  core::SelectorState& state = sel.state;

  void place(core::ListWindow window, std::int16_t row, std::int16_t page) {
    draw_highlight(sel, false);
    state.window = window;
    state.cursor_row = row;
    state.page = page;
    draw_highlight(sel, true);
    sim.sounds.clear();
  }
  sim::RunEnd input(std::initializer_list<sim::SimKey> keys) {
    for (const sim::SimKey& k : keys) sim.push_key(k);
    return sim::run(sim, [&](platform::Machine&) { read_command(sel); });
  }
  void expect_bar_only_at(core::ListWindow window, std::int16_t row) {
    for (int r = 4; r <= sel.geometry.last_list_row; ++r) {
      EXPECT_EQ(sim::attr_hex(sim, r), list_row(r == row ? window : core::ListWindow::none))
          << "row " << r;
    }
  }
};

sim::SimKey right_press(std::uint16_t column, std::uint16_t row) {
  sim::SimKey k = sim::click(column, row, 0);
  k.pointer->button = PointerEvent::Button::right;
  return k;
}

// A click moves the bar to the row and window clicked, with the click of a
// cursor key; below the end marker of the last page it beeps, as DOWN
// would there; off the windows nothing happens. No command either way.
TEST(PointerList, ClickMovesTheBar) {
  struct Case {
    const char* what;
    std::int16_t page;
    std::vector<sim::SimKey> input;
    core::ListWindow to_window;
    std::int16_t to_row;
    std::vector<std::uint16_t> sounds;
  };
  const Case cases[] = {
      {"a row of the file-name window", 0, {sim::click(5, 17, 0)}, kNames, 17, {kClick}},
      {"into the comment window", 0, {sim::click(40, 4, 0)}, kComments, 4, {kClick}},
      {"its frame on the right", 1, {sim::click(80, 23, 0)}, kComments, 23, {kClick}},
      {"the bar's own cell", 0, {sim::click(2, 10, 0)}, kNames, 10, {}},
      {"the other window on the bar's row", 0, {sim::click(16, 10, 0)}, kComments, 10, {kClick}},
      {"two rows, one after the other",
       0,
       {sim::click(3, 5, 0), sim::release(3, 5, 50), sim::click(60, 20, 100)},
       kComments,
       20,
       {kClick, kClick}},
      // Page 2 holds five entries on rows 4-8 and the end marker on row 9.
      {"the end marker", 2, {sim::click(30, 9, 0)}, kComments, 9, {kClick}},
      {"below it", 2, {sim::click(30, 10, 0)}, kNames, 10, {kBeep}},
      {"the left frame", 0, {sim::click(1, 12, 0)}, kNames, 10, {}},
      {"between the windows", 0, {sim::click(15, 12, 0)}, kNames, 10, {}},
      {"the heads", 0, {sim::click(30, 3, 0)}, kNames, 10, {}},
      {"the title", 0, {sim::click(30, 1, 0)}, kNames, 10, {}},
      {"the right button", 0, {right_press(30, 12)}, kNames, 10, {}},
      {"a release alone", 0, {sim::release(30, 12, 0)}, kNames, 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d;
    d.place(kNames, 10, c.page);
    for (const sim::SimKey& k : c.input) d.sim.push_key(k);
    const auto end = d.input({});
    EXPECT_TRUE(end.keys_exhausted);
    EXPECT_EQ(d.state.window, c.to_window);
    EXPECT_EQ(d.state.cursor_row, c.to_row);
    EXPECT_EQ(d.state.page, c.page);
    EXPECT_EQ(d.state.command, kUntouched);
    EXPECT_EQ(d.sim.sounds, c.sounds);
    d.expect_bar_only_at(c.to_window, c.to_row);
  }
}

// A second press on the cell of the first within 400 ms does what RETURN
// does on that row, with the shift keys held; slower, or elsewhere, it is a
// click again. The key after it stays queued.
TEST(PointerList, DoubleClickActsAsReturn) {
  struct Case {
    const char* what;
    std::vector<sim::SimKey> input;
    core::ListWindow window;
    std::int16_t row_index;  // of the entry acted on, in the page
    std::int16_t options;
  };
  const Case cases[] = {
      {"on a new row",
       {sim::click(5, 14, 0), sim::release(5, 14, 60), sim::click(5, 14, 120)},
       kNames,
       10,
       0},
      {"on the bar's row", {sim::click(8, 10, 1000), sim::click(8, 10, 1400)}, kNames, 6, 0},
      {"in the comment window", {sim::click(50, 6, 0), sim::click(50, 6, 300)}, kComments, 2, 0},
      {"with SHIFT", {sim::click(5, 14, 0), sim::click(5, 14, 100, sim::kShift)}, kNames, 10, 1},
      {"with CTRL and GRPH",
       {sim::click(5, 14, 0), sim::click(5, 14, 100, sim::kCtrl | sim::kGrph)},
       kNames,
       10,
       0x18},
      {"after a slow pair, a quick one",
       {sim::click(5, 14, 0), sim::click(5, 14, 500), sim::click(5, 14, 800)},
       kNames,
       10,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d;
    for (const sim::SimKey& k : c.input) d.sim.push_key(k);
    d.sim.push_key(sim::key(0x3D00));
    const auto end = d.input({});
    ASSERT_FALSE(end.ended || end.keys_exhausted);
    EXPECT_EQ(d.sim.keys_left(), 1u);
    EXPECT_EQ(d.state.command, core::CommandCode::act_on_selection);
    EXPECT_EQ(d.state.window, c.window);
    EXPECT_EQ(d.state.action_window, c.window);
    EXPECT_EQ(d.state.cursor_row, c.row_index);
    EXPECT_EQ(d.state.options, c.options);
  }
  struct Single {
    const char* what;
    std::int16_t page;
    std::vector<sim::SimKey> input;
    std::int16_t to_row;
  };
  const Single singles[] = {
      {"401 ms apart", 0, {sim::click(5, 14, 0), sim::click(5, 14, 401)}, 14},
      {"a cell apart", 0, {sim::click(5, 14, 0), sim::click(6, 14, 100)}, 14},
      // Refused presses below the end marker: the bar never got there.
      {"below the end marker", 2, {sim::click(5, 14, 0), sim::click(5, 14, 100)}, 10},
      // A key between the presses moved the bar away: the second brings it back.
      {"DOWN between", 0, {sim::click(5, 14, 0), sim::key(0x3D00), sim::click(5, 14, 100)}, 14},
  };
  for (const Single& c : singles) {
    SCOPED_TRACE(c.what);
    Desk d;
    d.place(kNames, 10, c.page);
    for (const sim::SimKey& k : c.input) d.sim.push_key(k);
    const auto end = d.input({});
    EXPECT_TRUE(end.keys_exhausted);
    EXPECT_EQ(d.state.command, kUntouched);
    EXPECT_EQ(d.state.cursor_row, c.to_row);
  }
}

// The wheel pages as ROLL UP and ROLL DOWN do, wherever it turns; a click
// on a label of the guide is that f·key.
TEST(PointerList, WheelAndGuideAreKeys) {
  struct Case {
    const char* what;
    sim::SimKey input;
    core::CommandCode command;
    core::SortMode sort_mode;
  };
  const Case cases[] = {
      {"wheel up", sim::wheel(true, 30, 12, 0), core::CommandCode::previous_page, kUntouched},
      {"wheel down", sim::wheel(false, 30, 12, 0), core::CommandCode::next_page, kUntouched},
      {"wheel down over the title", sim::wheel(false, 30, 1, 0), core::CommandCode::next_page,
       kUntouched},
      {"f·1 Getdir", sim::click(7, 25, 0), core::CommandCode::rescan,
       core::SortMode::directory_order},
      {"f·2 File", sim::click(12, 25, 0), core::CommandCode::sort, core::SortMode::by_name},
      {"f·3 Cmnt", sim::click(24, 25, 0), core::CommandCode::sort, core::SortMode::by_comment},
      {"f·4 Del", sim::click(26, 25, 0), core::CommandCode::delete_batch, kUntouched},
      {"f·5 Rename", sim::click(33, 25, 0), core::CommandCode::rename_batch, kUntouched},
      {"f·6 New", sim::click(48, 25, 0), core::CommandCode::new_batch, kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d;
    d.place(kComments, 12, 1);
    const auto end = d.input({c.input, sim::key(0x3D00)});
    ASSERT_FALSE(end.ended || end.keys_exhausted);
    EXPECT_EQ(d.sim.keys_left(), 1u);
    EXPECT_EQ(d.state.command, c.command);
    EXPECT_EQ(d.state.sort_mode, c.sort_mode);
    EXPECT_TRUE(d.sim.sounds.empty());
  }
  // f·10 chooses the shell as the key does (the main loop then leaves);
  // f·7-f·9 and the gaps between labels do nothing.
  Desk shell;
  const auto left = shell.input({sim::click(71, 25, 0)});
  EXPECT_FALSE(left.ended || left.keys_exhausted);
  EXPECT_EQ(shell.state.command, core::CommandCode::shell);
  Desk idle;
  const auto waited =
      idle.input({sim::click(50, 25, 0), sim::click(64, 25, 0), sim::click(11, 25, 0)});
  EXPECT_TRUE(waited.keys_exhausted);
  EXPECT_EQ(idle.state.command, kUntouched);
  idle.expect_bar_only_at(kNames, 10);
}

// Only the list reads the mouse: the help box's wait takes the next key, and
// a click before it is passed over, not taken as the key that closes it.
TEST(PointerList, OtherReadersPassOverPointerEvents) {
  Desk d;
  const auto end = d.input({sim::key(0x3F00), sim::click(30, 12, 0), sim::wheel(true, 30, 12, 0),
                            sim::key(0x3D00), sim::key(platform::kReturn)});
  ASSERT_FALSE(end.ended || end.keys_exhausted);
  // DOWN closed the help and did nothing else; RETURN acts on row 10.
  EXPECT_EQ(d.state.command, core::CommandCode::act_on_selection);
  EXPECT_EQ(d.state.cursor_row, 6);
}

}  // namespace
}  // namespace kumo::input
