#include "input/help_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/text_screen.h"
#include "core/console_setup.h"
#include "core/selector.h"
#include "platform/cell_glyph.h"
#include "platform/sim/sim_machine.h"

namespace kumo::input {
namespace {

constexpr core::ListWindow kNames = core::ListWindow::file_name;
constexpr core::ListWindow kComments = core::ListWindow::comment;

constexpr std::uint8_t kYellow = 0xC1;         // colour 6, flags 0
constexpr std::uint8_t kYellowReverse = 0xC5;  // colour 6, flags 4
constexpr std::uint8_t kCyan = 0xA1;           // colour 5: the box's interior too
constexpr std::uint8_t kEdge = 0x25;           // top and bottom rows
constexpr std::uint8_t kSide = 0x35;           // with the vertical-line bit

// A line of the box as the screen must show it; cells = Shift_JIS bytes.
struct Text {
  int row;
  int column;
  const char* utf8;
  int cells;
  std::uint8_t attribute;
};

// The box's last row: "Hit any key!" on its bottom edge.
constexpr int kLast = 0;

const std::vector<Text> kTop25 = {
    {4, 16, "Help Message!", 13, kYellowReverse},
    {5, 17, "<カーソル移動>", 14, kYellow},
    {6, 18, "カーソルキー＋ダイヤモンドキー", 30, kYellow},
    {7, 17, "<ページ>", 8, kYellow},
    {8, 18, "次ページ=ROLLUP,^C,SHIFT+カーソル", 33, kYellow},
    {9, 18, "前ページ=ROLLDOWN,^R,SHIFT+カーソル", 35, kYellow},
};
const std::vector<Text> kNames25 = {
    {10, 17, "<ファイル名窓・実行>", 20, kCyan},
    {11, 18, "[ファイル名]+[RET]=実行", 23, kCyan},
    {12, 18, "[ファイル名]+[GRAPH･RET]=実行+一時停止", 38, kCyan},
    {13, 18, "[ファイル名]+[SHIFT･RET]=引き数入力+実行", 40, kCyan},
    {14, 18, "[ファイル名]+[CNTRL･RET]=実行+終了", 34, kCyan},
};
const std::vector<Text> kComments25 = {
    {10, 17, "<コメント窓>", 12, kCyan},
    {11, 18, "[コメント]+[RET or V ]=閲覧", 27, kCyan},
    {12, 18, "[コメント]+[SHIFT･RET or E ]=編集", 33, kCyan},
};
const std::vector<Text> kBottom25 = {
    {15, 17, "<ソート>", 8, kYellow},
    {16, 18, "[F01]or[G]=ディレクトリ再読み込み", 33, kYellow},
    {17, 18, "[F02]or[F]=ファイル名ソート", 27, kYellow},
    {18, 18, "[F03]or[C]=コメントソート", 25, kYellow},
    {19, 17, "<デリートバッチ>=[F04]or[D]", 27, kYellow},
    {20, 17, "<リネームバッチ>=[F05]or[R]", 27, kYellow},
    {21, 17, "<新規バッチ>=[F06]or[N]", 23, kYellow},
    {22, 17, "<終了>=[ESC],[Q]", 16, kYellow},
    {kLast, 17, "Hit any key!", 12, kYellowReverse},
};

// Under 25 lines: headings at 17 with their items beside them at 38, the
// last two entries on one row.
const std::vector<Text> kTopCompact = {
    {4, 16, "Help Message!", 13, kYellowReverse},
    {5, 17, "<カーソル移動>", 14, kYellow},
    {5, 38, "カーソルキー＋ダイヤモンドキー", 30, kYellow},
    {6, 17, "<ページ>", 8, kYellow},
    {6, 38, "次ページ=ROLLUP,^C,SHIFT+カーソル", 33, kYellow},
    {7, 38, "前ページ=ROLLDOWN,^R,SHIFT+カーソル", 35, kYellow},
};
const std::vector<Text> kNamesCompact = {
    {8, 17, "<ファイル名窓・実行>", 20, kCyan},
    {8, 38, "[ファイル名]+[RET]=実行", 23, kCyan},
    {9, 38, "[ファイル名]+[GRAPH･RET]=実行+一時停止", 38, kCyan},
    {10, 38, "[ファイル名]+[SHIFT･RET]=引き数入力+実行", 40, kCyan},
    {11, 38, "[ファイル名]+[CNTRL･RET]=実行+終了", 34, kCyan},
};
const std::vector<Text> kCommentsCompact = {
    {8, 17, "<コメント窓>", 12, kCyan},
    {8, 38, "[コメント]+[RET or V ]=閲覧", 27, kCyan},
    {9, 38, "[コメント]+[SHIFT･RET or E ]=編集", 33, kCyan},
};
const std::vector<Text> kBottomCompact = {
    {12, 17, "<ソート>", 8, kYellow},
    {12, 38, "[F01]or[G]=ディレクトリ再読み込み", 33, kYellow},
    {13, 38, "[F02]or[F]=ファイル名ソート", 27, kYellow},
    {14, 38, "[F03]or[C]=コメントソート", 25, kYellow},
    {15, 17, "<デリートバッチ>=[F04]or[D]", 27, kYellow},
    {16, 17, "<リネームバッチ>=[F05]or[R]", 27, kYellow},
    {17, 17, "<新規バッチ>=[F06]or[N]", 23, kYellow},
    {17, 42, "<終了>=[ESC],[Q]", 16, kYellow},
    {kLast, 17, "Hit any key!", 12, kYellowReverse},
};

std::vector<Text> layout(int lines, core::ListWindow window) {
  const bool full = lines >= 25;
  std::vector<Text> all = full ? kTop25 : kTopCompact;
  const auto& middle = window == kNames ? (full ? kNames25 : kNamesCompact)
                                        : (full ? kComments25 : kCommentsCompact);
  all.insert(all.end(), middle.begin(), middle.end());
  const auto& bottom = full ? kBottom25 : kBottomCompact;
  all.insert(all.end(), bottom.begin(), bottom.end());
  return all;
}

// The box from column 16 to 79, rows 4 to the last list row: one glyph and
// one attribute per cell, the texts laid over the frame.
struct Box {
  std::vector<std::vector<std::string>> glyphs;
  std::vector<std::vector<std::uint8_t>> attributes;

  Box(int last_row, const std::vector<Text>& texts) {
    for (int row = 4; row <= last_row; ++row) {
      const bool edge = row == 4 || row == last_row;
      std::vector<std::string> g(64, edge ? "─" : " ");
      std::vector<std::uint8_t> a(64, edge ? kEdge : kCyan);
      if (edge) {
        g.front() = row == 4 ? "┌" : "└";
        g.back() = row == 4 ? "┐" : "┘";
      } else {
        a.front() = kSide;
        a.back() = kSide;
      }
      glyphs.push_back(g);
      attributes.push_back(a);
    }
    for (const Text& t : texts) {
      const int row = (t.row == kLast ? last_row : t.row) - 4;
      const int first = t.column - 16;
      // The whole text stands in its first cell; the dump skips nothing else.
      for (int i = 0; i < t.cells; ++i) {
        glyphs.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(first + i)) =
            i == 0 ? t.utf8 : "";
        attributes.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(first + i)) =
            t.attribute;
      }
    }
  }
  std::string text(int row) const {
    std::string out;
    for (const auto& g : glyphs.at(static_cast<std::size_t>(row - 4))) out += g;
    return out;
  }
  std::string hex(int row) const {
    std::string out;
    static const char* const kDigits = "0123456789ABCDEF";
    for (const std::uint8_t a : attributes.at(static_cast<std::size_t>(row - 4))) {
      if (!out.empty()) out += ' ';
      out += kDigits[a >> 4];
      out += kDigits[a & 15];
    }
    return out;
  }
};

sim::SimScreenConfig screen_of(int lines) {
  sim::SimScreenConfig config;
  if (lines == 30) config.high_resolution = true;  // mode byte bit 4 clear: 30
  if (lines == 20) config.mode_byte = 0x01;
  if (lines != 20 && lines != 25 && lines != 30) {
    config.extension = sim::CrtExtension::ext5454;
    config.ext5454_lines = static_cast<std::uint8_t>(lines);
  }
  return config;
}

// A selector that has taken the console over, with a list screen of cells
// that differ from each other and from anything the help writes.
struct Desk {
  explicit Desk(int lines, core::ListWindow window = kNames) : sim(screen_of(lines)) {
    core::console_setup(sel);
    rows = sel.geometry.screen_lines;
    sel.state.window = window;
    for (int row = 1; row <= lines; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const auto c = static_cast<std::uint16_t>(column);
        const auto r = static_cast<std::uint16_t>(row);
        console::put_char(sel.console, c, r, static_cast<std::uint8_t>('a' + (row + column) % 26));
        console::fill_attribute(sel.console, c, r, c, r, static_cast<std::uint16_t>(row % 8),
                                static_cast<std::uint16_t>(column % 3 * 2));
      }
    }
    sim.sounds.clear();
  }
  sim::SimMachine sim;
  core::Selector sel{sim.machine()};
  int rows = 0;  // the screen's, whatever geometry a test gives the selector
  int lines() const { return rows; }
  int last_row() const { return sel.geometry.last_list_row; }

  sim::RunEnd show() {
    return sim::run(sim, [&](platform::Machine&) { show_help(sel); });
  }
  std::vector<std::uint16_t> cells() const {
    std::vector<std::uint16_t> out;
    for (int row = 1; row <= lines(); ++row) {
      for (int column = 1; column <= 80; ++column) {
        out.push_back(sim::char_cell(sim, column, row));
        out.push_back(sim::attr_cell(sim, column, row));
      }
    }
    return out;
  }
  std::string box_text(int row) const {
    const auto& chars = sim.shown_chars();
    const auto first = static_cast<std::size_t>((row - 1) * 80 + 15);
    return platform::decode_row(sim.decoder(),
                                std::span<const std::uint16_t>(chars.data() + first, 64));
  }
};

// Cells outside columns 16-79, rows 4 to the last list row, are as before.
void expect_outside_unchanged(const Desk& d, const std::vector<std::uint16_t>& before) {
  const auto after = d.cells();
  for (int row = 1; row <= d.lines(); ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (row >= 4 && row <= d.last_row() && column >= 16 && column <= 79) continue;
      const auto i = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
      ASSERT_EQ(after[i], before[i]) << "character at " << column << "," << row;
      ASSERT_EQ(after[i + 1], before[i + 1]) << "attribute at " << column << "," << row;
    }
  }
}

// The screen while the help waits for its key: the script has none, so the
// run stops at the wait.
TEST(HelpScreen, LayoutForEachScreenAndWindow) {
  for (const int lines : {20, 22, 25, 30}) {
    for (const core::ListWindow window : {kNames, kComments}) {
      SCOPED_TRACE(std::to_string(lines) + " lines, window " +
                   std::to_string(static_cast<int>(window)));
      Desk d(lines, window);
      ASSERT_EQ(d.lines(), lines);
      const auto before = d.cells();
      ASSERT_TRUE(d.show().keys_exhausted);

      const Box want(d.last_row(), layout(lines, window));
      for (int row = 4; row <= d.last_row(); ++row) {
        EXPECT_EQ(d.box_text(row), want.text(row)) << "row " << row;
        EXPECT_EQ(sim::attr_hex(d.sim, row, 16, 79), want.hex(row)) << "row " << row;
      }
      expect_outside_unchanged(d, before);
      EXPECT_TRUE(d.sim.sounds.empty());
    }
  }
}

// Screens too short even for the compact layout lose the lines that would
// reach the bottom edge; nothing is written outside the box.
TEST(HelpScreen, ShorterScreensDropLinesBelowTheBox) {
  for (const int lines : {16, 18}) {
    SCOPED_TRACE(lines);
    // The console set-up asks for 20 lines at least: only the geometry is short.
    Desk d(20, kNames);
    d.sel.geometry = core::geometry_for(static_cast<std::int16_t>(lines));
    const auto before = d.cells();
    ASSERT_TRUE(d.show().keys_exhausted);
    std::vector<Text> kept;
    for (const Text& t : layout(lines, kNames)) {
      if (t.row < d.last_row()) kept.push_back(t);
    }
    const Box want(d.last_row(), kept);
    for (int row = 4; row <= d.last_row(); ++row) {
      EXPECT_EQ(d.box_text(row), want.text(row)) << "row " << row;
      EXPECT_EQ(sim::attr_hex(d.sim, row, 16, 79), want.hex(row)) << "row " << row;
    }
    expect_outside_unchanged(d, before);
  }
}

// The box's own place on the two screens that show every line unchanged.
TEST(HelpScreen, BoxSpansRow4ToTheLastListRow) {
  for (const int lines : {25, 30}) {
    SCOPED_TRACE(lines);
    Desk d(lines, kComments);
    ASSERT_TRUE(d.show().keys_exhausted);
    const int last = lines - 2;
    EXPECT_EQ(d.box_text(4).substr(0, 13), "Help Message!");
    std::string edge;
    for (int i = 0; i < 50; ++i) edge += "─";
    EXPECT_EQ(d.box_text(last), "└Hit any key!" + edge + "┘");
    EXPECT_EQ(sim::attr_cell(d.sim, 16, last - 1), kSide);
    EXPECT_EQ(sim::attr_cell(d.sim, 79, last - 1), kSide);
    // Rows 13 and 14 and, on 30 lines, 23 to 27 are bare interior.
    std::vector<int> empty{13, 14};
    for (int row = 23; row < last; ++row) empty.push_back(row);
    for (const int row : empty) EXPECT_EQ(d.box_text(row), std::string(64, ' ')) << row;
  }
}

// Any key closes the help, HELP included: the screen comes back cell for
// cell, the save's memory is given back and the next key stays queued.
TEST(HelpScreen, AnyKeyPutsTheListBack) {
  const std::uint16_t keys[] = {0x1C0D, 0x3F00, 0x001B, 0x1D41, 0x6B00};
  for (const int lines : {20, 25, 30}) {
    for (const core::ListWindow window : {kNames, kComments}) {
      for (const std::uint16_t key : keys) {
        SCOPED_TRACE(std::to_string(lines) + " lines, window " +
                     std::to_string(static_cast<int>(window)) + ", key " + std::to_string(key));
        Desk d(lines, window);
        d.sel.state.cursor_row = 9;
        const core::SelectorState state = d.sel.state;
        const auto before = d.cells();
        d.sim.push_key(sim::key(key));
        d.sim.push_key(sim::key(0x3D00));
        const auto end = d.show();
        EXPECT_FALSE(end.ended || end.keys_exhausted);
        EXPECT_EQ(d.sim.keys_left(), 1u);
        EXPECT_EQ(d.cells(), before);
        EXPECT_EQ(d.sel.console.region.block, 0);
        EXPECT_EQ(d.sim.memory.live_blocks(), 0u);
        EXPECT_EQ(d.sel.state, state);
        EXPECT_TRUE(d.sim.sounds.empty());
      }
    }
  }
}

// Without memory for the save the help still shows and closes on a key; the
// box stays until the list is drawn again.
TEST(HelpScreen, NoMemoryForTheSaveLeavesTheBox) {
  Desk d(25, kNames);
  d.sim.memory.set_limit(0);
  const auto before = d.cells();
  d.sim.push_key(sim::key(0x1C0D));
  const auto end = d.show();
  EXPECT_FALSE(end.ended || end.keys_exhausted);
  EXPECT_EQ(d.sim.keys_left(), 0u);
  const Box want(23, layout(25, kNames));
  for (int row = 4; row <= 23; ++row) EXPECT_EQ(d.box_text(row), want.text(row)) << row;
  expect_outside_unchanged(d, before);
}

}  // namespace
}  // namespace kumo::input
