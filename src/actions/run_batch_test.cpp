#include "actions/run_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/take_step.h"
#include "console/text_screen.h"
#include "core/loader_link.h"
#include "core/selector.h"
#include "core/selector_state.h"
#include "platform/sim/sim_machine.h"
#ifndef _WIN32
#include "platform/posix/file_owner_test_support.h"
#endif

namespace kumo::actions {
namespace {

constexpr std::uint16_t kReturn = 0x1C0D;
constexpr std::uint16_t kEsc = 0x001B;

const std::string kHello = "rem hi\r\necho hi\r\n";
const std::string kWorkPath = "A:\\TMP\\$KUMO$.BAT";
const std::string kComspec = "A:\\COMMAND.COM";
const std::string kPlainLine = kComspec + " /c " + kWorkPath;
const std::string kPause = "\r\npause\r\n";
// A copy that ends with a pause calls the batch file's lines as a
// subroutine and goes on to the pause when they return, however they end.
const std::string kPauseLeadIn = "@call :$KUMO$RUN %*\r\n@goto $KUMO$END\r\n@:$KUMO$RUN\r\n";
const std::string kPauseEnding = "\r\n@goto :eof\r\n@:$KUMO$END" + kPause;
std::string paused(const std::string& lines) {
  return kPauseLeadIn + lines + kPauseEnding;
}

// "rem KUMOが勝手に作りました(^^" ... as written through a text-mode file.
const std::string kEmptySlotFileBytes =
    "rem KUMO\x82\xaa\x8f\x9f\x8e\xe8\x82\xc9\x8d\xec\x82\xe8\x82\xdc\x82\xb5\x82\xbd(^^\r\n"
    "echo off\r\n"
    "cls\r\n"
    "echo KUMO\x82\xaa\x8f\x9f\x8e\xe8\x82\xc9\x8d\xec\x82\xe8\x82\xdc\x82\xb5\x82\xbd(^^\r\n";

const char* const kNoComspecUtf8 = "環境変数COMSPECが設定されていません。Hit any key!";
const char* const kNoWorkFileUtf8 = "作業ファイルが作成できません(;_;) Hit any key!";

// HELLO.BAT stands on page 1, row 3 (slot 23); another file on slot 3 of
// page 0 shows a slot index that forgot the page.
struct Bench {
  sim::SimMachine sim;
  core::Selector sel{sim.machine()};

  explicit Bench(std::int16_t options = 0, std::vector<std::string> env = {
                                               "COMSPEC=" + kComspec, "EDITOR=vi", "PAGER=less"}) {
    sim.make_loader_block(1);
    core::open_loader_block(sel);
    sel.geometry = {25, 23, 20};
    sel.paths.work_file_path = kWorkPath;
    sel.batch_directory = "A:\\BAT";
    sim.files().put("TMP/.keep", "");
    sim.files().put("BAT/HELLO.BAT", kHello);
    sim.files().put("BAT/OTHER.BAT", "rem other\r\n");
    sel.catalog->entries[3] = {"OTHER.BAT", " other"};
    sel.catalog->entries[23] = {"HELLO.BAT", " hi"};
    sel.state.command = core::CommandCode::act_on_selection;
    sel.state.options = options;
    sel.state.action_window = core::ListWindow::file_name;
    sel.state.cursor_row = 3;
    sel.state.page = 1;
    sel.current_page = 1;
    sel.state.last_page = 1;
    sel.state.entry_count = 24;
    sel.state.last_page_rows = 4;
    sim.set_environment(env);
  }

  sim::RunEnd act() {
    // As the main loop runs it: the step it gives is taken.
    return sim::run(sim, [&](platform::Machine&) { app::take_step(sel, act_on_selection(sel)); });
  }
  void type(std::string_view text) { sim.push_keys(sim::typing(text)); }
  void press(std::uint16_t code, std::uint8_t shift = 0) { sim.push_key(sim::key(code, shift)); }

  std::uint8_t status() const { return (*sim.loader_block)[core::kStatusAt]; }
  // The handed-over command: 7Ch, "/C ", the command, CR.
  std::string tail() const {
    const auto& b = *sim.loader_block;
    if (b[0x145] != 0x7C || b[0x146] != '/' || b[0x147] != 'C' || b[0x148] != ' ') return "?";
    const auto begin = b.begin() + 0x149;
    const auto cr = std::find(begin, b.end(), std::uint8_t{0x0D});
    return std::string(begin, cr);
  }
  bool tail_untouched() const {
    const auto& b = *sim.loader_block;
    return std::all_of(b.begin() + 0x145, b.begin() + 0x1C7, [](std::uint8_t x) { return x == 0; });
  }
  std::array<std::uint8_t, core::kStateBytes> stored() const {
    std::array<std::uint8_t, core::kStateBytes> out{};
    std::copy_n(sim.loader_block->begin() + sim::kStateAreaAt, core::kStateBytes, out.begin());
    return out;
  }
  std::optional<std::string> work_copy() { return sim.files().get("TMP/$KUMO$.BAT"); }
  std::string last_row() const { return sim::text_row(sim, 25); }
};

std::string comspec_of_length(std::size_t n) {
  return "A:\\" + std::string(n - 7, 'C') + ".COM";
}

// ---------------------------------------------------------------------------
// The normal run.

TEST(RunBatch, PlainRunHandsTheLineAndTheRowIndexOver) {
  Bench b;
  const core::SelectorState before = b.sel.state;
  const auto end = b.act();
  ASSERT_TRUE(end.ended);
  EXPECT_FALSE(end.replaced);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(b.status(), core::kStatusHandedOver);
  EXPECT_EQ(b.tail(), kPlainLine);
  EXPECT_EQ((*b.sim.loader_block)[0x149 + kPlainLine.size()], 0x0D);
  // The record as the key map left it: cursor_row is the row index.
  EXPECT_EQ(b.stored(), core::encode_state(before));
  EXPECT_EQ(core::decode_state(b.stored()).cursor_row, 3);
  EXPECT_EQ(b.work_copy(), kHello);
  EXPECT_EQ(b.sim.files().get("BAT/HELLO.BAT"), kHello);
  // The tear-down gave the console back.
  EXPECT_TRUE(b.sim.key_line_visible);
  EXPECT_TRUE(b.sim.cursor_visible);
}

// The pause lines end the copy; a final end-of-file mark gives them its place.
TEST(RunBatch, PauseFollowsTheLinesCalledAsASubroutine) {
  struct Case {
    const char* name;
    std::string source;
    std::string copy;
  };
  const Case cases[] = {
      {"end mark", "echo hi\r\n\x1a", paused("echo hi\r\n")},
      {"no end mark", "echo hi\r\n", paused("echo hi\r\n")},
      {"no newline", "echo hi", paused("echo hi")},
      {"empty", "", paused("")},
      {"only the end mark", "\x1a", paused("")},
      // Only the last byte counts as the mark.
      {"mark before the end",
       "a\x1a"
       "b",
       paused("a\x1a"
              "b")},
      {"two marks", "a\x1a\x1a", paused("a\x1a")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(core::kOptionGrph);
    b.sim.files().put("BAT/HELLO.BAT", c.source);
    const auto end = b.act();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(b.work_copy(), c.copy);
    EXPECT_EQ(b.sim.files().get("BAT/HELLO.BAT"), c.source);
    EXPECT_EQ(b.tail(), kPlainLine);
  }
}

// A disk that takes the copy but not all of the pause lines: the run would
// go on without its pause, so it is refused as a copy that does not fit is,
// and nothing of the copy stays.
TEST(RunBatch, PauseThatDoesNotFitRefusesTheRun) {
  struct Case {
    const char* name;
    std::string source;
    std::uint64_t room;  // bytes the disk takes in all
  };
  const Case cases[] = {
      {"part of the lead-in", kHello, kPauseLeadIn.size() - 1},
      {"none of the lines", kHello, kPauseLeadIn.size() + kHello.size()},
      {"part of the lines", kHello, kPauseLeadIn.size() + kHello.size() + 4},
      {"all but the last byte", kHello,
       kPauseLeadIn.size() + kHello.size() + kPauseEnding.size() - 1},
      // The lines go over the end mark, and still do not fit.
      {"over the end mark", "echo hi\r\n\x1a", kPauseLeadIn.size() + 10 + 3},
      {"an empty copy", "", kPauseLeadIn.size() + 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(core::kOptionGrph);
    b.sim.files().put("BAT/HELLO.BAT", c.source);
    b.sim.files().faults.disk_full_after = c.room;
    ASSERT_TRUE(b.act().keys_exhausted);
    EXPECT_NE(b.last_row().find(kNoWorkFileUtf8), std::string::npos) << b.last_row();
    EXPECT_EQ(b.work_copy(), std::nullopt);
    EXPECT_EQ(b.status(), core::kStatusRunning);
    EXPECT_TRUE(b.tail_untouched());
  }
  // Room for the last byte of the lines: the run goes on.
  Bench b(core::kOptionGrph);
  b.sim.files().faults.disk_full_after = paused(kHello).size();
  ASSERT_TRUE(b.act().ended);
  EXPECT_EQ(b.work_copy(), paused(kHello));
  EXPECT_EQ(b.tail(), kPlainLine);
}

// A read-only source must not leave a work copy that the next run can
// neither extend nor replace.
TEST(RunBatch, ReadOnlySourceRunsWithPauseTwice) {
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    Bench b(core::kOptionGrph);
    if (run == 2) b.sim.files().put("TMP/$KUMO$.BAT", "left behind");
    ASSERT_EQ(b.sim.files().set_attributes("A:\\BAT\\HELLO.BAT", dos::kReadOnly).error, dos::kOk);
    ASSERT_TRUE(b.act().ended);
    EXPECT_EQ(b.work_copy(), paused(kHello));
    EXPECT_EQ(b.tail(), kPlainLine);
    const auto attribute = b.sim.files().get_attributes(kWorkPath);
    ASSERT_TRUE(attribute.ok());
    EXPECT_EQ(attribute.value & dos::kReadOnly, 0);
  }
}

TEST(RunBatch, PromptForArgumentsWaitsInItsBox) {
  Bench b(core::kOptionShift);
  ASSERT_TRUE(b.act().keys_exhausted);
  // "引き数を入力してください。" on the box's top line from its corner.
  const std::string row14 = sim::text_row(b.sim, 14);
  EXPECT_EQ(row14.substr(15, 39), "引き数を入力してください。");
  EXPECT_EQ(sim::attr_hex(b.sim, 14, 16, 17), "85 85");
  EXPECT_TRUE(b.sim.cursor_visible);
  EXPECT_EQ(b.status(), core::kStatusRunning);
  // The copy is made before the prompt.
  EXPECT_EQ(b.work_copy(), kHello);
}

TEST(RunBatch, ArgumentsFollowTheWorkPathAfterOneBlank) {
  struct Case {
    const char* name;
    std::int16_t options;
    std::string typed;
    std::string line;
    std::string copy;
  };
  const Case cases[] = {
      {"two words", core::kOptionShift, "one two", kPlainLine + " one two", kHello},
      {"empty", core::kOptionShift, "", kPlainLine + " ", kHello},
      {"with pause", core::kOptionShift | core::kOptionGrph, "x", kPlainLine + " x",
       paused(kHello)},
      {"Shift_JIS", core::kOptionShift, "\x88\xf8\x90\x94", kPlainLine + " \x88\xf8\x90\x94",
       kHello},
      // The field holds 60 bytes.
      {"sixty bytes", core::kOptionShift, std::string(70, 'a'),
       kPlainLine + " " + std::string(60, 'a'), kHello},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(c.options);
    b.type(c.typed);
    b.press(kReturn);
    const auto end = b.act();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(b.tail(), c.line);
    EXPECT_EQ(b.work_copy(), c.copy);
  }
}

TEST(RunBatch, CancelledArgumentsRestoreTheListAndKeepTheCopy) {
  Bench b(core::kOptionShift | core::kOptionGrph);
  for (std::uint16_t r = 1; r <= 25; ++r) {
    console::put_text(b.sel.console, 1, r, std::string(80, static_cast<char>('a' + r)),
                      static_cast<std::uint16_t>(r % 8), 0);
  }
  std::vector<std::string> text, attrs;
  for (int r = 13; r <= 17; ++r) {
    text.push_back(sim::text_row(b.sim, r));
    attrs.push_back(sim::attr_hex(b.sim, r));
  }
  b.type("abc");
  b.press(kEsc);
  const auto end = b.act();
  ASSERT_FALSE(end.ended);
  ASSERT_FALSE(end.keys_exhausted);
  EXPECT_EQ(b.sel.state.cursor_row, 7);  // a screen row again
  for (int r = 13; r <= 17; ++r) {
    EXPECT_EQ(sim::text_row(b.sim, r), text[r - 13]) << r;
    EXPECT_EQ(sim::attr_hex(b.sim, r), attrs[r - 13]) << r;
  }
  EXPECT_FALSE(b.sim.cursor_visible);
  EXPECT_EQ(b.sim.memory.live_blocks(), 0u);
  EXPECT_EQ(b.work_copy(), paused(kHello));
  EXPECT_EQ(b.status(), core::kStatusRunning);
  EXPECT_TRUE(b.tail_untouched());
}

// ---------------------------------------------------------------------------
// The direct run.

TEST(RunBatch, DirectRunStartsTheInterpreterInTheSelectorsPlace) {
  struct Case {
    const char* name;
    std::int16_t options;
    std::string typed;
    std::vector<std::string> arguments;
    std::string copy;
  };
  const Case cases[] = {
      {"plain", core::kOptionCtrl, "", {"/c", kWorkPath}, kHello},
      {"with arguments",
       core::kOptionCtrl | core::kOptionShift,
       "a  b",
       {"/c", kWorkPath, "a", "b"},
       kHello},
      {"with a pause",
       core::kOptionCtrl | core::kOptionGrph,
       "",
       {"/c", kWorkPath},
       paused(kHello)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(c.options);
    if (c.options & core::kOptionShift) {
      b.type(c.typed);
      b.press(kReturn);
    }
    const auto end = b.act();
    ASSERT_TRUE(end.replaced);
    EXPECT_EQ(b.sim.files().exec_program, kComspec);
    EXPECT_EQ(b.sim.files().exec_arguments, c.arguments);
    EXPECT_EQ(b.work_copy(), c.copy);
    // Nothing for the loader.
    EXPECT_EQ(b.status(), core::kStatusRunning);
    EXPECT_TRUE(b.tail_untouched());
    EXPECT_EQ(b.stored(), (std::array<std::uint8_t, core::kStateBytes>{}));
  }
}

TEST(RunBatch, DirectRunThatCannotStartEndsWithOne) {
  Bench b(core::kOptionCtrl);
  b.sim.files().exec_error = dos::kFileNotFound;
  const auto end = b.act();
  ASSERT_TRUE(end.ended);
  EXPECT_FALSE(end.replaced);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(b.sim.files().exec_program, kComspec);
  EXPECT_EQ(b.status(), core::kStatusRunning);
  EXPECT_TRUE(b.tail_untouched());
}

// ---------------------------------------------------------------------------
// Failures: a message, then back to the list with nothing handed over.

struct Failure {
  const char* name;
  const char* message;
  void (*arrange)(Bench&);
  bool screen_saved = true;  // the message box has memory for its save
};

const Failure kFailures[] = {
    {"COMSPEC unset", kNoComspecUtf8,
     [](Bench& b) {
       b.sim.set_environment({"EDITOR=vi", "PAGER=less"});
     }},
    // DOS has no empty variables: an empty COMSPEC is no interpreter.
    {"COMSPEC empty", kNoComspecUtf8,
     [](Bench& b) {
       b.sim.set_environment({"COMSPEC=", "EDITOR=vi", "PAGER=less"});
     }},
    {"COMSPEC of blanks", kNoComspecUtf8,
     [](Bench& b) {
       b.sim.set_environment({"COMSPEC= \t ", "EDITOR=vi", "PAGER=less"});
     }},
    // TMPDIR-like names do not answer COMSPEC.
    {"only COMSPECX", kNoComspecUtf8,
     [](Bench& b) { b.sim.set_environment({"COMSPECX=A:\\X.COM"}); }},
    {"512 paragraphs free", kNoWorkFileUtf8, [](Bench& b) { b.sim.memory.set_limit(512); }, false},
    {"source missing", kNoWorkFileUtf8,
     [](Bench& b) {
       b.sel.catalog->entries[23] = {"GONE.BAT", ""};
     }},
    {"source unopenable", kNoWorkFileUtf8,
     [](Bench& b) { b.sim.files().faults.unopenable = {"A:\\BAT\\HELLO.BAT"}; }},
    {"disk full", kNoWorkFileUtf8, [](Bench& b) { b.sim.files().faults.disk_full_after = 5; }},
    {"disk full, old copy", kNoWorkFileUtf8,
     [](Bench& b) {
       b.sim.files().put("TMP/$KUMO$.BAT", "old");
       b.sim.files().faults.disk_full_after = 0;
     }},
    {"no work directory", kNoWorkFileUtf8,
     [](Bench& b) { b.sel.paths.work_file_path = "A:\\NOWHERE\\$KUMO$.BAT"; }},
};

TEST(RunBatch, FailureShowsItsMessageAndWritesNothing) {
  for (const auto& f : kFailures) {
    SCOPED_TRACE(f.name);
    Bench b(core::kOptionShift | core::kOptionGrph);
    f.arrange(b);
    ASSERT_TRUE(b.act().keys_exhausted);
    EXPECT_NE(b.last_row().find(f.message), std::string::npos) << b.last_row();
    EXPECT_EQ(b.work_copy(), std::nullopt);
    EXPECT_EQ(b.status(), core::kStatusRunning);
    EXPECT_TRUE(b.tail_untouched());
  }
}

TEST(RunBatch, FailureGoesBackToTheListOnAScreenRow) {
  for (const auto& f : kFailures) {
    SCOPED_TRACE(f.name);
    Bench b(core::kOptionShift);
    f.arrange(b);
    console::put_text(b.sel.console, 2, 7, "HELLO.BAT", 7, 0);
    b.press(0x2E6E);  // any key ends the message
    const auto end = b.act();
    ASSERT_FALSE(end.ended);
    ASSERT_FALSE(end.keys_exhausted);
    EXPECT_EQ(b.sel.state.cursor_row, 7);
    if (f.screen_saved) {
      EXPECT_EQ(sim::text_row(b.sim, 7).substr(0, 10), " HELLO.BAT");
    }
    EXPECT_EQ(b.work_copy(), std::nullopt);
    EXPECT_EQ(b.sim.memory.live_blocks(), 0u);
    EXPECT_EQ(b.sim.keys_left(), 0u);
  }
}

// ---------------------------------------------------------------------------
// The work copy in a TMP that others can write to. Owners and mode bits are
// POSIX's: on Windows the host's own DOS layer will need its own cases.
#ifndef _WIN32

namespace host = platform::posix::test_support;

struct WorkCopyCase {
  const char* name;
  void (*arrange)(Bench&);
  bool runs;  // else message 1, nothing handed over, what was there untouched
};

const WorkCopyCase kWorkCopyCases[] = {
    {"none there", [](Bench&) {}, true},
    // Whoever holds the old file (a handle, a hard link) must not see the
    // new one: it is made anew rather than written into.
    {"an old copy linked elsewhere",
     [](Bench& b) {
       b.sim.files().put("TMP/$KUMO$.BAT", "old");
       std::filesystem::create_hard_link(b.sim.root() / "TMP/$KUMO$.BAT", b.sim.root() / "held");
     },
     true},
    {"another user's copy",
     [](Bench& b) {
       b.sim.files().put("TMP/$KUMO$.BAT", "old");
       ASSERT_TRUE(host::give_to_another_user(b.sim.root() / "TMP/$KUMO$.BAT"));
       host::set_mode(b.sim.root() / "TMP/$KUMO$.BAT", 0666);
     },
     false},
    // A sticky directory keeps another user from removing a copy of ours:
    // here a directory we may not write to does the same.
    {"an old copy that cannot be removed",
     [](Bench& b) {
       b.sim.files().put("TMP/$KUMO$.BAT", "old");
       host::set_mode(b.sim.root() / "TMP", 0555);
     },
     false},
};

TEST(RunBatch, WorkCopyIsMadeAnewForThisUserAlone) {
  for (const auto& c : kWorkCopyCases) {
    SCOPED_TRACE(c.name);
    // Only the superuser can make another user's file, and only others are
    // kept from removing what a directory holds.
    const bool root = host::running_as_superuser();
    if ((std::string_view(c.name) == "another user's copy" && !root) ||
        (std::string_view(c.name) == "an old copy that cannot be removed" && root)) {
      continue;
    }
    Bench b;
    host::set_mode(b.sim.root() / "BAT/HELLO.BAT", 0600);
    c.arrange(b);
    if (::testing::Test::HasFatalFailure()) return;
    b.act();
    host::set_mode(b.sim.root() / "TMP", 0755);
    const auto owner = host::owner_of(b.sim.root() / "TMP/$KUMO$.BAT");
    ASSERT_TRUE(owner.has_value());
    if (c.runs) {
      EXPECT_EQ(b.status(), core::kStatusHandedOver);
      EXPECT_EQ(b.work_copy(), kHello);
      EXPECT_EQ(owner->mode, 0600u);
      EXPECT_TRUE(owner->ours);
      if (const auto held = b.sim.files().get("held")) {
        EXPECT_EQ(held, "old");
      }
    } else {
      EXPECT_NE(b.last_row().find(kNoWorkFileUtf8), std::string::npos) << b.last_row();
      EXPECT_EQ(b.status(), core::kStatusRunning);
      EXPECT_TRUE(b.tail_untouched());
      EXPECT_EQ(b.work_copy(), "old");
    }
  }
}

#endif  // _WIN32

// ---------------------------------------------------------------------------
// The 125-byte tail: a line is never cut.

TEST(RunBatch, ArgumentFieldTakesOnlyWhatFitsTheTail) {
  struct Case {
    const char* name;
    std::size_t comspec;  // bytes of the COMSPEC value
    std::string typed;
    std::size_t argument_bytes;  // typed bytes that reach the line
  };
  // The bare line is the value and 21 bytes (" /c " and the work path).
  const Case cases[] = {
      {"ten bytes left", 94, std::string(20, 'z'), 9},
      {"one byte left: only the blank", 103, "abc", 0},
      {"wide room: the field's 60", 40, std::string(70, 'z'), 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string comspec = comspec_of_length(c.comspec);
    Bench b(core::kOptionShift, {"COMSPEC=" + comspec});
    b.type(c.typed);
    b.press(kReturn);
    const auto end = b.act();
    ASSERT_TRUE(end.ended);
    const std::string line =
        comspec + " /c " + kWorkPath + " " + c.typed.substr(0, c.argument_bytes);
    EXPECT_EQ(b.tail(), line);
    EXPECT_LE(line.size(), core::kTailCommandBytes);
  }
}

TEST(RunBatch, LineThatFillsTheTailRunsWhole) {
  const std::string comspec = comspec_of_length(104);
  Bench b(0, {"COMSPEC=" + comspec});
  ASSERT_TRUE(b.act().ended);
  const std::string line = comspec + " /c " + kWorkPath;
  ASSERT_EQ(line.size(), 125u);
  EXPECT_EQ(b.tail(), line);
  EXPECT_EQ((*b.sim.loader_block)[0x1C6], 0x0D);
}

TEST(RunBatch, LineThatCannotFitIsRefused) {
  struct Case {
    const char* name;
    std::size_t comspec;
    std::int16_t options;
  };
  const Case cases[] = {
      {"one byte too long", 105, 0},
      {"far too long", 300, core::kOptionGrph},
      {"direct run", 105, core::kOptionCtrl},
      // Arguments would need at least their blank.
      {"no room for the blank", 104, core::kOptionShift},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(c.options, {"COMSPEC=" + comspec_of_length(c.comspec)});
    ASSERT_TRUE(b.act().keys_exhausted);
    EXPECT_NE(b.last_row().find(kNoWorkFileUtf8), std::string::npos) << b.last_row();
    EXPECT_EQ(b.status(), core::kStatusRunning);
    EXPECT_TRUE(b.tail_untouched());
    EXPECT_EQ(b.sim.files().exec_program, std::nullopt);
  }
}

// ---------------------------------------------------------------------------
// The empty slot past the last file.

TEST(RunBatch, EmptySlotRunsANewKumotmp) {
  Bench b;
  b.sel.state.cursor_row = 4;  // slot 24, just past HELLO.BAT
  const auto end = b.act();
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(b.sim.files().get("BAT/kumotmp.bat"), kEmptySlotFileBytes);
  EXPECT_EQ(b.work_copy(), kEmptySlotFileBytes);
  EXPECT_EQ(b.tail(), kPlainLine);
  const auto attribute = b.sim.files().get_attributes("A:\\BAT\\KUMOTMP.BAT");
  ASSERT_TRUE(attribute.ok());
  EXPECT_EQ(attribute.value & dos::kReadOnly, 0);
}

TEST(RunBatch, EmptySlotKeepsAnExistingKumotmp) {
  Bench b;
  b.sel.state.cursor_row = 4;
  b.sim.files().put("BAT/kumotmp.bat", "rem mine\r\necho mine\r\n");
  ASSERT_TRUE(b.act().ended);
  EXPECT_EQ(b.sim.files().get("BAT/kumotmp.bat"), "rem mine\r\necho mine\r\n");
  EXPECT_EQ(b.work_copy(), "rem mine\r\necho mine\r\n");
}

// ---------------------------------------------------------------------------
// copy_file on its own.

struct CopyBench {
  sim::SimMachine sim;
  core::Selector sel{sim.machine()};
  CopyBench() { sim.files().put("TMP/.keep", ""); }
  CopyResult copy(std::string_view from = "A:\\BAT\\SRC.BAT") {
    return copy_file(sel, from, kWorkPath);
  }
  std::optional<std::string> work_copy() { return sim.files().get("TMP/$KUMO$.BAT"); }
  dos::FindData found(std::string_view path) {
    dos::FindContext search;
    const auto r = sim.files().find_first(path, dos::kHidden | dos::kSystem, search);
    EXPECT_TRUE(r.ok()) << path;
    return r.value;
  }
};

std::string pattern_bytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

TEST(CopyFile, CopiesEveryByteThroughBlocksOfAnySize) {
  struct Case {
    const char* name;
    std::size_t bytes;
    std::uint16_t limit;  // paragraphs of DOS memory
  };
  const Case cases[] = {
      {"empty", 0, 0x9000},
      {"one block", 4096, 0x9000},
      {"several blocks", 10000, 0x9000},
      {"smallest block", 10000, 513},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CopyBench b;
    const std::string data = pattern_bytes(c.bytes);
    b.sim.files().put("BAT/SRC.BAT", data);
    b.sim.memory.set_limit(c.limit);
    EXPECT_EQ(b.copy(), CopyResult::copied);
    EXPECT_EQ(b.work_copy(), data);
    EXPECT_EQ(b.sim.memory.live_blocks(), 0u);
  }
}

TEST(CopyFile, KeepsTheTimeStampAndTheAttributeButNotReadOnly) {
  CopyBench b;
  b.sim.files().put("BAT/SRC.BAT", kHello);
  const dos::FileTime stamp{.time = 9 << 11 | 30 << 5 | 4, .date = (1994 - 1980) << 9 | 3 << 5 | 7};
  {
    const auto h = b.sim.files().open("A:\\BAT\\SRC.BAT", dos::kRead);
    ASSERT_TRUE(h.ok());
    ASSERT_EQ(b.sim.files().set_file_time(h.value, stamp).error, dos::kOk);
    (void)b.sim.files().close(h.value);
  }
  ASSERT_EQ(b.copy(), CopyResult::copied);
  const auto source = b.found("A:\\BAT\\SRC.BAT");
  const auto copy = b.found(kWorkPath);
  EXPECT_EQ(source.stamp, stamp);
  EXPECT_EQ(copy.stamp, stamp);
  EXPECT_EQ(copy.attribute, source.attribute);

  // A read-only source: the copy can still be extended and replaced.
  ASSERT_EQ(b.sim.files().set_attributes("A:\\BAT\\SRC.BAT", dos::kReadOnly | dos::kArchive).error,
            dos::kOk);
  const auto read_only = b.found("A:\\BAT\\SRC.BAT");
  ASSERT_NE(read_only.attribute & dos::kReadOnly, 0);
  ASSERT_EQ(b.copy(), CopyResult::copied);
  const auto again = b.found(kWorkPath);
  EXPECT_EQ(again.attribute, read_only.attribute & ~dos::kReadOnly);
  EXPECT_EQ(again.stamp, stamp);
  const auto h = b.sim.files().open(kWorkPath, dos::kReadWrite);
  EXPECT_TRUE(h.ok());
  if (h.ok()) (void)b.sim.files().close(h.value);
  EXPECT_EQ(b.copy(), CopyResult::copied);
}

TEST(CopyFile, ResultsOfTheFailures) {
  struct Case {
    const char* name;
    void (*arrange)(CopyBench&);
    CopyResult result;
    std::optional<std::string> left;  // the destination afterwards
  };
  const Case cases[] = {
      {"512 paragraphs", [](CopyBench& b) { b.sim.memory.set_limit(512); }, CopyResult::not_copied,
       std::nullopt},
      {"no memory at all", [](CopyBench& b) { b.sim.memory.set_limit(0); }, CopyResult::not_copied,
       std::nullopt},
      {"missing source", [](CopyBench& b) { b.sim.files().put("BAT/OTHER.BAT", ""); },
       CopyResult::not_copied, std::nullopt},
      {"unopenable source",
       [](CopyBench& b) {
         b.sim.files().put("BAT/SRC.BAT", "x");
         b.sim.files().faults.unopenable = {"a:/bat/src.bat"};
       },
       CopyResult::not_copied, std::nullopt},
      {"no destination directory",
       [](CopyBench& b) {
         b.sim.files().put("BAT/SRC.BAT", "x");
         std::filesystem::remove(b.sim.root() / "TMP/.keep");
         std::filesystem::remove(b.sim.root() / "TMP");
       },
       CopyResult::not_copied, std::nullopt},
      // What was written before a read error stays.
      {"read error",
       [](CopyBench& b) {
         b.sim.files().put("BAT/SRC.BAT", "x");
         b.sim.files().faults.unreadable = {"A:\\BAT\\SRC.BAT"};
       },
       CopyResult::not_copied, ""},
      {"disk full",
       [](CopyBench& b) {
         b.sim.files().put("BAT/SRC.BAT", pattern_bytes(9000));
         b.sim.files().faults.disk_full_after = 8191;
       },
       CopyResult::short_and_removed, std::nullopt},
      {"disk full at once",
       [](CopyBench& b) {
         b.sim.files().put("BAT/SRC.BAT", "x");
         b.sim.files().put("TMP/$KUMO$.BAT", "an older copy");
         b.sim.files().faults.disk_full_after = 0;
       },
       CopyResult::short_and_removed, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CopyBench b;
    c.arrange(b);
    EXPECT_EQ(b.copy(), c.result);
    EXPECT_EQ(b.work_copy(), c.left);
    EXPECT_EQ(b.sim.memory.live_blocks(), 0u);
  }
}

}  // namespace
}  // namespace kumo::actions
