#include "actions/message_box.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/region.h"
#include "console/text_screen.h"
#include "core/console_setup.h"
#include "core/selector.h"
#include "platform/sim/sim_machine.h"

namespace kumo::actions {
namespace {

struct Message {
  MessageCode code;
  const char* utf8;
  std::size_t bytes;  // Shift_JIS bytes, one cell each
};

// The texts as the screen shows them: the dump decodes the cells, so a wrong
// byte in a stored text shows here.
const Message kMessages[] = {
    {kNoComspec, "環境変数COMSPECが設定されていません。Hit any key!", 49},
    {kNoWorkFile, "作業ファイルが作成できません(;_;) Hit any key!", 46},
    {kCannotOpen, "ファイルがオープンできまへんで Hit any key!", 43},
    {kNoEditor, "環境変数EDITORが設定されていません。Hit any key!", 48},
    {kNoPager, "環境変数PAGERが設定されていません。Hit any key!", 47},
    {kNoBatchFiles, "ここにはバッチファイルがないですよ。Hit any Key!", 48},
};

constexpr std::uint16_t kBeep = 0xA000;

sim::SimScreenConfig screen_of(int lines) {
  sim::SimScreenConfig config;
  config.high_resolution = lines == 30;  // mode byte bit 4 clear: 30 lines
  return config;
}

std::string hex_run(const char* byte, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += (i == 0 ? "" : " ") + std::string(byte);
  return out;
}

// A selector with the screen measured as the console set-up leaves it.
struct BoxFixture {
  explicit BoxFixture(int lines = 25) : sim(screen_of(lines)) {
    console::select_text_planes(sel.console);
    sel.geometry = core::geometry_for(static_cast<std::int16_t>(core::count_screen_lines(sel)));
    sel.console.screen.cell_limit = static_cast<std::uint16_t>(80 * sel.geometry.screen_lines);
  }
  sim::SimMachine sim;
  core::Selector sel{sim.machine()};
  int lines() const { return sel.geometry.screen_lines; }

  // Characters and attributes that differ from cell to cell and from what a
  // cleared screen holds, so that a cell not put back, or put back in the
  // wrong place, shows.
  void fill_pattern() {
    for (int row = 1; row <= lines(); ++row) {
      for (int column = 1; column <= 80; ++column) {
        const auto c = static_cast<std::uint16_t>(column);
        const auto r = static_cast<std::uint16_t>(row);
        console::put_char(sel.console, c, r, static_cast<std::uint8_t>('A' + (row + column) % 26));
        console::fill_attribute(sel.console, c, r, c, r, static_cast<std::uint16_t>(row % 7),
                                static_cast<std::uint16_t>(column % 4 * 2));
      }
    }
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
  sim::RunEnd show(MessageCode code) {
    return sim::run(sim, [&](platform::Machine&) { show_message(sel, code); });
  }
};

TEST(MessageBoxTexts, ShiftJisLengthOfEachCode) {
  for (const Message& m : kMessages) EXPECT_EQ(message_text(m.code).size(), m.bytes) << m.utf8;
}

// The screen while the box waits: the script has no key, so the run stops
// right at the wait.
TEST(MessageBoxShown, AloneOnTheLastLineFromColumn32InCyanReverse) {
  for (const int lines : {25, 30}) {
    for (const Message& m : kMessages) {
      SCOPED_TRACE(std::to_string(lines) + " lines: " + m.utf8);
      BoxFixture f(lines);
      ASSERT_EQ(f.lines(), lines);
      f.fill_pattern();
      f.sim.sounds.clear();
      ASSERT_TRUE(f.show(m.code).keys_exhausted);

      EXPECT_EQ(sim::text_row(f.sim, lines),
                std::string(31, ' ') + m.utf8 + std::string(80 - 31 - m.bytes, ' '));
      const int last = 31 + static_cast<int>(m.bytes);
      EXPECT_EQ(sim::attr_hex(f.sim, lines, 32, last), hex_run("A5", m.bytes));
      EXPECT_EQ(sim::attr_hex(f.sim, lines, 1, 31), hex_run("E1", 31));
      if (last < 80) {
        EXPECT_EQ(sim::attr_hex(f.sim, lines, last + 1, 80), hex_run("E1", 80 - last));
      }
      for (int row = 1; row < lines; ++row) {
        ASSERT_EQ(sim::text_row(f.sim, row), std::string(80, ' ')) << "row " << row;
        ASSERT_EQ(sim::attr_hex(f.sim, row), hex_run("E1", 80)) << "row " << row;
      }
      EXPECT_EQ(f.sim.sounds, std::vector<std::uint16_t>{kBeep});
    }
  }
}

// Any key ends the box, keys without a meaning elsewhere included; the screen
// comes back cell for cell and the save's memory is given back.
TEST(MessageBoxShown, OneKeyPutsTheScreenBack) {
  const std::uint16_t keys[] = {0x1C0D, 0x3F00, 0x6A00, 0x001B, 0x0000};
  for (const int lines : {25, 30}) {
    for (const std::uint16_t key : keys) {
      SCOPED_TRACE(std::to_string(lines) + " lines, key " + std::to_string(key));
      BoxFixture f(lines);
      f.fill_pattern();
      const auto before = f.cells();
      f.sim.sounds.clear();
      f.sim.push_key(sim::key(key));
      f.sim.push_key(sim::key(0x2041));  // must stay in the queue
      const auto end = f.show(kCannotOpen);
      EXPECT_FALSE(end.ended || end.keys_exhausted);
      EXPECT_EQ(f.sim.keys_left(), 1u);
      EXPECT_EQ(f.cells(), before);
      EXPECT_EQ(f.sel.console.region.block, 0);
      EXPECT_EQ(f.sim.memory.live_blocks(), 0u);
      EXPECT_EQ(f.sim.sounds, std::vector<std::uint16_t>{kBeep});
    }
  }
}

// Inside a pop-up or the whole-screen check a region is saved already: the
// box saves nothing of its own, and its restore brings that region back and
// releases it, leaving the rest of the screen cleared.
TEST(MessageBoxShown, NestedInASavedRegionRestoresThatRegion) {
  BoxFixture f;
  f.fill_pattern();
  const auto before = f.cells();
  console::save_region(f.sel.console, 10, 5, 40, 8);
  ASSERT_NE(f.sel.console.region.block, 0);
  console::put_text(f.sel.console, 12, 6, "pop-up over the list", 2, 0);

  f.sim.push_key(sim::key(0x1C0D));
  f.show(kNoEditor);

  EXPECT_EQ(f.sel.console.region.block, 0);
  EXPECT_EQ(f.sim.memory.live_blocks(), 0u);
  const auto after = f.cells();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const auto i = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
      const bool inside = column >= 10 && column <= 40 && row >= 5 && row <= 8;
      const std::uint16_t want_char = inside ? before[i] : std::uint16_t{0x20};
      const std::uint16_t want_attr = inside ? before[i + 1] : std::uint16_t{0xE1};
      ASSERT_EQ(after[i], want_char) << "character at " << column << "," << row;
      ASSERT_EQ(after[i + 1], want_attr) << "attribute at " << column << "," << row;
    }
  }
}

// Without memory for the save the box still shows, beeps and waits; the
// screen is left cleared.
TEST(MessageBoxShown, NoMemoryForTheSaveLeavesTheScreenCleared) {
  BoxFixture f;
  f.fill_pattern();
  f.sim.memory.set_limit(0);
  f.sim.sounds.clear();
  ASSERT_TRUE(f.show(kNoPager).keys_exhausted);
  EXPECT_EQ(sim::text_row(f.sim, 25),
            std::string(31, ' ') + kMessages[kNoPager].utf8 + std::string(2, ' '));

  f.sim.push_key(sim::key(0x1C0D));
  f.show(kNoPager);
  for (int row = 1; row <= 25; ++row) {
    ASSERT_EQ(sim::text_row(f.sim, row), std::string(80, ' ')) << "row " << row;
  }
  EXPECT_EQ(f.sim.beeps(), 2u);
  EXPECT_EQ(f.sim.keys_left(), 0u);
}

}  // namespace
}  // namespace kumo::actions
