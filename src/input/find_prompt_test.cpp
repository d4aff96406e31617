// Type-to-find, driven through the key map as a user drives it: `/`, the
// typed text, RETURN, ESC, another `/` and CTRL+N.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/selector_main.h"
#include "catalog/list_screen.h"
#include "console/text_screen.h"
#include "core/console_setup.h"
#include "core/loader_link.h"
#include "core/selector.h"
#include "core/selector_state.h"
#include "core/untouched_test_support.h"
#include "input/key_map.h"
#include "platform/sim/sim_machine.h"

namespace kumo::input {
namespace {

constexpr std::uint16_t kBeep = 0xA000;
constexpr core::ListWindow kNames = core::ListWindow::file_name;
constexpr core::ListWindow kComments = core::ListWindow::comment;
using core::test_support::kUntouched;

const sim::SimKey kSlash = sim::key(0x322F);
const sim::SimKey kCtrlN = sim::key(0x2E0E, sim::kCtrl);
const sim::SimKey kReturn = sim::key(0x1C0D);
const sim::SimKey kEsc = sim::key(0x001B);
const sim::SimKey kBs = sim::key(0x0E08);
const sim::SimKey kIns = sim::key(0x3800);  // ESC P on the console
const sim::SimKey kDel = sim::key(0x3900);  // ESC D
const sim::SimKey kLeft = sim::key(0x3B00);
const sim::SimKey kDown = sim::key(0x3D00);

// Shift_JIS ア (8341h: its second byte is 'A') and イ (8343h).
const std::string kA = "\x83\x41";
const std::string kI = "\x83\x43";

using Keys = std::vector<sim::SimKey>;
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Keys typed(std::string_view text) {
  return sim::typing(text);
}

std::string two_digits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

sim::SimScreenConfig screen_of(int lines) {
  sim::SimScreenConfig config;
  config.high_resolution = lines == 30;
  if (lines == 20) config.mode_byte = 0x01;
  return config;
}

// 45 entries, three pages of 20, 20 and 5 rows on 25 lines. The names and
// comments are F01 "batch 01" ... but for the ones a search looks for.
core::CatalogEntry entry_of(int i) {
  switch (i) {
    case 2:
      return {"EDIT.BAT", "edit a file"};
    case 10:
      return {kA + kI + ".BAT", "kana name"};
    case 25:
      return {"BACKUP.BAT", "Back up the disk"};
    case 30:
      return {"TOOLS.BAT", kA + kI + " tools"};
    case 41:
      return {"EDITLOG.BAT", "edit the log"};
    default:
      return {"F" + two_digits(i + 1) + ".BAT", "batch " + two_digits(i + 1)};
  }
}

// Every row of the screen but the title line, whose clock runs, as
// characters and attributes.
struct Screen {
  std::vector<std::string> texts;
  std::vector<std::string> attrs;
};

void expect_same(const Screen& got, const Screen& want) {
  ASSERT_EQ(got.texts.size(), want.texts.size());
  for (std::size_t i = 0; i < got.texts.size(); ++i) {
    EXPECT_EQ(got.texts[i], want.texts[i]) << "row " << i + 2;
    EXPECT_EQ(got.attrs[i], want.attrs[i]) << "row " << i + 2;
  }
}

Screen dump(const sim::SimMachine& sim, int lines) {
  Screen s;
  for (int row = 2; row <= lines; ++row) {
    s.texts.push_back(sim::text_row(sim, row));
    s.attrs.push_back(sim::attr_hex(sim, row));
  }
  return s;
}

// The list screen as the start-up leaves it, the bar where a test puts it.
struct Desk {
  explicit Desk(int height = 25) : sim(screen_of(height)), lines(height) {
    core::console_setup(sel);
    const int rows = sel.geometry.rows_per_page;
    for (int i = 0; i < 45; ++i) sel.catalog->entries[static_cast<std::size_t>(i)] = entry_of(i);
    state.entry_count = 45;
    state.last_page = static_cast<std::int16_t>(44 / rows);
    state.last_page_rows = static_cast<std::int16_t>(45 - state.last_page * rows);
    catalog::draw_frame(sel);
    state.window = kNames;
    state.cursor_row = 4;
    state.page = catalog::draw_page(sel, 0);
    draw_highlight(sel, true);
    state.command = kUntouched;
    state.options = kUntouched;
    state.action_window = kUntouched;
  }
  sim::SimMachine sim;
  int lines;
  core::Selector sel{sim.machine()};
  core::SelectorState& state = sel.state;

  void place(core::ListWindow window, std::int16_t page, std::int16_t row) {
    draw_highlight(sel, false);
    state.window = window;
    state.page = catalog::draw_page(sel, static_cast<std::int16_t>(page - sel.current_page));
    state.cursor_row = row;
    draw_highlight(sel, true);
    sim.sounds.clear();
  }
  sim::RunEnd press(const Keys& keys) {
    sim.push_keys(keys);
    return sim::run(sim, [&](platform::Machine&) { read_command(sel); });
  }
  Screen screen() const { return dump(sim, lines); }
  // The file-name window's text on a row, without its trailing blanks.
  std::string name_on(int row) const {
    std::string name = sim::text_row(sim, row).substr(1, 12);
    return name.erase(name.find_last_not_of(' ') + 1);
  }
  void expect_bar_at(std::int16_t page, std::int16_t row) {
    EXPECT_EQ(state.page, page);
    EXPECT_EQ(sel.current_page, page);
    EXPECT_EQ(state.cursor_row, row);
    EXPECT_NE(sim::text_row(sim, 3).find(std::to_string(page + 1) + "/3"), std::string::npos);
    const bool names = state.window == kNames;
    const std::uint8_t bar = names ? 0xA5 : 0xE5;
    for (int r = 4; r <= sel.geometry.last_list_row; ++r) {
      EXPECT_EQ(sim::attr_cell(sim, names ? 2 : 16, r), r == row ? bar : 0xE1) << "row " << r;
    }
  }
};

struct Typed {
  const char* what;
  core::ListWindow window;
  Keys keys;  // after the `/`; the prompt is still open when they run out
  std::int16_t page;
  std::int16_t row;
  int beeps;
};

// Each typed character puts the bar on the first entry that holds the text,
// in the window's own field, on whatever page that entry is.
TEST(FindPrompt, TypedTextMovesTheBar) {
  const Typed cases[] = {
      {"first name with E", kNames, typed("e"), 0, 6, 0},
      {"case does not count", kNames, typed("EdI"), 0, 6, 0},
      {"a later page", kNames, typed("editl"), 2, 5, 0},
      {"backspace: back to the shorter text", kNames, typed("editl") + Keys{kBs}, 0, 6, 0},
      {"backspace to nothing: where the bar was", kNames, typed("e") + Keys{kBs}, 0, 4, 0},
      // ア's second byte is 'A': the kana name holds no A, BACKUP does.
      {"no letter inside a kana name", kNames, typed("a"), 1, 9, 0},
      {"a kana name", kNames, typed(kI), 0, 14, 0},
      {"nothing holds it: the bar stays", kNames, typed("zz"), 0, 4, 2},
      {"stays on the last match", kNames, typed("edz"), 0, 6, 1},
      {"INS neither cancels nor types", kNames, Keys{kIns} + typed("ed"), 0, 6, 0},
      {"DEL and LEFT do nothing", kNames, Keys{kDel, kLeft} + typed("editl"), 2, 5, 0},
      {"comment window: comments", kComments, typed("back"), 1, 9, 0},
      {"comment: the first one", kComments, typed("edit"), 0, 6, 0},
      {"comment: kana", kComments, typed(kA), 1, 14, 0},
      {"comment: upper case", kComments, typed("THE L"), 2, 5, 0},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d;
    d.place(c.window, 0, 4);
    const auto end = d.press(Keys{kSlash} + c.keys);
    EXPECT_TRUE(end.keys_exhausted);
    d.expect_bar_at(c.page, c.row);
    EXPECT_EQ(d.sim.beeps(), static_cast<std::size_t>(c.beeps));
    EXPECT_EQ(d.sim.clicks(), 0u);
    EXPECT_EQ(d.state.command, kUntouched);
  }
}

// Another `/` or CTRL+N goes on to the next entry, round past the last one;
// after RETURN, CTRL+N in the list goes on with the kept text.
TEST(FindPrompt, NextMatchGoesRound) {
  const Typed cases[] = {
      {"slash: the next", kNames, typed("ed") + Keys{kSlash}, 2, 5, 0},
      {"slash twice: round to the first", kNames, typed("ed") + Keys{kSlash, kSlash}, 0, 6, 0},
      {"CTRL+N in the prompt", kNames, typed("ed") + Keys{kSlash, kCtrlN, kCtrlN}, 2, 5, 0},
      {"only one match: it stays", kNames, typed("editl") + Keys{kSlash, kCtrlN}, 2, 5, 0},
      {"CTRL+N in the list", kNames, typed("ed") + Keys{kReturn, kCtrlN}, 2, 5, 0},
      {"CTRL+N in the list, round", kNames, typed("ed") + Keys{kReturn, kCtrlN, kCtrlN}, 0, 6, 0},
      // `//` goes on with the text the last RETURN kept.
      {"a new prompt's slash", kNames, typed("ed") + Keys{kReturn, kSlash, kSlash}, 2, 5, 0},
      {"the list's keys still work", kNames, typed("ed") + Keys{kReturn, kDown, kCtrlN}, 2, 5, 0},
      {"nothing kept: slash beeps", kNames, Keys{kSlash}, 0, 4, 1},
      {"ESC keeps nothing", kNames, typed("ed") + Keys{kEsc, kCtrlN}, 0, 4, 1},
      {"no match: a beep", kNames, typed("zz") + Keys{kSlash}, 0, 4, 3},
      {"comment window", kComments, typed("edit") + Keys{kSlash}, 2, 5, 0},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d;
    d.place(c.window, 0, 4);
    const auto end = d.press(Keys{kSlash} + c.keys);
    EXPECT_TRUE(end.keys_exhausted);
    d.expect_bar_at(c.page, c.row);
    EXPECT_EQ(d.sim.beeps(), static_cast<std::size_t>(c.beeps));
  }
}

// ESC puts the bar back on its page and row: every row of the screen is
// what it was before the `/`, and so is the state.
TEST(FindPrompt, EscGoesBackToWhereTheBarWas) {
  const Keys searches[] = {typed("editl"), typed("e"), typed("ed") + Keys{kSlash}, typed("zz")};
  for (const Keys& keys : searches) {
    Desk d;
    d.place(kComments, 1, 12);
    const Screen before = d.screen();
    const core::SelectorState state = d.state;
    const auto end = d.press(Keys{kSlash} + keys + Keys{kEsc});
    EXPECT_TRUE(end.keys_exhausted);
    expect_same(d.screen(), before);
    EXPECT_EQ(d.state, state);
    EXPECT_EQ(d.sel.current_page, 1);
    EXPECT_FALSE(d.sim.cursor_visible);
    EXPECT_EQ(d.sel.find_text, "");
  }
}

// RETURN keeps the bar where the search put it; the key legend is back cell
// for cell, and the list's keys go on from the new place.
TEST(FindPrompt, ReturnKeepsThePlace) {
  Desk d;
  d.place(kNames, 1, 12);
  const std::string legend_text = sim::text_row(d.sim, 25);
  const std::string legend_attrs = sim::attr_hex(d.sim, 25);
  const auto end = d.press(Keys{kSlash} + typed("editl") + Keys{kReturn});
  EXPECT_TRUE(end.keys_exhausted);
  d.expect_bar_at(2, 5);
  EXPECT_EQ(d.name_on(5), "EDITLOG");
  EXPECT_EQ(sim::text_row(d.sim, 25), legend_text);
  EXPECT_EQ(sim::attr_hex(d.sim, 25), legend_attrs);
  EXPECT_FALSE(d.sim.cursor_visible);
  EXPECT_EQ(d.sel.find_text, "editl");
  EXPECT_EQ(d.state.command, kUntouched);

  // RETURN again acts on the entry found.
  ASSERT_FALSE(d.press(Keys{kReturn}).keys_exhausted);
  EXPECT_EQ(d.state.command, core::CommandCode::act_on_selection);
  EXPECT_EQ(d.state.page, 2);
  EXPECT_EQ(d.state.cursor_row, 1);  // the row index of EDITLOG
}

std::string hex_run(const char* byte, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i == 0 ? "" : " ") + std::string(byte);
  return out;
}

// The prompt takes the last line, whatever the screen's height, in the
// legend's own colours (UNDER_TITLE, the label in FUNC_COMMAND), and gives
// it back exactly as it was.
TEST(FindPrompt, PromptOnTheLastLineAndTheLegendBack) {
  for (const int lines : {20, 25, 30}) {
    SCOPED_TRACE(lines);
    Desk d(lines);
    ASSERT_EQ(d.sel.geometry.screen_lines, lines);
    const Screen before = d.screen();

    ASSERT_TRUE(d.press(Keys{kSlash} + typed("ed" + kA)).keys_exhausted);
    const std::string prompt =
        "     Find  ed"
        "ア";
    EXPECT_EQ(sim::text_row(d.sim, lines), prompt + std::string(80 - 15, ' '));
    // Default colours: UNDER_TITLE green reverse, FUNC_COMMAND yellow reverse.
    EXPECT_EQ(sim::attr_hex(d.sim, lines),
              hex_run("85", 4) + " " + hex_run("C5", 6) + " " + hex_run("85", 70));
    EXPECT_TRUE(d.sim.cursor_visible);
    EXPECT_EQ(d.sim.cursor_offset, console::cell_offset(16, static_cast<std::uint16_t>(lines)));
    // Nothing but the last line shows the prompt.
    const Screen open = d.screen();
    for (int row = 4; row < lines - 1; ++row) {
      EXPECT_EQ(open.texts[static_cast<std::size_t>(row - 2)],
                before.texts[static_cast<std::size_t>(row - 2)]);
    }

    Desk again(lines);
    const Screen legend = again.screen();
    ASSERT_TRUE(again.press(Keys{kSlash} + typed("zz") + Keys{kBs, kReturn}).keys_exhausted);
    expect_same(again.screen(), legend);
    EXPECT_FALSE(again.sim.cursor_visible);
  }
}

// The text is typed as the line editor takes it, up to the longest comment
// (62 bytes): a two-byte character without room for both bytes is refused
// whole, and nothing goes past the end.
TEST(FindPrompt, TheTextHoldsWholeCharactersUpToACommentsLength) {
  Desk d;
  ASSERT_TRUE(d.press(Keys{kSlash} + typed(std::string(61, 'x') + kA + "yz")).keys_exhausted);
  EXPECT_EQ(sim::text_row(d.sim, 25),
            "     Find  " + std::string(61, 'x') + "y" + std::string(7, ' '));
  EXPECT_EQ(d.sim.cursor_offset, console::cell_offset(74, 25));
  d.expect_bar_at(0, 4);
}

// The place found is the place a command's restart comes back to: the
// stored record holds its page and row, and the next start shows them.
TEST(FindPrompt, TheRestartKeepsThePlaceFound) {
  sim::SimMachine sim;
  for (int n = 1; n <= 45; ++n) {
    sim.files().put("BAT/F" + two_digits(n) + ".BAT", "rem batch " + two_digits(n) + "\r\n");
  }
  sim.set_environment({"KUMO=A:\\BAT", "COMSPEC=A:\\COMMAND.COM"});
  sim.make_loader_block(1);
  // To the shell and back: `/f33` RETURN, then H.
  sim.push_keys(Keys{kSlash} + typed("f33") + Keys{kReturn, sim::key(0x2268)});
  ASSERT_TRUE(sim::run(sim, app::selector_main).ended);
  std::array<std::uint8_t, core::kStateBytes> bytes{};
  std::copy_n(sim.loader_block->begin() + sim::kStateAreaAt, core::kStateBytes, bytes.begin());
  const core::SelectorState record = core::decode_state(bytes);
  EXPECT_EQ(record.command, core::CommandCode::shell);
  EXPECT_EQ(record.page, 1);
  EXPECT_EQ(record.cursor_row, 12);  // the 33rd file: page 1, index 12

  ASSERT_TRUE(sim::run(sim, app::selector_main).keys_exhausted);
  EXPECT_NE(sim::text_row(sim, 3).find("2/3"), std::string::npos);
  EXPECT_EQ(sim::text_row(sim, 16).substr(1, 3), "F33");
  EXPECT_EQ(sim::attr_cell(sim, 2, 16), 0xA5);
}

}  // namespace
}  // namespace kumo::input
