#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "console/console.h"
#include "console/text_screen.h"
#include "platform/sim/sim_machine.h"

namespace kumo::console {
namespace {

using sim::key;

// Shift_JIS "ア" (8341h) and "漢" (8ABFh).
const std::string kA = "\x83\x41";
const std::string kKan = "\x8a\xbf";

const sim::SimKey kLeft = key(0x3B00), kRight = key(0x3C00), kIns = key(0x3800), kDel = key(0x3900),
                  kBs = key(0x0E08), kRet = key(0x1C0D), kEsc = key(0x001B), kHome = key(0x3E00);

struct EditRun {
  std::optional<bool> accepted;  // nothing while the editor still waits
  std::string text;
  std::uint16_t cursor;
};

class LineEditor : public ::testing::Test {
 protected:
  sim::SimMachine sim;
  Console con{sim.machine()};

  EditRun edit(const std::string& initial, std::uint16_t max_length, std::vector<sim::SimKey> keys,
               bool overwrite = false) {
    std::vector<char> buffer(max_length + 1, '\0');
    std::memcpy(buffer.data(), initial.data(), initial.size());
    sim.push_keys(keys);
    std::optional<bool> result;
    sim::run(sim, [&](platform::Machine&) {
      result = edit_line(con, 17, 15, buffer.data(), max_length, 0, overwrite);
    });
    return {result, std::string(buffer.data()), con.edit.cursor};
  }
};

std::vector<sim::SimKey> operator+(std::vector<sim::SimKey> a, const std::vector<sim::SimKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(LineEditor, KeyTable) {
  struct Case {
    const char* name;
    std::string initial;
    std::vector<sim::SimKey> keys;
    EditRun expected;
  };
  const Case cases[] = {
      {"insert in front",
       "BatTmp.bat",
       sim::typing("x") + std::vector{kRet},
       {true, "xBatTmp.bat", 1}},
      {"right then insert",
       "abc",
       std::vector{kRight} + sim::typing("Z") + std::vector{kRet},
       {true, "aZbc", 2}},
      {"ctrl+f to the end",
       "abc",
       std::vector{key(0x2006)} + sim::typing("!") + std::vector{kRet},
       {true, "abc!", 4}},
      {"shift+right to the end",
       "abc",
       std::vector{key(0x3C00, sim::kShift), kRet},
       {true, "abc", 3}},
      {"ctrl+a and shift+left to the start",
       "abc",
       std::vector{key(0x2006), key(0x1D01)} + sim::typing("1") +
           std::vector{key(0x2006), key(0x3B00, sim::kShift)} + sim::typing("2") +
           std::vector{kRet},
       {true, "21abc", 1}},
      {"right over a full-width character",
       kA + "b",
       std::vector{kRight, kRet},
       {true, kA + "b", 2}},
      {"left over a full-width character",
       "b" + kA,
       std::vector{key(0x2006), kLeft, kRet},
       {true, "b" + kA, 1}},
      {"del removes a whole character", kA + "b", std::vector{kDel, kRet}, {true, "b", 0}},
      {"bs removes a whole character",
       "b" + kKan,
       std::vector{key(0x2006), kBs, kRet},
       {true, "b", 1}},
      {"ctrl+g deletes, ctrl+h backspaces",
       "abcd",
       std::vector{key(0x2107), key(0x2006), key(0x2208), kRet},
       {true, "bc", 2}},
      {"del at the end changes nothing",
       "ab",
       std::vector{key(0x2006), kDel, kRet},
       {true, "ab", 2}},
      {"bs at the start does nothing", "ab", std::vector{kBs, kRet}, {true, "ab", 0}},
      {"del and bs on an empty text", "", std::vector{kDel, kBs, kRet}, {true, "", 0}},
      {"overwrite via ins",
       "abc",
       std::vector{kIns} + sim::typing("XY") + std::vector{kRet},
       {true, "XYc", 2}},
      {"overwriting a full-width lead removes its second byte",
       kKan + "z",
       std::vector{kIns} + sim::typing("q") + std::vector{kRet},
       {true, "qz", 1}},
      {"overwrite at the end appends",
       "ab",
       std::vector{kIns, key(0x2006)} + sim::typing("c") + std::vector{kRet},
       {true, "abc", 3}},
      {"esc cancels and keeps the edit",
       "ab",
       sim::typing("x") + std::vector{kEsc},
       {false, "xab", 1}},
      {"ctrl+[ cancels", "ab", std::vector{key(0x1B1B)}, {false, "ab", 0}},
      {"shift+esc does not cancel",
       "ab",
       std::vector{key(0x001B, sim::kShift), kRet},
       {true, "ab", 0}},
      {"ctrl+m accepts", "ab", std::vector{key(0x2F0D)}, {true, "ab", 0}},
      {"shift+return accepts", "ab", std::vector{key(0x1C0D, sim::kShift)}, {true, "ab", 0}},
      {"home/clr does nothing", "ab", std::vector{kHome, kRet}, {true, "ab", 0}},
      {"ctrl+d moves right", "ab", std::vector{key(0x1F04), kRet}, {true, "ab", 1}},
      {"tab and other control characters are discarded",
       "ab",
       std::vector{key(0x0F09), key(0x0744), kRet},
       {true, "ab", 0}},
      {"a typed two-byte character", "", sim::typing(kA) + std::vector{kRet}, {true, kA, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = edit(c.initial, 13, c.keys);
    EXPECT_EQ(got.accepted, c.expected.accepted);
    EXPECT_EQ(got.text, c.expected.text);
    EXPECT_EQ(got.cursor, c.expected.cursor);
  }
}

TEST_F(LineEditor, FullFieldInsertDropsTheLastByte) {
  auto got = edit("ABCDEFGHIJKL", 13, sim::typing("x") + std::vector{kRet});
  EXPECT_EQ(got.text, "xABCDEFGHIJK");
  got = edit("ABCDEFGHIJKL", 13, std::vector{key(0x2006)} + sim::typing("x") + std::vector{kRet});
  EXPECT_EQ(got.text, "ABCDEFGHIJKL");  // cursor at index 12: nothing stored
}

TEST_F(LineEditor, TwoByteCharacterIsRefusedWholeWithOneByteOfRoom) {
  // 11 bytes in a 13-byte field: one place left.
  auto got =
      edit("ABCDEFGHIJK", 13,
           std::vector{key(0x2006)} + sim::typing(kA) + sim::typing("z") + std::vector{kRet});
  EXPECT_EQ(got.text, "ABCDEFGHIJKz");
  // Inserting one into a full field never leaves a lone lead byte at the end.
  got = edit("ABCDEFGHIJ" + kA, 13, sim::typing("x") + std::vector{kRet});
  EXPECT_EQ(got.text, "xABCDEFGHIJ");
}

TEST_F(LineEditor, ScreenCursorAndFlushes) {
  // Typed before the editor started: thrown away.
  sim::SimKey early = key(0x1D61);
  early.typed_ahead = true;
  sim.push_key(early);
  fill_attribute(con, 17, 15, 29, 15, 5, 0);  // the caller's box colour
  char buffer[14] = "BatTmp.bat";
  sim.push_keys(std::vector{kIns} + sim::typing("Q") + std::vector{kRet});
  sim::run(sim, [&](platform::Machine&) { edit_line(con, 17, 15, buffer, 13, 0, false); });
  EXPECT_STREQ(buffer, "QatTmp.bat");
  EXPECT_EQ(sim::text_row(sim, 15).substr(16, 10), "QatTmp.bat");
  // The redraw turns the whole field white.
  EXPECT_EQ(sim::attr_hex(sim, 15, 17, 29), "E1 E1 E1 E1 E1 E1 E1 E1 E1 E1 E1 E1 E1");
  EXPECT_FALSE(sim.cursor_visible);
  EXPECT_EQ(sim.cursor_form, platform::CursorForm::block);
  EXPECT_EQ(sim.cursor_offset, cell_offset(17, 15) + 2);
}

TEST_F(LineEditor, BeforeAnyChangeTheFieldKeepsTheCallersColour) {
  fill_attribute(con, 17, 15, 29, 15, 5, 0);
  char buffer[14] = "BatTmp.bat";
  sim.push_key(kRet);
  sim::run(sim, [&](platform::Machine&) { edit_line(con, 17, 15, buffer, 13, 0, false); });
  EXPECT_EQ(sim::text_row(sim, 15).substr(16, 10), "BatTmp.bat");
  EXPECT_EQ(sim::attr_cell(sim, 17, 15), 0xA1);
}

TEST_F(LineEditor, InsSwitchesTheCursorForm) {
  char buffer[14] = "";
  sim.push_key(kIns);
  sim::run(sim, [&](platform::Machine&) { edit_line(con, 17, 15, buffer, 13, 0, false); });
  // The script ended while waiting: the form was the overwrite underline.
  EXPECT_EQ(sim.cursor_form, platform::CursorForm::underline);
  EXPECT_TRUE(sim.cursor_visible);
}

}  // namespace
}  // namespace kumo::console
