#include "input/key_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/take_step.h"
#include "console/text_screen.h"
#include "core/console_setup.h"
#include "core/selector.h"
#include "core/untouched_test_support.h"
#include "platform/sim/sim_machine.h"

namespace kumo::input {
namespace {

constexpr std::uint16_t kBeep = 0xA000;
constexpr std::uint16_t kClick = 0x1500;
constexpr core::ListWindow kNames = core::ListWindow::file_name;
constexpr core::ListWindow kComments = core::ListWindow::comment;
using core::test_support::kUntouched;
using C = core::CommandCode;
using S = core::SortMode;

constexpr std::uint16_t kUp = 0x3A00;
constexpr std::uint16_t kDown = 0x3D00;
constexpr std::uint16_t kRight = 0x3C00;
constexpr std::uint16_t kLeft = 0x3B00;
constexpr std::uint16_t kReturn = 0x1C0D;
constexpr std::uint16_t kHelp = 0x3F00;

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

sim::SimScreenConfig screen_of(int lines) {
  sim::SimScreenConfig config;
  config.high_resolution = lines == 30;  // mode byte bit 4 clear: 30 lines
  if (lines == 20) config.mode_byte = 0x01;
  return config;
}

// Every row's text and attributes, for comparing whole screens.
std::vector<std::string> screen_dump(const sim::SimMachine& sim) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) {
    rows.push_back(sim::text_row(sim, row));
    rows.push_back(sim::attr_hex(sim, row));
  }
  return rows;
}

// The screen cleared by the console set-up, so every list cell is E1h until
// the bar paints it. 45 entries: on 25 lines three pages, five on the last.
struct Desk {
  explicit Desk(int lines = 25) : sim(screen_of(lines)) {
    core::console_setup(sel);
    catalogue(45);
    state.command = kUntouched;
    state.options = kUntouched;
    state.action_window = kUntouched;
    state.sort_mode = kUntouched;
    place(kNames, 4, 0);
  }
  sim::SimMachine sim;
  core::Selector sel{sim.machine()};
  core::SelectorState& state = sel.state;

  // The counts a scan leaves for that many entries.
  void catalogue(int entries) {
    const int rows = sel.geometry.rows_per_page;
    state.entry_count = static_cast<std::int16_t>(entries);
    state.last_page = static_cast<std::int16_t>((entries - 1) / rows);
    state.last_page_rows = static_cast<std::int16_t>(entries - state.last_page * rows);
  }

  // The cursor where an earlier pass left it, its bar drawn.
  void place(core::ListWindow window, std::int16_t row, std::int16_t page) {
    draw_highlight(sel, false);
    state.window = window;
    state.cursor_row = row;
    state.page = page;
    draw_highlight(sel, true);
    sim.sounds.clear();
  }

  sim::RunEnd press(std::initializer_list<sim::SimKey> keys) {
    for (const sim::SimKey& k : keys) sim.push_key(k);
    return sim::run(sim, [&](platform::Machine&) { read_command(sel); });
  }
  // The keys as the main loop takes them: the command they choose carried out.
  sim::RunEnd press_in_loop(std::initializer_list<sim::SimKey> keys) {
    for (const sim::SimKey& k : keys) sim.push_key(k);
    return sim::run(sim, [&](platform::Machine&) {
      app::take_step(sel, app::run_command(sel, read_command(sel)));
    });
  }

  // The bar on exactly one row of the list, in one window.
  void expect_bar_only_at(core::ListWindow window, std::int16_t row) {
    for (int r = 4; r <= sel.geometry.last_list_row; ++r) {
      EXPECT_EQ(sim::attr_hex(sim, r), list_row(r == row ? window : core::ListWindow::none))
          << "row " << r;
    }
  }
};

struct Chosen {
  const char* what;
  std::uint16_t code;
  std::uint8_t shift;
  core::ListWindow window;
  core::CommandCode command;
  std::int16_t cursor_row;  // from row 10
  std::int16_t options;
  core::ListWindow action_window;
  core::SortMode sort_mode;
  bool bar_stays;
};

constexpr core::test_support::Untouched U = kUntouched;
const Chosen kChosen[] = {
    {"SHIFT+UP", kUp, sim::kShift, kNames, C::previous_page, 10, U, U, U, true},
    {"SHIFT+CTRL+E", 0x1205, sim::kShift | sim::kCtrl, kComments, C::previous_page, 10, U, U, U,
     true},
    {"SHIFT+LEFT", kLeft, sim::kShift, kComments, C::previous_page, 10, U, U, U, true},
    {"SHIFT+CTRL+S", 0x1E13, sim::kShift | sim::kCtrl, kNames, C::previous_page, 10, U, U, U, true},
    {"SHIFT+DOWN", kDown, sim::kShift, kNames, C::next_page, 10, U, U, U, true},
    {"SHIFT+CTRL+X", 0x2A18, sim::kShift | sim::kCtrl, kComments, C::next_page, 10, U, U, U, true},
    {"SHIFT+RIGHT", kRight, sim::kShift, kNames, C::next_page, 10, U, U, U, true},
    {"SHIFT+CTRL+D", 0x1F04, sim::kShift | sim::kCtrl, kComments, C::next_page, 10, U, U, U, true},
    {"ROLL UP", 0x3600, 0, kNames, C::previous_page, 10, U, U, U, false},
    {"CTRL+R", 0x1312, sim::kCtrl, kComments, C::previous_page, 10, U, U, U, false},
    {"ROLL DOWN", 0x3700, 0, kComments, C::next_page, 10, U, U, U, false},
    {"SHIFT+ROLL DOWN", 0x3700, sim::kShift, kNames, C::next_page, 10, U, U, U, false},
    {"CTRL+C", 0x2B03, sim::kCtrl, kNames, C::next_page, 10, U, U, U, false},
    {"RETURN", kReturn, 0, kNames, C::act_on_selection, 6, 0, kNames, U, true},
    {"SHIFT+RETURN", kReturn, sim::kShift, kNames, C::act_on_selection, 6, 0x01, kNames, U, true},
    {"GRPH+CTRL+RETURN, CAPS and kana locked", kReturn,
     sim::kGrph | sim::kCtrl | sim::kCaps | sim::kKana, kNames, C::act_on_selection, 6, 0x1E,
     kNames, U, true},
    {"RETURN in the comment window", kReturn, 0, kComments, C::act_on_selection, 6, 0, kComments, U,
     true},
    {"CTRL+M", 0x2F0D, sim::kCtrl, kComments, C::act_on_selection, 6, 0x10, kComments, U, true},
    {"E", 0x1245, sim::kShift, kComments, C::act_on_selection, 6, 1, kComments, U, true},
    {"e", 0x1265, 0, kComments, C::act_on_selection, 6, 1, kComments, U, true},
    {"V", 0x2C56, sim::kShift, kComments, C::act_on_selection, 6, 0, kComments, U, true},
    {"v", 0x2C76, 0, kComments, C::act_on_selection, 6, 0, kComments, U, true},
    {"F", 0x2046, sim::kShift, kNames, C::sort, 10, U, U, S::by_name, true},
    {"f", 0x2066, 0, kComments, C::sort, 10, U, U, S::by_name, true},
    {"f·2", 0x6300, 0, kNames, C::sort, 10, U, U, S::by_name, true},
    {"C", 0x2B43, sim::kCaps, kNames, C::sort, 10, U, U, S::by_comment, true},
    {"c", 0x2B63, 0, kComments, C::sort, 10, U, U, S::by_comment, true},
    {"f·3", 0x6400, 0, kNames, C::sort, 10, U, U, S::by_comment, true},
    {"G", 0x2147, sim::kShift, kNames, C::rescan, 10, U, U, S::directory_order, true},
    {"g", 0x2167, 0, kComments, C::rescan, 10, U, U, S::directory_order, true},
    {"f·1", 0x6200, 0, kNames, C::rescan, 10, U, U, S::directory_order, true},
    {"D", 0x1F44, sim::kShift, kNames, C::delete_batch, 6, U, U, U, true},
    {"d", 0x1F64, 0, kComments, C::delete_batch, 6, U, U, U, true},
    {"f·4", 0x6500, 0, kNames, C::delete_batch, 6, U, U, U, true},
    {"R", 0x1352, sim::kShift, kComments, C::rename_batch, 6, U, U, U, true},
    {"r", 0x1372, 0, kNames, C::rename_batch, 6, U, U, U, true},
    {"f·5", 0x6600, 0, kNames, C::rename_batch, 6, U, U, U, true},
    {"N", 0x2E4E, sim::kShift, kNames, C::new_batch, 10, U, U, U, true},
    {"n", 0x2E6E, 0, kComments, C::new_batch, 10, U, U, U, true},
    {"f·6", 0x6700, 0, kNames, C::new_batch, 10, U, U, U, true},
    {"K", 0x244B, sim::kShift, kNames, C::check_errorlevels, 6, U, U, U, true},
    {"k", 0x246B, 0, kComments, C::check_errorlevels, 6, U, U, U, true},
    {"ESC", 0x001B, 0, kNames, C::quit, 10, U, U, U, false},
    {"Q with CAPS locked", 0x1051, sim::kCaps, kComments, C::quit, 10, U, U, U, false},
    {"q", 0x1071, 0, kNames, C::quit, 10, U, U, U, false},
    {"CTRL+q", 0x1071, sim::kCtrl, kComments, C::quit, 10, U, U, U, false},
};

// Each key returns at once with what its command needs; the key after it
// stays queued, and nothing sounds.
TEST(KeyMap, KeysThatChooseACommand) {
  for (const Chosen& c : kChosen) {
    SCOPED_TRACE(c.what);
    Desk d;
    d.place(c.window, 10, 1);
    const core::SelectorState before = d.state;
    const auto end = d.press({sim::key(c.code, c.shift), sim::key(kDown)});
    ASSERT_FALSE(end.ended || end.keys_exhausted);
    EXPECT_EQ(d.sim.keys_left(), 1u);
    EXPECT_EQ(d.state.command, c.command);
    EXPECT_EQ(d.state.cursor_row, c.cursor_row);
    EXPECT_EQ(d.state.options, c.options);
    EXPECT_EQ(d.state.action_window, c.action_window);
    EXPECT_EQ(d.state.sort_mode, c.sort_mode);
    EXPECT_EQ(d.state.window, before.window);
    EXPECT_EQ(d.state.page, before.page);
    EXPECT_TRUE(d.sim.sounds.empty());
    EXPECT_EQ(sim::attr_hex(d.sim, 10), list_row(c.bar_stays ? c.window : core::ListWindow::none));
  }
}

struct Leaving {
  const char* what;
  std::uint16_t code;
  std::uint8_t shift;
  core::CommandCode command;
};

const Leaving kLeaving[] = {
    {"H", 0x2248, sim::kShift, C::shell},
    {"h", 0x2268, 0, C::shell},
    {"f·10", 0x6B00, 0, C::shell},
    {"SHIFT+f·10", 0x6B00, sim::kShift, C::shell},
    {"Z", 0x295A, sim::kShift, C::vz},
    {"z", 0x297A, 0, C::vz},
    {"SHIFT+ESC", 0x001B, sim::kShift, C::vz_console},
    {"SHIFT+Q", 0x1051, sim::kShift, C::vz_console},
    {"SHIFT+CAPS+Q", 0x1051, sim::kShift | sim::kCaps, C::vz_console},
    {"SHIFT+q", 0x1071, sim::kShift, C::vz_console},
};

// The selector goes away for a shell or vz and never comes back to the loop;
// the stored row is the row index.
TEST(KeyMap, KeysThatLeaveTheSelector) {
  for (const Leaving& c : kLeaving) {
    SCOPED_TRACE(c.what);
    Desk d;
    d.place(kComments, 10, 1);
    const auto end = d.press_in_loop({sim::key(c.code, c.shift)});
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(d.state.command, c.command);
    EXPECT_EQ(d.state.cursor_row, 6);
  }
}

struct Walk {
  const char* what;
  int entries;
  std::int16_t page;
  core::ListWindow window;
  std::int16_t row;
  std::uint16_t code;
  std::uint8_t shift;
  int presses;
  core::ListWindow to_window;
  std::int16_t to_row;
  std::vector<std::uint16_t> sounds;
};

const std::uint16_t kCtrlE = 0x1205, kCtrlX = 0x2A18, kCtrlD = 0x1F04, kCtrlS = 0x1E13;
const Walk kWalks[] = {
    {"down from row 23 of a full page", 45, 0, kNames, 23, kDown, 0, 1, kNames, 23, {kBeep}},
    {"down to row 23 of a full page",
     45,
     1,
     kComments,
     22,
     kDown,
     0,
     2,
     kComments,
     23,
     {kClick, kBeep}},
    {"down onto the end marker of the last page",
     45,
     2,
     kNames,
     8,
     kDown,
     0,
     2,
     kNames,
     9,
     {kClick, kBeep}},
    {"down the whole last page",
     45,
     2,
     kComments,
     4,
     kDown,
     0,
     6,
     kComments,
     9,
     {kClick, kClick, kClick, kClick, kClick, kBeep}},
    {"below the end marker after paging", 45, 2, kNames, 20, kDown, 0, 1, kNames, 20, {kBeep}},
    {"full last page: page 0", 40, 0, kNames, 22, kDown, 0, 2, kNames, 23, {kClick, kBeep}},
    {"full last page: last page", 40, 1, kNames, 22, kDown, 0, 2, kNames, 23, {kClick, kBeep}},
    {"one entry", 1, 0, kNames, 4, kDown, 0, 3, kNames, 5, {kClick, kBeep, kBeep}},
    {"CTRL+X", 45, 0, kComments, 10, kCtrlX, sim::kCtrl, 1, kComments, 11, {kClick}},
    {"CAPS does not page", 45, 0, kNames, 10, kDown, sim::kCaps, 1, kNames, 11, {kClick}},
    {"up at row 4", 45, 1, kNames, 4, kUp, 0, 1, kNames, 4, {kBeep}},
    {"up to row 4", 45, 0, kComments, 6, kUp, 0, 3, kComments, 4, {kClick, kClick, kBeep}},
    {"CTRL+E", 45, 2, kNames, 9, kCtrlE, sim::kCtrl, 1, kNames, 8, {kClick}},
    {"right", 45, 0, kNames, 12, kRight, 0, 1, kComments, 12, {kClick}},
    {"right in the comment window",
     45,
     0,
     kNames,
     12,
     kRight,
     0,
     2,
     kComments,
     12,
     {kClick, kBeep}},
    {"CTRL+D", 45, 1, kNames, 23, kCtrlD, sim::kCtrl, 1, kComments, 23, {kClick}},
    {"left", 45, 0, kComments, 5, kLeft, 0, 1, kNames, 5, {kClick}},
    {"left in the file-name window", 45, 0, kNames, 5, kLeft, 0, 1, kNames, 5, {kBeep}},
    {"CTRL+S", 45, 2, kComments, 4, kCtrlS, sim::kCtrl, 1, kNames, 4, {kClick}},
};

// Moves stay on the page: a sound for every key, the bar on one row only,
// and no command for the main loop.
TEST(KeyMap, CursorMovesWithinThePage) {
  for (const Walk& w : kWalks) {
    SCOPED_TRACE(w.what);
    Desk d;
    d.catalogue(w.entries);
    d.place(w.window, w.row, w.page);
    for (int i = 0; i < w.presses; ++i) d.sim.push_key(sim::key(w.code, w.shift));
    const auto end = d.press({});
    EXPECT_TRUE(end.keys_exhausted);
    EXPECT_EQ(d.state.window, w.to_window);
    EXPECT_EQ(d.state.cursor_row, w.to_row);
    EXPECT_EQ(d.state.page, w.page);
    EXPECT_EQ(d.state.command, kUntouched);
    EXPECT_EQ(d.sim.sounds, w.sounds);
    d.expect_bar_only_at(w.to_window, w.to_row);
  }
}

// The bottom of the list moves with the screen's line count.
TEST(KeyMap, DownStopsAtTheLastListRowOfEachScreen) {
  for (const int lines : {20, 25, 30}) {
    SCOPED_TRACE(lines);
    Desk d(lines);
    const int last = lines - 2;
    ASSERT_EQ(d.sel.geometry.last_list_row, last);
    d.catalogue(100);
    d.place(kComments, static_cast<std::int16_t>(last - 1), 0);
    const auto end = d.press({sim::key(kDown), sim::key(kDown)});
    EXPECT_TRUE(end.keys_exhausted);
    EXPECT_EQ(d.state.cursor_row, last);
    EXPECT_EQ(d.sim.sounds, (std::vector<std::uint16_t>{kClick, kBeep}));
    d.expect_bar_only_at(kComments, static_cast<std::int16_t>(last));
  }
}

// Keys outside the table, and E and V in the file-name window, change
// nothing; the pass still paints the bar back.
TEST(KeyMap, KeysWithoutMeaningOnlyRepaintTheBar) {
  const std::uint16_t keys[] = {0x6800, 0x6900, 0x6A00, 0x1245, 0x1265,
                                0x2C56, 0x2C76, 0x1D41, 0x3900, 0x0E08};
  for (const std::uint16_t code : keys) {
    SCOPED_TRACE(code);
    Desk d;
    d.place(kNames, 15, 1);
    console::fill_attribute(d.sel.console, 1, 15, 80, 15, 7, 0);
    const core::SelectorState before = d.state;
    const auto end = d.press({sim::key(code), sim::key(code, sim::kShift)});
    EXPECT_TRUE(end.keys_exhausted);
    EXPECT_EQ(d.sim.keys_left(), 0u);
    EXPECT_EQ(d.state, before);
    EXPECT_TRUE(d.sim.sounds.empty());
    d.expect_bar_only_at(kNames, 15);
  }
}

// Every pass, with a key or without, shows the time and gives the idle call.
TEST(KeyMap, ClockOnEveryPass) {
  Desk d;
  d.sim.set_clock({1994, 3, 7}, {23, 59, 58, 0});
  const std::size_t idle_before = d.sim.idle_calls;
  const auto end =
      d.press({sim::key(0x6800), sim::key(0x6900), sim::key(0x6A00), sim::key(kReturn)});
  ASSERT_FALSE(end.keys_exhausted);
  EXPECT_EQ(d.sim.idle_calls - idle_before, 4u);
  EXPECT_EQ(sim::text_row(d.sim, 1).substr(71, 8), "23:59:58");
}

// The help box is in the variant of the cursor's window and waits for its key.
TEST(KeyMap, HelpShowsTheVariantOfTheWindow) {
  for (const core::ListWindow window : {kNames, kComments}) {
    SCOPED_TRACE(static_cast<int>(window));
    Desk d;
    d.place(window, 12, 0);
    const auto end = d.press({sim::key(kHelp)});
    EXPECT_TRUE(end.keys_exhausted);
    EXPECT_EQ(sim::text_row(d.sim, 4).substr(15, 13), "Help Message!");
    const std::string heading = window == kNames ? "<ファイル名窓・実行>" : "<コメント窓>";
    EXPECT_EQ(sim::text_row(d.sim, 10).substr(16, heading.size()), heading);
  }
}

// The key after HELP closes the help and does nothing else, whatever it is;
// the list comes back as it was, bar included, and the loop goes on.
TEST(KeyMap, KeyThatClosesTheHelpIsDiscarded) {
  const std::uint16_t closing[] = {kHelp, 0x1F44, 0x001B, kDown, 0x2248};
  for (const std::uint16_t code : closing) {
    SCOPED_TRACE(code);
    Desk d;
    d.place(kComments, 7, 1);
    for (int row = 4; row <= 23; ++row) {
      console::put_string(d.sel.console, 16, static_cast<std::uint16_t>(row), "BATCH COMMENT");
    }
    std::vector<std::string> texts;
    for (int row = 1; row <= 25; ++row) texts.push_back(sim::text_row(d.sim, row));
    const auto end = d.press({sim::key(kHelp), sim::key(code), sim::key(kReturn)});
    ASSERT_FALSE(end.ended || end.keys_exhausted);
    EXPECT_EQ(d.state.command, core::CommandCode::act_on_selection);
    EXPECT_EQ(d.state.cursor_row, 3);
    EXPECT_TRUE(d.sim.sounds.empty());
    EXPECT_EQ(d.sel.console.region.block, 0);
    for (int row = 2; row <= 25; ++row) {
      EXPECT_EQ(sim::text_row(d.sim, row), texts[static_cast<std::size_t>(row - 1)]) << row;
    }
    d.expect_bar_only_at(kComments, 7);
  }
}

// CTRL+O, a key the PC-98 selector leaves alone, shows the screen the
// commands wrote to; the key that ends the view does nothing else, and the
// list is exactly what it was, bar included.
TEST(KeyMap, CtrlOShowsTheCommandsScreenUntilAKeyItTakes) {
  constexpr std::uint16_t kCtrlO = 0x180F;
  struct Case {
    const char* what;
    std::uint8_t shift;  // held with CTRL+O
    std::uint16_t closing;
  };
  const Case cases[] = {
      {"DOWN", sim::kCtrl, kDown},
      // Each would act on the entry or leave: here they only end the view.
      {"RETURN", sim::kCtrl, kReturn},
      {"ESC", sim::kCtrl, 0x001B},
      {"H", sim::kCtrl, 0x2268},
      {"HELP", sim::kCtrl, kHelp},
      {"CTRL+O again", sim::kCtrl, kCtrlO},
      // The whole KeyCode binds; other shift keys travel along.
      {"SHIFT+CTRL+O, then UP", sim::kShift | sim::kCtrl, kUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d;
    d.place(kComments, 9, 1);
    for (int row = 4; row <= 23; ++row) {
      console::put_string(d.sel.console, 2, static_cast<std::uint16_t>(row), "NAME");
      console::put_string(d.sel.console, 16, static_cast<std::uint16_t>(row), "BATCH COMMENT");
    }
    // A pass without a key first, so that the clock stands on row 1.
    ASSERT_TRUE(d.press({}).keys_exhausted);
    const std::vector<std::string> dump = screen_dump(d.sim);
    const std::vector<std::uint16_t> chars = d.sim.shown_chars();
    const std::vector<std::uint16_t> attrs = d.sim.shown_attrs();
    const core::SelectorState before = d.state;

    const auto end = d.press(
        {sim::key(kCtrlO, c.shift), sim::key(c.closing, c.closing == kCtrlO ? sim::kCtrl : 0)});
    EXPECT_TRUE(end.keys_exhausted);
    EXPECT_EQ(d.sim.keys_left(), 0u);
    ASSERT_EQ(d.sim.host_screen_views.size(), 1u);
    EXPECT_EQ(d.sim.host_screen_views[0].chars, chars);
    EXPECT_EQ(d.sim.host_screen_views[0].attrs, attrs);
    EXPECT_EQ(d.state, before);
    EXPECT_TRUE(d.sim.sounds.empty());
    EXPECT_EQ(d.sel.console.region.block, 0);
    EXPECT_EQ(screen_dump(d.sim), dump);
  }
}

// The view ends with its key, and the loop goes on as before: the next key
// acts as ever.
TEST(KeyMap, KeysAfterTheCommandsScreenActAsEver) {
  Desk d;
  d.place(kNames, 6, 0);
  const auto end = d.press({sim::key(0x180F, sim::kCtrl), sim::key(kUp), sim::key(kDown),
                            sim::key(kReturn, sim::kGrph)});
  ASSERT_FALSE(end.ended || end.keys_exhausted);
  EXPECT_EQ(d.sim.host_screen_views.size(), 1u);
  EXPECT_EQ(d.state.command, core::CommandCode::act_on_selection);
  EXPECT_EQ(d.state.cursor_row, 3);
  EXPECT_EQ(d.state.options, sim::kGrph);
  EXPECT_EQ(d.sim.sounds, (std::vector<std::uint16_t>{kClick}));
}

}  // namespace
}  // namespace kumo::input
