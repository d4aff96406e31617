#include "actions/errorlevel_check.h"

#include <gtest/gtest.h>

#include "console/text_screen.h"
#include "core/selector.h"
#include "platform/sim/sim_machine.h"

namespace kumo::actions {
namespace {

const std::string kOutOfOrderUtf8 = "エラーレベルの書き方が違うよ。BLOCK:";
const std::string kEmptyEchoUtf8 = "空のechoがあるよ";

std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

TEST(ErrorlevelBlockOrder, StrictlyFallingUnsigned) {
  struct Case {
    std::vector<std::int32_t> numbers;
    int in_order;
  };
  const Case cases[] = {
      {{}, 1},        {{5}, 1},          {{3, 2, 1}, 1},
      {{1, 2, 3}, 0}, {{2, 2}, 0},        // equal numbers are not in order
      {{3, 2, 0}, 1},                     // a last 0 under larger ones
      {{-1, 5}, 1},                       // -1 is FFFFFFFFh unsigned: the largest
      {{5, -1}, 0},   {{9, 4, 7, 1}, 0},  // every number above each one after it, not only its
                                          // neighbour
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_block_order(c.numbers, c.numbers.size()), c.in_order == 1)
        << ::testing::PrintToString(c.numbers);
  }
}

class ErrorlevelCheck : public ::testing::Test {
 protected:
  sim::SimMachine sim;
  core::Selector sel{sim.machine()};
  ErrorlevelCheck() {
    sel.geometry = {25, 23, 20};
    sel.batch_directory = "A:\\BAT";
  }
  // Checks a file whose lines follow a comment line; gives rows 1-6 as text.
  std::vector<std::string> check(const std::string& body) {
    sim.files().put("BAT/T.BAT", "rem test\r\n" + body);
    console::clear_box(sel.console, 1, 1, 80, 25);
    check_errorlevels(sel, "A:\\BAT\\T.BAT");
    std::vector<std::string> rows;
    for (int r = 1; r <= 6; ++r) rows.push_back(trimmed(sim::text_row(sim, r)));
    return rows;
  }
};

TEST_F(ErrorlevelCheck, ReportsEachBlockOnItsRow) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> rows;  // rows 2 to 4
  };
  const std::string falling =
      "if errorlevel 3 goto three\r\nif errorlevel 2 goto two\r\nif errorlevel 1 goto one\r\n";
  const Case cases[] = {
      {"falling", falling + "echo none\r\n", {"OK!", "", ""}},
      {"rising",
       "IF ERRORLEVEL 1 GOTO A\r\nIF ERRORLEVEL 2 GOTO B\r\nIF ERRORLEVEL 3 GOTO C\r\ncls\r\n",
       {kOutOfOrderUtf8 + " 1", "", ""}},
      {"equal",
       "if errorlevel 2 goto a\r\nif errorlevel 2 goto b\r\nx\r\n",
       {kOutOfOrderUtf8 + " 1", "", ""}},
      {"single test", "if errorlevel 1 goto a\r\nx\r\n", {"OK!", "", ""}},
      {"two blocks",
       falling + "x\r\n" + "if errorlevel 1 goto a\r\nif errorlevel 4 goto b\r\ny\r\n",
       {"OK!", kOutOfOrderUtf8 + " 2", ""}},
      // A block still open at the end of the file gets no report.
      {"open at the end", falling, {"", "", ""}},
      // The test that echoes counts as a line of the block.
      {"echoing tests",
       "if errorlevel 2 echo two\r\nif errorlevel 1 echo one\r\nx\r\n",
       {"OK!", "", ""}},
      {"echoing tests rising",
       "if errorlevel 1 echo one\r\nif errorlevel 2 echo two\r\nx\r\n",
       {kOutOfOrderUtf8 + " 1", "", ""}},
      {"not errorlevel",
       "if not errorlevel 3 goto a\r\nif not errorlevel 1 goto b\r\nx\r\n",
       {"OK!", "", ""}},
  };
  for (const auto& c : cases) {
    const auto rows = check(c.body);
    EXPECT_EQ(rows[0], std::string(19, ' ') + "A:\\BAT\\T.BAT") << c.name;  // from column 20
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.begin() + 4), c.rows) << c.name;
  }
}

TEST_F(ErrorlevelCheck, TheFirstLineIsNotExamined) {
  sim.files().put("BAT/T.BAT", "if errorlevel 1 goto a\r\nif errorlevel 2 goto b\r\nx\r\n");
  check_errorlevels(sel, "A:\\BAT\\T.BAT");
  EXPECT_EQ(trimmed(sim::text_row(sim, 2)), "OK!");  // only "2" was recorded
}

TEST_F(ErrorlevelCheck, EmptyEchoIsReportedBelowTheLastReport) {
  struct Case {
    std::string body;
    int row;  // 0: no report
  };
  const Case cases[] = {
      {"echo\r\n", 2},
      {"echo \r\n", 2},
      {"  ECHO\r\n", 2},
      {"echo off\r\n", 0},
      {"if errorlevel 1 goto a\r\nx\r\necho\r\n", 3},
  };
  for (const auto& c : cases) {
    const auto rows = check(c.body);
    for (int r = 2; r <= 4; ++r) {
      const bool reported = rows[r - 1] == kEmptyEchoUtf8;
      EXPECT_EQ(reported, r == c.row) << c.body << " row " << r;
    }
  }
}

TEST_F(ErrorlevelCheck, ManyBlocksAndNumbersNeverOverrun) {
  std::string body;
  for (int b = 0; b < 12; ++b) {
    for (int n = 30; n > 0; --n) body += "if errorlevel " + std::to_string(n) + " goto x\r\n";
    body += "rem end of block\r\n";
  }
  sim::SimMachine big({.lines = 30});
  core::Selector s(big.machine());
  s.geometry = {30, 28, 25};
  big.files().put("BAT/T.BAT", "rem\r\n" + body);
  check_errorlevels(s, "A:\\BAT\\T.BAT");
  for (int r = 2; r <= 13; ++r) EXPECT_EQ(trimmed(sim::text_row(big, r)), "OK!") << r;
}

TEST_F(ErrorlevelCheck, CommandRestoresTheListAndTheRow) {
  sim.files().put("BAT/T.BAT", "rem\r\nif errorlevel 1 goto a\r\nx\r\n");
  sel.catalog->entries[0] = {"T.BAT", ""};
  sel.state.entry_count = 1;
  sel.state.cursor_row = 0;
  console::put_string(sel.console, 2, 4, "LIST");
  sim.push_key(sim::key(0x1C0D));
  errorlevel_command(sel);
  EXPECT_EQ(sim::text_row(sim, 4).substr(0, 5), " LIST");
  EXPECT_EQ(sel.state.cursor_row, 4);
  EXPECT_EQ(sim.beeps(), 1u);
}

TEST_F(ErrorlevelCheck, UnopenableFileShowsMessageTwoAndRestoresTheList) {
  // The empty slot under the cursor: the path is the directory alone.
  sel.state.cursor_row = 0;
  console::put_string(sel.console, 2, 4, "LIST");
  sim.push_key(sim::key(0x1C0D));  // closes the message
  sim.push_key(sim::key(0x1C0D));  // closes the check
  errorlevel_command(sel);
  EXPECT_EQ(sim::text_row(sim, 4).substr(0, 5), " LIST");
  EXPECT_EQ(sim.beeps(), 2u);  // the message's and the check's
  EXPECT_EQ(sim.keys_left(), 0u);
}

}  // namespace
}  // namespace kumo::actions
