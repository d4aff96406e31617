#include "actions/view_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "actions/run_batch.h"
#include "app/take_step.h"
#include "catalog/list_screen.h"
#include "catalog/scan.h"
#include "console/text_screen.h"
#include "core/loader_link.h"
#include "core/selector.h"
#include "core/selector_state.h"
#include "platform/sim/sim_machine.h"

namespace kumo::actions {
namespace {

constexpr std::uint16_t kReturn = 0x1C0D;
constexpr std::uint16_t kEsc = 0x001B;
constexpr std::uint16_t kDel = 0x3900;

const std::string kHello = "rem hi\r\necho hi\r\n";
const std::string kNewFileBytes = "rem \r\necho off\r\ncls\r\n";
// "rem KUMOが勝手に作りました(^^" ... as written through a text-mode file.
const std::string kEmptySlotFileBytes =
    "rem KUMO\x82\xaa\x8f\x9f\x8e\xe8\x82\xc9\x8d\xec\x82\xe8\x82\xdc\x82\xb5\x82\xbd(^^\r\n"
    "echo off\r\n"
    "cls\r\n"
    "echo KUMO\x82\xaa\x8f\x9f\x8e\xe8\x82\xc9\x8d\xec\x82\xe8\x82\xdc\x82\xb5\x82\xbd(^^\r\n";

const char* const kNoEditorUtf8 = "環境変数EDITORが設定されていません。Hit any key!";
const char* const kNoPagerUtf8 = "環境変数PAGERが設定されていません。Hit any key!";

const std::vector<std::string> kFullEnvironment = {"KUMO=A:\\BAT", "COMSPEC=A:\\COMMAND.COM",
                                                   "EDITOR=vi", "PAGER=less"};

// HELLO.BAT on row 2 of the first page, the comment window under the cursor.
struct Bench {
  sim::SimMachine sim;
  core::Selector sel{sim.machine()};

  explicit Bench(std::int16_t options = 0, std::vector<std::string> env = kFullEnvironment) {
    sim.make_loader_block(1);
    core::open_loader_block(sel);
    sel.geometry = {25, 23, 20};
    sel.paths.work_file_path = "A:\\TMP\\$KUMO$.BAT";
    sel.batch_directory = "A:\\BAT";
    sim.files().put("TMP/.keep", "");
    sim.files().put("BAT/AAA.BAT", "rem first\r\n");
    sim.files().put("BAT/BBB.BAT", "rem second\r\n");
    sim.files().put("BAT/HELLO.BAT", kHello);
    sel.catalog->entries[0] = {"AAA.BAT", " first"};
    sel.catalog->entries[1] = {"BBB.BAT", " second"};
    sel.catalog->entries[2] = {"HELLO.BAT", " hi"};
    sel.state.command = core::CommandCode::act_on_selection;
    sel.state.options = options;
    sel.state.action_window = core::ListWindow::comment;
    sel.state.cursor_row = 2;
    sel.state.entry_count = 3;
    sel.state.last_page_rows = 3;
    sim.set_environment(env);
  }
  // The new-file key leaves cursor_row a screen row.
  void new_file(std::int16_t screen_row = 6) {
    sel.state.command = core::CommandCode::new_batch;
    sel.state.action_window = core::ListWindow::file_name;
    sel.state.cursor_row = screen_row;
  }
  void list_on_screen() {
    catalog::draw_frame(sel);
    static_cast<void>(catalog::scan_catalog(sel));
    catalog::draw_page(sel, 0);
  }

  sim::RunEnd act() {
    // As the main loop runs it: the step it gives is taken.
    return sim::run(sim, [&](platform::Machine&) { app::take_step(sel, act_on_selection(sel)); });
  }
  void type(std::string_view text) { sim.push_keys(sim::typing(text)); }
  void press(std::uint16_t code, std::uint8_t shift = 0, int times = 1) {
    for (int i = 0; i < times; ++i) sim.push_key(sim::key(code, shift));
  }

  std::uint8_t status() const { return (*sim.loader_block)[core::kStatusAt]; }
  std::string tail() const {
    const auto& b = *sim.loader_block;
    if (b[0x145] != 0x7C || b[0x146] != '/' || b[0x147] != 'C' || b[0x148] != ' ') return "?";
    const auto begin = b.begin() + 0x149;
    return std::string(begin, std::find(begin, b.end(), std::uint8_t{0x0D}));
  }
  bool tail_untouched() const {
    const auto& b = *sim.loader_block;
    return std::all_of(b.begin() + 0x145, b.begin() + 0x1C7, [](std::uint8_t x) { return x == 0; });
  }
  core::SelectorState stored() const {
    std::array<std::uint8_t, core::kStateBytes> out{};
    std::copy_n(sim.loader_block->begin() + sim::kStateAreaAt, core::kStateBytes, out.begin());
    return core::decode_state(out);
  }
  std::optional<std::string> file(const std::string& relative) { return sim.files().get(relative); }
  // A row of the list as the dump shows it, without the blanks at its end.
  std::string row(int r) const {
    std::string text = sim::text_row(sim, r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
};

// ---------------------------------------------------------------------------
// Viewing and editing an entry.

TEST(ViewEdit, OnlyShiftSelectsTheEditor) {
  struct Case {
    const char* name;
    std::int16_t options;
    std::string line;
  };
  const Case cases[] = {
      {"RETURN", 0, "less A:\\BAT\\HELLO.BAT"},
      {"SHIFT", core::kOptionShift, "vi A:\\BAT\\HELLO.BAT"},
      {"GRPH", core::kOptionGrph, "less A:\\BAT\\HELLO.BAT"},
      {"CTRL", core::kOptionCtrl, "less A:\\BAT\\HELLO.BAT"},
      {"GRPH CTRL SHIFT", core::kOptionGrph | core::kOptionCtrl | core::kOptionShift,
       "vi A:\\BAT\\HELLO.BAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(c.options);
    const core::SelectorState before = b.sel.state;
    const auto end = b.act();
    ASSERT_TRUE(end.ended);
    EXPECT_FALSE(end.replaced);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(b.status(), core::kStatusHandedOver);
    EXPECT_EQ(b.tail(), c.line);
    EXPECT_EQ(b.stored(), before);  // with the row index
    // Nothing is copied or changed for a view or an edit.
    EXPECT_EQ(b.file("TMP/$KUMO$.BAT"), std::nullopt);
    EXPECT_EQ(b.file("BAT/HELLO.BAT"), kHello);
    EXPECT_EQ(b.sim.files().exec_program, std::nullopt);
    EXPECT_TRUE(b.sim.key_line_visible);
  }
}

TEST(ViewEdit, BatchDirectoryWithItsBackslashGetsNoSecond) {
  Bench b;
  b.sel.batch_directory = "A:\\BAT\\";
  ASSERT_TRUE(b.act().ended);
  EXPECT_EQ(b.tail(), "less A:\\BAT\\HELLO.BAT");
}

TEST(ViewEdit, EmptySlotInTheCommentWindowWritesKumotmp) {
  struct Case {
    const char* name;
    std::int16_t options;
    std::string program;
  };
  const Case cases[] = {{"view", 0, "less"}, {"edit", core::kOptionShift, "vi"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(c.options);
    b.sel.state.cursor_row = 3;
    const auto end = b.act();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(b.file("BAT/kumotmp.bat"), kEmptySlotFileBytes);
    EXPECT_EQ(b.tail(), c.program + " A:\\BAT\\kumotmp.bat");
    EXPECT_EQ(b.file("TMP/$KUMO$.BAT"), std::nullopt);
  }
}

TEST(ViewEdit, UnsetVariableShowsItsMessage) {
  struct Case {
    const char* name;
    std::int16_t options;
    std::vector<std::string> env;
    const char* message;
  };
  const Case cases[] = {
      {"PAGER", 0, {"EDITOR=vi"}, kNoPagerUtf8},
      {"EDITOR", core::kOptionShift, {"PAGER=less"}, kNoEditorUtf8},
      // Set to nothing, or to a blank: not set, so no line names the file alone.
      {"PAGER empty", 0, {"PAGER=", "EDITOR=vi"}, kNoPagerUtf8},
      {"EDITOR a blank", core::kOptionShift, {"PAGER=less", "EDITOR= "}, kNoEditorUtf8},
      // A longer name does not answer the look-up.
      {"PAGERS only", 0, {"PAGERS=more", "EDITOR=vi"}, kNoPagerUtf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Bench b(c.options, c.env);
      ASSERT_TRUE(b.act().keys_exhausted);
      EXPECT_NE(sim::text_row(b.sim, 25).find(c.message), std::string::npos);
      EXPECT_EQ(b.status(), core::kStatusRunning);
    }
    Bench b(c.options, c.env);
    console::put_text(b.sel.console, 2, 6, "HELLO.BAT", 7, 0);
    b.press(kEsc);
    const auto end = b.act();
    ASSERT_FALSE(end.ended);
    ASSERT_FALSE(end.keys_exhausted);
    EXPECT_EQ(b.sel.state.cursor_row, 6);
    EXPECT_EQ(b.row(6).substr(0, 10), " HELLO.BAT");
    EXPECT_EQ(b.status(), core::kStatusRunning);
    EXPECT_TRUE(b.tail_untouched());
  }
}

// The command line is never cut: one that does not fit the tail is refused.
TEST(ViewEdit, LineLongerThanTheTailIsRefusedWithABeep) {
  // "A:\BAT\HELLO.BAT" and the blank are 17 bytes.
  struct Case {
    std::size_t pager;
    bool handed_over;
  };
  for (const Case c : {Case{108, true}, Case{109, false}, Case{400, false}}) {
    SCOPED_TRACE(c.pager);
    const std::string pager(c.pager, 'p');
    Bench b(0, {"PAGER=" + pager});
    const auto end = b.act();
    if (c.handed_over) {
      ASSERT_TRUE(end.ended);
      EXPECT_EQ(b.tail(), pager + " A:\\BAT\\HELLO.BAT");
      EXPECT_EQ((*b.sim.loader_block)[0x1C6], 0x0D);
      EXPECT_EQ(b.sim.beeps(), 0u);
    } else {
      ASSERT_FALSE(end.ended);
      ASSERT_FALSE(end.keys_exhausted);
      EXPECT_EQ(b.sim.beeps(), 1u);
      EXPECT_EQ(b.sel.state.cursor_row, 6);
      EXPECT_EQ(b.status(), core::kStatusRunning);
      EXPECT_TRUE(b.tail_untouched());
    }
  }
}

// ---------------------------------------------------------------------------
// A new file.

TEST(ViewEdit, NewFilePromptOffersBatTmp) {
  Bench b;
  b.new_file();
  ASSERT_TRUE(b.act().keys_exhausted);
  EXPECT_EQ(sim::text_row(b.sim, 14).substr(15, 23), "Creat New! What's Name?");
  EXPECT_EQ(sim::attr_hex(b.sim, 14, 16, 16), "85");
  EXPECT_EQ(sim::text_row(b.sim, 15).substr(16, 10), "BatTmp.bat");
  EXPECT_TRUE(b.sim.cursor_visible);
  EXPECT_EQ(b.file("BAT/BatTmp.bat"), std::nullopt);
}

TEST(ViewEdit, NewFileIsWrittenFromItsTemplateAndEdited) {
  struct Case {
    const char* name;
    std::vector<sim::SimKey> keys;
    std::string relative;  // the file made
    std::string line;
  };
  std::vector<sim::SimKey> retyped(10, sim::key(kDel));
  for (const auto& k : sim::typing("NEW.BAT")) retyped.push_back(k);
  const Case cases[] = {
      {"unchanged", {}, "BAT/BatTmp.bat", "vi A:\\BAT\\BatTmp.bat"},
      {"typed anew", retyped, "BAT/NEW.BAT", "vi A:\\BAT\\NEW.BAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(core::kOptionGrph);  // the options do not choose the pager here
    b.new_file(9);
    b.sim.push_keys(c.keys);
    b.press(kReturn);
    const auto end = b.act();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(b.file(c.relative), kNewFileBytes);
    EXPECT_EQ(b.tail(), c.line);
    EXPECT_EQ(b.stored().cursor_row, 5);  // the row index
    EXPECT_EQ(b.stored().command, core::CommandCode::new_batch);
    const auto attribute = b.sim.files().get_attributes("A:\\" + c.relative);
    ASSERT_TRUE(attribute.ok());
    EXPECT_EQ(attribute.value & dos::kReadOnly, 0);
  }
}

TEST(ViewEdit, NewFileUnderATakenNameEditsItUnchanged) {
  Bench b;
  b.new_file();
  b.sim.files().put("BAT/BatTmp.bat", "rem mine\r\n");
  b.press(kReturn);
  ASSERT_TRUE(b.act().ended);
  EXPECT_EQ(b.file("BAT/BatTmp.bat"), "rem mine\r\n");
  EXPECT_EQ(b.tail(), "vi A:\\BAT\\BatTmp.bat");
}

TEST(ViewEdit, NewFileCancelledCreatesNothing) {
  struct Case {
    const char* name;
    std::vector<sim::SimKey> keys;
  };
  std::vector<sim::SimKey> emptied(10, sim::key(kDel));
  emptied.push_back(sim::key(kReturn));
  std::vector<sim::SimKey> blanks(10, sim::key(kDel));
  for (const auto& k : sim::typing("   ")) blanks.push_back(k);
  blanks.push_back(sim::key(kReturn));
  const Case cases[] = {
      {"ESC", {sim::key(kEsc)}},
      {"ESC after typing", {sim::key(0x2E6E), sim::key(kEsc)}},
      {"empty name", emptied},
      {"blank name", blanks},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    b.list_on_screen();
    b.new_file(6);
    std::vector<std::string> before;
    for (int r = 1; r <= 25; ++r)
      before.push_back(sim::text_row(b.sim, r) + sim::attr_hex(b.sim, r));
    b.sim.push_keys(c.keys);
    const auto end = b.act();
    ASSERT_FALSE(end.ended);
    ASSERT_FALSE(end.keys_exhausted);
    EXPECT_EQ(b.sel.state.cursor_row, 6);  // still a screen row
    for (int r = 1; r <= 25; ++r) {
      EXPECT_EQ(sim::text_row(b.sim, r) + sim::attr_hex(b.sim, r), before[r - 1]) << r;
    }
    EXPECT_FALSE(b.sim.cursor_visible);
    EXPECT_EQ(b.sim.memory.live_blocks(), 0u);
    EXPECT_EQ(b.file("BAT/BatTmp.bat"), std::nullopt);
    EXPECT_EQ(b.file("BAT/nBatTmp.bat"), std::nullopt);
    EXPECT_EQ(b.status(), core::kStatusRunning);
    EXPECT_TRUE(b.tail_untouched());
  }
}

TEST(ViewEdit, NewFileWithoutEditorShowsMessageThenTheListWithIt) {
  const std::vector<std::string> env = {"KUMO=A:\\BAT", "PAGER=less"};
  {
    Bench b(0, env);
    b.list_on_screen();
    b.new_file();
    b.press(kReturn);
    ASSERT_TRUE(b.act().keys_exhausted);
    EXPECT_NE(sim::text_row(b.sim, 25).find(kNoEditorUtf8), std::string::npos);
  }
  Bench b(0, env);
  b.list_on_screen();
  ASSERT_EQ(b.row(6), " HELLO          hi");
  b.new_file(5);
  b.press(kReturn);
  b.press(kEsc);  // ends the message
  const auto end = b.act();
  ASSERT_FALSE(end.ended);
  ASSERT_FALSE(end.keys_exhausted);
  EXPECT_EQ(b.file("BAT/BatTmp.bat"), kNewFileBytes);
  EXPECT_EQ(b.sel.state.cursor_row, 5);  // a screen row again
  EXPECT_EQ(b.sel.state.entry_count, 4);
  // The whole list again, in directory order, the new file among them.
  EXPECT_EQ(b.row(4), " AAA            first");
  EXPECT_EQ(b.row(5), " BBB            second");
  EXPECT_EQ(b.row(6), " BATTMP");
  EXPECT_EQ(b.row(7), " HELLO          hi");
  EXPECT_EQ(b.row(8).substr(0, 13), " ************");
  // Nothing of the pop-up stays, and its saved region is given back.
  EXPECT_EQ(sim::text_row(b.sim, 14).find("Creat"), std::string::npos);
  EXPECT_EQ(b.sim.memory.live_blocks(), 0u);
  EXPECT_EQ(b.status(), core::kStatusRunning);
  EXPECT_TRUE(b.tail_untouched());
}

TEST(ViewEdit, NewFileWithoutEditorSortsTheListAgain) {
  Bench b(0, {"KUMO=A:\\BAT"});
  b.sel.state.sort_mode = core::SortMode::by_comment;
  b.list_on_screen();
  b.new_file(5);
  b.press(kReturn);
  b.press(kEsc);
  ASSERT_FALSE(b.act().keys_exhausted);
  // The new file's comment is the blank after "rem".
  EXPECT_EQ(b.row(4), " BATTMP");
  EXPECT_EQ(b.row(5), " AAA            first");
  EXPECT_EQ(b.row(6), " HELLO          hi");
  EXPECT_EQ(b.row(7), " BBB            second");
}

TEST(ViewEdit, NewFileWhoseLineCannotFitIsRefusedAndTheListComesBack) {
  const std::vector<std::string> env = {"KUMO=A:\\BAT", "EDITOR=" + std::string(120, 'e')};
  Bench b(0, env);
  b.list_on_screen();
  b.new_file(5);
  b.press(kReturn);
  const auto end = b.act();
  ASSERT_FALSE(end.ended);
  ASSERT_FALSE(end.keys_exhausted);
  EXPECT_EQ(b.sim.beeps(), 1u);
  EXPECT_EQ(b.sel.state.cursor_row, 5);
  EXPECT_EQ(b.row(6), " BATTMP");
  EXPECT_EQ(sim::text_row(b.sim, 14).find("Creat"), std::string::npos);
  // The pop-up's region is given back: the next pop-up saves its own.
  EXPECT_EQ(b.sim.memory.live_blocks(), 0u);
  EXPECT_EQ(b.status(), core::kStatusRunning);
  EXPECT_TRUE(b.tail_untouched());
}

// A new name is the name of one file as DOS takes it, or nothing: a blank
// would make the editor's line name two files (the first of them taken for
// the editor's program), a separator another directory.
TEST(ViewEdit, NewNameThatIsNotOneDosFileNameIsRefusedWithABeep) {
  const char* const names[] = {"A.BAT B.BAT", "A B.BAT", " A.BAT", "A.BAT ",
                               "..\\A.BAT",  // the directory above
                               "SUB\\A.BAT", "A/B.BAT", "C:A.BAT",
                               // Bytes DOS refuses in a name.
                               "A+B.BAT", "A,B.BAT", "A;B.BAT", "A=B.BAT", "A[B].BAT", "A\"B.BAT",
                               "A|B.BAT", "A<B.BAT", "A>B.BAT", "A*.BAT", "A?.BAT",
                               // One dot, between a base and an extension.
                               "A.B.BAT", ".BAT", "A."};
  const auto typed = [](Bench& b, std::string_view name) {
    b.list_on_screen();
    b.new_file(6);
    b.press(kDel, 0, 10);
    b.type(name);
    b.press(kReturn);
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    {
      // The prompt stays, with the name as typed, for a correction.
      Bench b;
      typed(b, name);
      ASSERT_TRUE(b.act().keys_exhausted);
      EXPECT_EQ(b.sim.beeps(), 1u);
      EXPECT_EQ(sim::text_row(b.sim, 14).substr(15, 23), "Creat New! What's Name?");
      EXPECT_EQ(sim::text_row(b.sim, 15).substr(16, std::string_view(name).size()), name);
      EXPECT_TRUE(b.sim.cursor_visible);
    }
    Bench b;
    const auto before = b.sim.files().host_entries();
    typed(b, name);
    b.press(kEsc);
    const auto end = b.act();
    ASSERT_FALSE(end.ended);
    ASSERT_FALSE(end.keys_exhausted);
    EXPECT_EQ(b.sim.beeps(), 1u);
    EXPECT_EQ(b.sim.files().host_entries(), before);
    EXPECT_EQ(b.status(), core::kStatusRunning);
    EXPECT_TRUE(b.tail_untouched());
    EXPECT_EQ(b.sel.state.cursor_row, 6);
    EXPECT_EQ(sim::text_row(b.sim, 14).find("Creat"), std::string::npos);
    EXPECT_EQ(b.sim.memory.live_blocks(), 0u);
  }
}

TEST(ViewEdit, NewNameCorrectedAfterARefusalIsTaken) {
  Bench b;
  b.new_file(6);
  b.press(kDel, 0, 10);
  b.type("A B.BAT");
  b.press(kReturn);
  b.press(kDel, 0, 7);
  b.type("AB.BAT");
  b.press(kReturn);
  const auto end = b.act();
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(b.sim.beeps(), 1u);
  EXPECT_EQ(b.file("BAT/AB.BAT"), kNewFileBytes);
  EXPECT_EQ(b.file("BAT/A B.BAT"), std::nullopt);
  EXPECT_EQ(b.tail(), "vi A:\\BAT\\AB.BAT");
}

TEST(ViewEdit, NewNamesDosTakesAreTaken) {
  struct Case {
    const char* name;  // Shift_JIS, as typed
    const char* host;  // the file made
  };
  const Case cases[] = {
      {"new.bat", "new.bat"},
      {"\x95\x5C.BAT", "\xE8\xA1\xA8.BAT"},  // 表: its second byte is 5Ch, no separator
      {"\xB6\xC5.BAT", "\xEF\xBD\xB6\xEF\xBE\x85.BAT"},  // ｶﾅ
      {"A-B_C!.BAT", "A-B_C!.BAT"},
      {"NOEXT", "NOEXT"},
      {"ABCDEFGHIJ.B", "ABCDEFGHIJ.B"},  // longer than 8.3: hosts keep long names
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    Bench b;
    b.new_file(6);
    b.press(kDel, 0, 10);
    b.type(c.name);
    b.press(kReturn);
    ASSERT_TRUE(b.act().ended);
    EXPECT_EQ(b.sim.beeps(), 0u);
    EXPECT_EQ(b.file(std::string("BAT/") + c.host), kNewFileBytes);
    EXPECT_EQ(b.tail(), std::string("vi A:\\BAT\\") + c.name);
  }
}

// The loader reads the handed-over line's words at blanks, and a quote
// groups them: a path with either would reach the program as other words.
TEST(ViewEdit, APathTheLoaderWouldReadAsOtherWordsIsNeverHandedOver) {
  for (const char* directory : {"A:\\MY BAT", "A:\\MY\"BAT"}) {
    SCOPED_TRACE(directory);
    Bench b;
    b.sel.batch_directory = directory;
    const auto end = b.act();
    ASSERT_FALSE(end.ended);
    ASSERT_FALSE(end.keys_exhausted);
    EXPECT_EQ(b.sim.beeps(), 1u);
    EXPECT_EQ(b.status(), core::kStatusRunning);
    EXPECT_TRUE(b.tail_untouched());
  }
}

// ---------------------------------------------------------------------------
// write_template on its own.

TEST(ViewEdit, TemplateNeverWritesOverAFile) {
  struct Case {
    const char* name;
    core::CommandCode command;
    std::string bytes;
  };
  const Case cases[] = {
      {"new file", core::CommandCode::new_batch, kNewFileBytes},
      {"empty slot, run", core::CommandCode::act_on_selection, kEmptySlotFileBytes},
      {"empty slot, delete", core::CommandCode::delete_batch, kEmptySlotFileBytes},
      {"empty slot, rename", core::CommandCode::rename_batch, kEmptySlotFileBytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    b.sel.state.command = c.command;
    write_template(b.sel, "A:\\BAT\\T.BAT");
    EXPECT_EQ(b.file("BAT/T.BAT"), c.bytes);
    b.sim.files().put("BAT/T.BAT", "x");  // shorter than the template
    write_template(b.sel, "A:\\BAT\\T.BAT");
    EXPECT_EQ(b.file("BAT/T.BAT"), "x");
  }
}

}  // namespace
}  // namespace kumo::actions
