#include "input/help_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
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

constexpr std::uint8_t kSide = 0x35;  // the box's sides, with the vertical-line bit

// The help box as a golden file holds it: for each row from 4 to the last
// list row, its 64 cells from column 16 as text between bars (so that no
// editor drops the trailing blanks), then their attributes.
// KUMO_UPDATE_GOLDEN=1 writes the files from what the test sees instead:
//   KUMO_UPDATE_GOLDEN=1 build/bin/kumo_tests --gtest_filter='HelpScreen.*'
// and `git diff src/input/help_screen_golden/` shows what changed.
std::filesystem::path golden_path(int lines, core::ListWindow window) {
  return std::filesystem::path(KUMO_SOURCE_DIR) / "src/input/help_screen_golden" /
         (std::to_string(lines) + (window == kNames ? "_names" : "_comments") + ".txt");
}

void expect_golden(const std::string& shown, const std::filesystem::path& path) {
  if (std::getenv("KUMO_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << shown;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden file " << path;
  std::ostringstream want;
  want << in.rdbuf();
  EXPECT_EQ(shown, want.str()) << "against " << path;
}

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
  // The box's rows as a golden file holds them.
  std::string box_dump() const {
    std::string out;
    for (int row = 4; row <= last_row(); ++row) {
      out += (row < 10 ? "0" : "") + std::to_string(row) + " |" + box_text(row) + "|\n";
      out += (row < 10 ? "0" : "") + std::to_string(row) + " " + sim::attr_hex(sim, row, 16, 79) +
             "\n";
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

      expect_golden(d.box_dump(), golden_path(lines, window));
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
    expect_golden(d.box_dump(), golden_path(lines, kNames));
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
  expect_golden(d.box_dump(), golden_path(25, kNames));
  expect_outside_unchanged(d, before);
}

}  // namespace
}  // namespace kumo::input
