#include "console/popup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/console.h"
#include "console/region.h"
#include "console/text_screen.h"
#include "platform/sim/sim_machine.h"

namespace kumo::console {
namespace {

// 漢 over and over from column 1: every odd column holds a left half.
void fill_rows_with_kanji(Console& con) {
  std::string row;
  for (int i = 0; i < 40; ++i) row += "\x8A\xBF";
  for (std::uint16_t r = 1; r <= 25; ++r) put_string(con, 1, r, row);
}

TEST(Popup, ClosingGivesBackEveryCellTheFrameChanged) {
  struct Case {
    const char* why;
    PopupBox box;
    std::vector<int> cut_columns;  // outside halves blanked while it stands
  };
  const Case cases[] = {
      {"both edges cut a character", {.left = 16, .top = 4, .right = 31, .bottom = 8}, {15, 32}},
      {"edges between characters", {.left = 15, .top = 4, .right = 30, .bottom = 8}, {}},
      {"at the screen's sides nothing lies outside",
       {.left = 1, .top = 1, .right = 80, .bottom = 3},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    sim::SimMachine sim;
    Console con(sim.machine());
    fill_rows_with_kanji(con);
    const auto chars = sim.shown_chars();
    const auto attrs = sim.shown_attrs();

    open_popup(con, c.box);
    for (const int column : c.cut_columns) {
      EXPECT_EQ(sim::char_cell(sim, column, c.box.top), 0x20) << column;
      EXPECT_EQ(sim::char_cell(sim, column, c.box.bottom), 0x20) << column;
    }
    close_popup(con);
    EXPECT_EQ(sim.shown_chars(), chars);
    EXPECT_EQ(sim.shown_attrs(), attrs);
    EXPECT_TRUE(con.popup_cut_halves.empty());
  }
}

// A message box over the pop-up gives the pop-up's region back itself; the
// screen it cleared is the caller's to draw, and a stale half must not come
// back over that new drawing.
TEST(Popup, AfterANestedRestoreTheCutHalvesStayAsDrawn) {
  sim::SimMachine sim;
  Console con(sim.machine());
  fill_rows_with_kanji(con);
  open_popup(con, {.left = 16, .top = 4, .right = 31, .bottom = 8});
  restore_region(con);  // what the nested message box's restore does
  put_string(con, 32, 4, "x");
  close_popup(con);
  EXPECT_EQ(sim::char_cell(sim, 32, 4), 'x');
}

}  // namespace
}  // namespace kumo::console
