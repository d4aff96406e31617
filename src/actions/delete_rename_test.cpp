#include "actions/delete_rename.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/run_batch.h"
#include "app/take_step.h"
#include "catalog/list_screen.h"
#include "catalog/reread.h"
#include "catalog/scan.h"
#include "catalog/sort.h"
#include "core/loader_link.h"
#include "core/selector.h"
#include "core/selector_state.h"
#include "platform/sim/sim_machine.h"

namespace kumo::actions {
namespace {

constexpr std::uint16_t kReturn = 0x1C0D;
constexpr std::uint16_t kEsc = 0x001B;
constexpr std::uint16_t kDel = 0x3900;
constexpr std::uint16_t kKeyY = 0x1559;
constexpr std::uint16_t kKeyLowerY = 0x1579;
constexpr std::uint16_t kKeyN = 0x2E4E;
constexpr std::uint16_t kKeyLowerN = 0x2E6E;
constexpr std::uint16_t kCtrlY = 0x1519;

// "rem KUMOが勝手に作りました(^^" ... as written through a text-mode file.
const std::string kEmptySlotFileBytes =
    "rem KUMO\x82\xaa\x8f\x9f\x8e\xe8\x82\xc9\x8d\xec\x82\xe8\x82\xdc\x82\xb5\x82\xbd(^^\r\n"
    "echo off\r\n"
    "cls\r\n"
    "echo KUMO\x82\xaa\x8f\x9f\x8e\xe8\x82\xc9\x8d\xec\x82\xe8\x82\xdc\x82\xb5\x82\xbd(^^\r\n";

// Three files whose comments sort the other way round from their names.
struct Bench {
  sim::SimMachine sim;
  core::Selector sel{sim.machine()};

  explicit Bench(core::CommandCode command, std::int16_t row,
                 core::SortMode sort_mode = core::SortMode::directory_order) {
    sim.make_loader_block(1);
    core::open_loader_block(sel);
    sel.geometry = {25, 23, 20};
    sel.paths.work_file_path = "A:\\TMP\\$KUMO$.BAT";
    sel.batch_directory = "A:\\BAT";
    sim.files().put("TMP/.keep", "");
    sim.files().put("BAT/A.BAT", "rem zulu\r\n");
    sim.files().put("BAT/B.BAT", "rem mike\r\n");
    sim.files().put("BAT/C.BAT", "rem alpha\r\n");
    sim.set_environment({"KUMO=A:\\BAT", "COMSPEC=A:\\COMMAND.COM", "EDITOR=vi", "PAGER=less"});
    sel.state.sort_mode = sort_mode;
    catalog::draw_frame(sel);
    static_cast<void>(catalog::scan_catalog(sel));
    if (sort_mode != core::SortMode::directory_order)
      catalog::sort_catalog(*sel.catalog, sel.state);
    catalog::draw_page(sel, 0);
    sel.state.command = command;
    sel.state.cursor_row = row;  // the row index, as the key map leaves it
  }

  sim::RunEnd act() { return act_with(delete_or_rename); }
  // As the main loop runs it: the step it gives is taken.
  sim::RunEnd act_with(core::NextStep (*action)(core::Selector&)) {
    return sim::run(sim, [&](platform::Machine&) { app::take_step(sel, action(sel)); });
  }
  void press(std::uint16_t code, std::uint8_t shift = 0, int times = 1) {
    for (int i = 0; i < times; ++i) sim.push_key(sim::key(code, shift));
  }
  void retype(int old_length, std::string_view name) {
    press(kDel, 0, old_length);
    sim.push_keys(sim::typing(name));
    press(kReturn);
  }
  std::optional<std::string> file(const std::string& relative) { return sim.files().get(relative); }
  std::string row(int r) const {
    std::string text = sim::text_row(sim, r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  std::vector<std::string> list() const {
    std::vector<std::string> rows;
    for (int r = 4; r <= 8; ++r) rows.push_back(row(r));
    return rows;
  }
  std::vector<std::string> screen() const {
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) rows.push_back(sim::text_row(sim, r) + sim::attr_hex(sim, r));
    return rows;
  }
};

// ASCII text of n cells from (column, row).
std::string cells(const sim::SimMachine& sim, int column, int row, int n) {
  std::string out;
  for (int c = column; c < column + n; ++c)
    out.push_back(static_cast<char>(sim::char_cell(sim, c, row)));
  return out;
}

const std::string kEnd = " ************  ***************End of List****************";

// ---------------------------------------------------------------------------
// Deleting.

TEST(DeleteRename, DeletePromptWaitsWithoutSpinning) {
  Bench b(core::CommandCode::delete_batch, 1);
  ASSERT_TRUE(b.act().keys_exhausted);
  EXPECT_EQ(cells(b.sim, 17, 14, 22), "DELETE FILE OK ? (Y/N)");
  EXPECT_EQ(sim::attr_hex(b.sim, 14, 17, 18), "85 85");
  EXPECT_EQ(cells(b.sim, 17, 15, 6), "B.BAT ");
  EXPECT_EQ(sim::attr_hex(b.sim, 15, 17, 21), "A1 A1 A1 A1 A1");
  // While no key waits the processor is given back.
  EXPECT_GT(b.sim.idle_calls, 100u);
  EXPECT_EQ(b.file("BAT/B.BAT"), "rem mike\r\n");
}

TEST(DeleteRename, OnlyTheTableKeysAnswerTheConfirmation) {
  struct Case {
    const char* name;
    std::vector<sim::SimKey> keys;
    bool deleted;
  };
  const Case cases[] = {
      {"RETURN", {sim::key(kReturn)}, true},
      {"Y", {sim::key(kKeyY, sim::kShift)}, true},
      {"y", {sim::key(kKeyLowerY)}, true},
      {"ESC", {sim::key(kEsc)}, false},
      {"N", {sim::key(kKeyN, sim::kShift)}, false},
      {"n", {sim::key(kKeyLowerN)}, false},
      // CTRL+Y, a SHIFT+RETURN's code with another key number, other letters:
      // ignored, the wait goes on.
      {"ignored, then n",
       {sim::key(kCtrlY, sim::kCtrl), sim::key(0x1C0A), sim::key(0x2D78), sim::key(kKeyLowerN)},
       false},
      {"ignored, then y",
       {sim::key(kCtrlY, sim::kCtrl), sim::key(0x3D00), sim::key(0x2E6F), sim::key(kKeyLowerY)},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(core::CommandCode::delete_batch, 1);
    const auto before = b.screen();
    b.sim.push_keys(c.keys);
    const auto end = b.act();
    ASSERT_FALSE(end.ended);
    ASSERT_FALSE(end.keys_exhausted);
    EXPECT_EQ(b.sim.keys_left(), 0u);
    EXPECT_EQ(b.sel.state.cursor_row, 5);  // a screen row again
    EXPECT_EQ(b.sim.memory.live_blocks(), 0u);
    if (c.deleted) {
      EXPECT_EQ(b.file("BAT/B.BAT"), std::nullopt);
      EXPECT_EQ(b.sel.state.entry_count, 2);
      EXPECT_EQ(b.list(), (std::vector<std::string>{" A              zulu", " C              alpha",
                                                    kEnd, "", ""}));
    } else {
      EXPECT_EQ(b.file("BAT/B.BAT"), "rem mike\r\n");
      EXPECT_EQ(b.screen(), before);
    }
  }
}

// The failure is not reported; the list is read again as after a delete.
TEST(DeleteRename, ReadOnlyFileStaysQuietly) {
  Bench b(core::CommandCode::delete_batch, 1);
  ASSERT_EQ(b.sim.files().set_attributes("A:\\BAT\\B.BAT", dos::kReadOnly).error, dos::kOk);
  b.sim.files().put("BAT/F.BAT", "rem fox\r\n");
  b.press(kKeyY, sim::kShift);
  ASSERT_FALSE(b.act().keys_exhausted);
  EXPECT_EQ(b.file("BAT/B.BAT"), "rem mike\r\n");
  EXPECT_EQ(b.sim.beeps(), 0u);
  EXPECT_EQ(b.list(),
            (std::vector<std::string>{" A              zulu", " B              mike",
                                      " C              alpha", " F              fox", kEnd}));
}

TEST(DeleteRename, ListIsSortedAgainAfterAChange) {
  struct Case {
    const char* name;
    core::CommandCode command;
    void (*keys)(Bench&);
    std::vector<std::string> list;
  };
  const Case cases[] = {
      {"delete",
       core::CommandCode::delete_batch,
       [](Bench& b) { b.press(kReturn); },
       {" C              alpha", " A              zulu", kEnd, "", ""}},
      {"rename",
       core::CommandCode::rename_batch,
       [](Bench& b) { b.retype(5, "D.BAT"); },
       {" C              alpha", " D              mike", " A              zulu", kEnd, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(c.command, 1, core::SortMode::by_comment);
    ASSERT_EQ(b.list(), (std::vector<std::string>{" C              alpha", " B              mike",
                                                  " A              zulu", kEnd, ""}));
    c.keys(b);
    const auto end = b.act();
    ASSERT_FALSE(end.ended);
    EXPECT_EQ(b.sel.state.sort_mode, core::SortMode::by_comment);
    EXPECT_EQ(b.list(), c.list);
  }
}

TEST(DeleteRename, EmptySlotOffersANewKumotmp) {
  {
    Bench b(core::CommandCode::delete_batch, 3);
    b.press(kReturn);
    ASSERT_FALSE(b.act().keys_exhausted);
    EXPECT_EQ(b.file("BAT/kumotmp.bat"), std::nullopt);
    EXPECT_EQ(b.sel.state.entry_count, 3);
  }
  {
    Bench b(core::CommandCode::delete_batch, 3);
    ASSERT_TRUE(b.act().keys_exhausted);
    EXPECT_EQ(b.file("BAT/kumotmp.bat"), kEmptySlotFileBytes);
    EXPECT_EQ(cells(b.sim, 17, 15, 11), "kumotmp.bat");
  }
  // Cancelled: it stays on disk, not listed until the next reading.
  Bench b(core::CommandCode::delete_batch, 3);
  const auto list = b.list();
  b.press(kKeyLowerN);
  ASSERT_FALSE(b.act().keys_exhausted);
  EXPECT_EQ(b.file("BAT/kumotmp.bat"), kEmptySlotFileBytes);
  EXPECT_EQ(b.list(), list);
  EXPECT_TRUE(b.sel.catalog->entries[3].empty());
  EXPECT_EQ(b.sel.state.cursor_row, 7);
}

TEST(DeleteRename, DeletingAFileOfTheUsersNamedKumotmpAsksFirst) {
  Bench b(core::CommandCode::delete_batch, 3);
  b.sim.files().put("BAT/kumotmp.bat", "rem mine\r\n");
  b.press(kEsc);
  ASSERT_FALSE(b.act().keys_exhausted);
  EXPECT_EQ(b.file("BAT/kumotmp.bat"), "rem mine\r\n");
}

// ---------------------------------------------------------------------------
// Renaming.

TEST(DeleteRename, RenamePromptShowsTheCurrentName) {
  Bench b(core::CommandCode::rename_batch, 0);
  ASSERT_TRUE(b.act().keys_exhausted);
  EXPECT_EQ(cells(b.sim, 17, 14, 9), "New Name?");
  EXPECT_EQ(sim::attr_hex(b.sim, 14, 17, 17), "85");
  EXPECT_EQ(cells(b.sim, 17, 15, 6), "A.BAT ");
  EXPECT_TRUE(b.sim.cursor_visible);
}

TEST(DeleteRename, RenameToAFreeNameShowsIt) {
  Bench b(core::CommandCode::rename_batch, 0);
  b.retype(5, "E.BAT");
  const auto end = b.act();
  ASSERT_FALSE(end.ended);
  ASSERT_FALSE(end.keys_exhausted);
  EXPECT_EQ(b.file("BAT/A.BAT"), std::nullopt);
  EXPECT_EQ(b.file("BAT/E.BAT"), "rem zulu\r\n");
  EXPECT_EQ(b.list(), (std::vector<std::string>{" B              mike", " C              alpha",
                                                " E              zulu", kEnd, ""}));
  EXPECT_EQ(b.sel.state.cursor_row, 4);
  EXPECT_FALSE(b.sim.cursor_visible);
  EXPECT_EQ(b.sim.memory.live_blocks(), 0u);
  EXPECT_EQ(sim::text_row(b.sim, 14).find("New Name?"), std::string::npos);
}

// 表 is 95h 5Ch: its second byte is no separator of the path.
TEST(DeleteRename, RenameOfANameWhoseCharacterEndsIn5Ch) {
  Bench b(core::CommandCode::rename_batch, 0);
  b.sim.files().put("BAT/\x95\x5C.BAT", "rem hyo\r\n");
  b.sel.catalog->entries[0] = {"\x95\x5C.BAT", " hyo"};
  {
    Bench shown(core::CommandCode::rename_batch, 0);
    shown.sim.files().put("BAT/\x95\x5C.BAT", "rem hyo\r\n");
    shown.sel.catalog->entries[0] = {"\x95\x5C.BAT", " hyo"};
    ASSERT_TRUE(shown.act().keys_exhausted);
    EXPECT_EQ(sim::text_row(shown.sim, 15).substr(16, 7), "\xE8\xA1\xA8.BAT");  // 表.BAT
  }
  b.retype(8, "E.BAT");
  const auto end = b.act();
  ASSERT_FALSE(end.ended);
  EXPECT_EQ(b.file("BAT/\x95\x5C.BAT"), std::nullopt);
  EXPECT_EQ(b.file("BAT/E.BAT"), "rem hyo\r\n");
}

TEST(DeleteRename, RenameToATakenNameCannotChange) {
  {
    Bench b(core::CommandCode::rename_batch, 0);
    b.retype(5, "B.BAT");
    ASSERT_TRUE(b.act().keys_exhausted);
    EXPECT_EQ(b.sim.beeps(), 1u);
    EXPECT_EQ(cells(b.sim, 17, 14, 12), "Can't Change");
    EXPECT_EQ(sim::attr_hex(b.sim, 14, 17, 28), "45 45 45 45 45 45 45 45 45 45 45 45");
    EXPECT_EQ(cells(b.sim, 17, 15, 12), "Hit Any Key!");
    EXPECT_EQ(sim::attr_hex(b.sim, 15, 17, 28), "81 81 81 81 81 81 81 81 81 81 81 81");
  }
  Bench b(core::CommandCode::rename_batch, 0);
  // Not listed yet: the list read again after the failure shows it.
  b.sim.files().put("BAT/F.BAT", "rem fox\r\n");
  b.retype(5, "B.BAT");
  b.press(kEsc);  // any key
  const auto end = b.act();
  ASSERT_FALSE(end.ended);
  ASSERT_FALSE(end.keys_exhausted);
  EXPECT_EQ(b.file("BAT/A.BAT"), "rem zulu\r\n");
  EXPECT_EQ(b.file("BAT/B.BAT"), "rem mike\r\n");
  EXPECT_EQ(b.list(),
            (std::vector<std::string>{" A              zulu", " B              mike",
                                      " C              alpha", " F              fox", kEnd}));
  EXPECT_EQ(b.sel.state.cursor_row, 4);
  EXPECT_FALSE(b.sim.cursor_visible);
  EXPECT_EQ(b.sim.memory.live_blocks(), 0u);
}

// What DOS does not take as one file's name fails like a taken name, also
// where the host would take it: nothing is moved or made.
TEST(DeleteRename, RenameToANameThatIsNotOneDosFileNameCannotChange) {
  for (const char* name : {"E F.BAT", "E.BAT F.BAT", "E.BAT ", "..\\E.BAT", "SUB\\E.BAT", "E+F.BAT",
                           "E;F.BAT", "E.F.BAT", ".BAT", ""}) {
    SCOPED_TRACE(name);
    Bench b(core::CommandCode::rename_batch, 0);
    const auto before = b.sim.files().host_entries();
    b.retype(5, name);
    ASSERT_TRUE(b.act().keys_exhausted);
    EXPECT_EQ(b.sim.beeps(), 1u);
    EXPECT_EQ(cells(b.sim, 17, 14, 12), "Can't Change");
    EXPECT_EQ(cells(b.sim, 17, 15, 12), "Hit Any Key!");
    EXPECT_EQ(b.sim.files().host_entries(), before);
    EXPECT_EQ(b.file("BAT/A.BAT"), "rem zulu\r\n");
  }
}

// The pop-ups' edges at columns 30, 38 and 40 cut a two-cell character of
// the comments below them in two; its outside half is blanked while the box
// stands, and every cell comes back when the box is cancelled.
TEST(DeleteRename, CancelledPopUpsGiveBackTheCharactersTheirEdgesCut) {
  struct Case {
    const char* why;
    core::CommandCode command;
    core::NextStep (*act)(core::Selector&);
    int cut_column;  // the outside half the box's right edge blanks
  };
  const Case cases[] = {
      {"rename", core::CommandCode::rename_batch, delete_or_rename, 31},
      {"new file", core::CommandCode::new_batch, act_on_selection, 39},
      {"delete", core::CommandCode::delete_batch, delete_or_rename, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto bench = [&] {
      auto b = std::make_unique<Bench>(c.command, 2, core::SortMode::by_name);
      // rem, 13 a's, then 漢字漢字漢字 from column 30.
      for (int n = 10; n < 26; ++n) {
        b->sim.files().put("BAT/K" + std::to_string(n) + ".BAT",
                           "rem aaaaaaaaaaaaa\x8A\xBF\x8E\x9A\x8A\xBF\x8E\x9A\x8A\xBF\x8E\x9A\r\n");
      }
      static_cast<void>(catalog::reread_catalog(b->sel));
      return b;
    };
    {
      // While the box waits for its key, the cut half shows blank.
      auto open = bench();
      ASSERT_NE(sim::char_cell(open->sim, c.cut_column, 15) & 0x8000, 0) << "a right half";
      ASSERT_TRUE(open->act_with(c.act).keys_exhausted);
      EXPECT_EQ(sim::char_cell(open->sim, c.cut_column, 15), 0x20);
    }
    auto b = bench();
    const auto chars = b->sim.shown_chars();
    const auto attrs = b->sim.shown_attrs();
    b->press(kEsc);
    const auto end = b->act_with(c.act);
    ASSERT_FALSE(end.ended);
    ASSERT_FALSE(end.keys_exhausted);
    EXPECT_EQ(b->sim.shown_chars(), chars);
    EXPECT_EQ(b->sim.shown_attrs(), attrs);
    EXPECT_EQ(b->sim.memory.live_blocks(), 0u);
  }
}

TEST(DeleteRename, RenameCancelledChangesNothing) {
  Bench b(core::CommandCode::rename_batch, 2);
  b.sim.files().put("BAT/F.BAT", "rem fox\r\n");
  const auto before = b.screen();
  b.sim.push_keys(sim::typing("X"));
  b.press(kEsc);
  const auto end = b.act();
  ASSERT_FALSE(end.ended);
  ASSERT_FALSE(end.keys_exhausted);
  EXPECT_EQ(b.file("BAT/C.BAT"), "rem alpha\r\n");
  EXPECT_EQ(b.file("BAT/XC.BAT"), std::nullopt);
  EXPECT_EQ(b.screen(), before);  // F.BAT not listed: the list was not read again
  EXPECT_EQ(b.sel.state.cursor_row, 6);
  EXPECT_FALSE(b.sim.cursor_visible);
  EXPECT_EQ(b.sim.memory.live_blocks(), 0u);
}

TEST(DeleteRename, RenameOnTheEmptySlotNamesANewKumotmp) {
  Bench b(core::CommandCode::rename_batch, 3);
  b.retype(11, "NEW.BAT");
  ASSERT_FALSE(b.act().keys_exhausted);
  EXPECT_EQ(b.file("BAT/kumotmp.bat"), std::nullopt);
  EXPECT_EQ(b.file("BAT/NEW.BAT"), kEmptySlotFileBytes);
  // "rem KUMOが勝手に作りました(^^"
  EXPECT_EQ(b.row(7), " NEW            KUMOが勝手に作りました(^^");
  EXPECT_EQ(b.sel.state.cursor_row, 7);
}

}  // namespace
}  // namespace kumo::actions
