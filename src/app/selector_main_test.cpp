#include "app/selector_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/take_step.h"
#include "catalog/list_screen.h"
#include "catalog/scan.h"
#include "console/console_kit.h"
#include "console/text_screen.h"
#include "core/console_setup.h"
#include "core/loader_link.h"
#include "core/selector.h"
#include "core/selector_state.h"
#include "platform/forwarding_dos_files.h"
#include "platform/sim/sim_machine.h"

namespace kumo::app {
namespace {

using namespace kumo::core;

constexpr std::uint16_t kBeep = 0xA000;

// KeyCodes of the keys the tests press.
constexpr std::uint16_t kRollDown = 0x3700;
constexpr std::uint16_t kDown = 0x3D00;
constexpr std::uint16_t kRight = 0x3C00;
constexpr std::uint16_t kKeyC = 0x2B63;
constexpr std::uint16_t kKeyH = 0x2268;
constexpr std::uint16_t kKeyZ = 0x297A;
constexpr std::uint16_t kKeyQ = 0x1071;
constexpr std::uint16_t kKeyG = 0x2167;
constexpr std::uint16_t kKeyD = 0x1F64;
constexpr std::uint16_t kKeyY = 0x1579;
constexpr std::uint16_t kReturn = 0x1C0D;

using KeyDefinition = std::array<std::uint8_t, 16>;

KeyDefinition definition(std::string_view text) {
  KeyDefinition d{};
  std::copy(text.begin(), text.end(), d.begin());
  return d;
}

const KeyDefinition kUserF10 = definition("\x1b[>5lDIR /W\r");
const KeyDefinition kExitF10 = definition("EXIT \r\n");

std::string hex_run(const char* byte, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += (i == 0 ? "" : " ") + std::string(byte);
  return out;
}

std::vector<std::uint8_t> bytes_at(const sim::SimMachine& sim, std::size_t at, std::size_t n) {
  const auto& block = *sim.loader_block;
  return {block.begin() + static_cast<std::ptrdiff_t>(at),
          block.begin() + static_cast<std::ptrdiff_t>(at + n)};
}

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

SelectorState stored_record(const sim::SimMachine& sim) {
  std::array<std::uint8_t, kStateBytes> bytes{};
  std::copy_n(sim.loader_block->begin() + sim::kStateAreaAt, kStateBytes, bytes.begin());
  return decode_state(bytes);
}

void store_record(sim::SimMachine& sim, const SelectorState& state) {
  const auto bytes = encode_state(state);
  std::copy(bytes.begin(), bytes.end(), sim.loader_block->begin() + sim::kStateAreaAt);
}

// ---------------------------------------------------------------------------
// Started without the loader.

// A screen whose every cell differs from a cleared one, with text the dump
// can decode.
void fill_screen(sim::SimMachine& sim) {
  for (std::size_t i = 0; i < 80 * 25; ++i) {
    sim.planes[0][i] = static_cast<std::uint16_t>('a' + i % 26);
    sim.planes[1][i] = static_cast<std::uint16_t>(0x41 + (i * 2) % 0xA0);
  }
}

TEST(EntryNoLoader, OnlyTheMessageAndOneKey) {
  struct Case {
    const char* name;
    void (*make_block)(sim::SimMachine&);
  };
  const Case cases[] = {
      {"no parent block", [](sim::SimMachine&) {}},
      {"last signature byte differs",
       [](sim::SimMachine& s) {
         s.make_loader_block(1);
         (*s.loader_block)[0x10A] = 'R';
       }},
      // The loader never leaves 0 in its status: such a block is no loader.
      {"signature but status 0", [](sim::SimMachine& s) { s.make_loader_block(0); }},
  };
  const std::string message = "kumo.comから起動してくださいね(^^。Hit any key!";
  constexpr int kMessageCells = 47;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimMachine sim;
    c.make_block(sim);
    fill_screen(sim);
    sim.cursor_visible = true;
    sim.cursor_offset = 1234;
    sim.vectors[0x23] = 0x1234'5678;
    sim.function_keys[10] = kUserF10;
    sim.files().put("$KUMO$.BAT", "left from a run\r\n");
    const auto chars_before = sim.planes[0];
    const auto attrs_before = sim.planes[1];
    const auto vectors_before = sim.vectors;
    sim.push_key(sim::key(0x1C0D));
    sim.push_key(sim::key(kKeyQ));

    const auto end = sim::run(sim, selector_main);
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(sim.keys_left(), 1u);

    EXPECT_EQ(sim::text_row(sim, 10).substr(9, message.size()), message);
    EXPECT_EQ(sim::attr_hex(sim, 10, 10, 9 + kMessageCells), hex_run("C5", kMessageCells));
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        if (row == 10 && column >= 10 && column < 10 + kMessageCells) continue;
        const auto i = static_cast<std::size_t>((row - 1) * 80 + column - 1);
        ASSERT_EQ(sim.planes[0][i], chars_before[i]) << "character at " << column << "," << row;
        ASSERT_EQ(sim.planes[1][i], attrs_before[i]) << "attribute at " << column << "," << row;
      }
    }
    EXPECT_EQ(sim.screen_clears, 0u);
    EXPECT_TRUE(sim.console_output.empty());
    EXPECT_TRUE(sim.key_line_visible);
    EXPECT_TRUE(sim.cursor_visible);
    EXPECT_EQ(sim.cursor_offset, 1234);
    EXPECT_EQ(sim.vectors, vectors_before);
    EXPECT_TRUE(sim.break_check);
    EXPECT_TRUE(sim.sounds.empty());
    EXPECT_EQ(sim.function_keys[10], kUserF10);
    EXPECT_TRUE(sim.files().get("$KUMO$.BAT").has_value());
  }
}

// ---------------------------------------------------------------------------
// Leaving for a shell or vz.

// A selector in the key map over a console it has taken over (as far as the
// tear-down undoes it), with a record whose every field is distinct.
struct LeaveFixture {
  sim::SimMachine sim;
  Selector sel{sim.machine()};
  SelectorState before;

  explicit LeaveFixture(CommandCode command) {
    sim.make_loader_block(1);
    std::fill(sim.loader_block->begin() + kTailAt, sim.loader_block->end(), 0xAA);
    sim.vectors[0x23] = 0x1111'2222;
    sim.vectors[0x06] = 0x3333'4444;
    sim.vectors[0x24] = 0x5555'6666;
    sim.function_keys[10] = kUserF10;
    sim.function_keys[9] = definition("F9 stays");
    EXPECT_EQ(open_loader_block(sel), 1);
    hook_break_keys(sel);
    hook_critical_error(sel);
    console::hide_key_line(sel.console);
    console::set_cursor_visible(sel.console, false);
    sel.paths.work_file_path = "A:\\$KUMO$.BAT";
    sim.files().put("$KUMO$.BAT", "@echo off\r\n");

    SelectorState& s = sel.state;
    s.command = command;
    s.options = 0x19;
    s.action_window = ListWindow::comment;
    s.cursor_row = 9;  // a screen row while the key map runs
    s.window = ListWindow::comment;
    s.page = 2;
    s.last_page = 3;
    s.entry_count = 71;
    s.last_page_rows = 11;
    s.saved_function_key = definition("stale");
    s.sort_mode = SortMode::by_comment;
    before = s;
  }
  sim::RunEnd leave() {
    return sim::run(
        sim, [&](platform::Machine&) { take_step(sel, leave_as(NextStep::Kind::shell_or_vz)); });
  }
};

TEST(EntryLeave, StoresTheRecordAndHandsTheCommandOver) {
  struct Case {
    CommandCode command;
    std::string tail;  // from 145h
    KeyDefinition f10_after;
  };
  const Case cases[] = {
      {CommandCode::vz_console, std::string("\x7C/C vz console\r"), kUserF10},
      {CommandCode::vz, std::string("\x7C/C vz\r"), kUserF10},
      // The shell gets the empty tail and an f·10 that types its way out.
      {CommandCode::shell, std::string("\x00\r", 2), kExitF10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    LeaveFixture f(c.command);
    const auto end = f.leave();
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.status, 0);

    EXPECT_EQ((*f.sim.loader_block)[kStatusAt], kStatusHandedOver);
    EXPECT_EQ(bytes_at(f.sim, kTailAt, c.tail.size()), bytes_of(c.tail));
    SelectorState want = f.before;
    want.cursor_row = 5;                 // the row index within the page
    want.saved_function_key = kUserF10;  // as it was before any change
    EXPECT_EQ(stored_record(f.sim), want);

    EXPECT_EQ(f.sim.function_keys[10], c.f10_after);
    EXPECT_EQ(f.sim.function_keys[9], definition("F9 stays"));
    EXPECT_TRUE(f.sim.files().get("$KUMO$.BAT").has_value());
    // The console is given back.
    EXPECT_TRUE(f.sim.key_line_visible);
    EXPECT_TRUE(f.sim.cursor_visible);
    EXPECT_EQ(f.sim.vectors[0x23], 0x1111'2222u);
    EXPECT_EQ(f.sim.vectors[0x06], 0x3333'4444u);
    EXPECT_EQ(f.sim.vectors[0x24], 0x5555'6666u);
  }
}

// ---------------------------------------------------------------------------
// Whole runs through the loader: first start, hand-over, restart.

std::string two_digits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// 45 batch files, three pages of 20, 20 and 5 rows on 25 lines, their
// comments numbered against their names so that sorting by comment shows.
struct FlowFixture {
  sim::SimMachine sim;

  FlowFixture() {
    for (int n = 1; n <= 45; ++n) {
      sim.files().put("BAT/F" + two_digits(n) + ".BAT",
                      "rem batch " + two_digits(46 - n) + "\r\n@echo off\r\n");
    }
    sim.set_environment({"KUMO=A:\\BAT", "COMSPEC=A:\\COMMAND.COM"});
    sim.function_keys[10] = kUserF10;
  }
  sim::RunEnd start(const std::vector<std::uint16_t>& keys = {}) {
    sim.sounds.clear();
    for (const std::uint16_t k : keys) sim.push_key(sim::key(k));
    return sim::run(sim, selector_main);
  }
  // The file-name window's text on a row, without its trailing blanks.
  std::string name_on(int row) const {
    std::string name = sim::text_row(sim, row).substr(1, 12);
    return name.erase(name.find_last_not_of(' ') + 1);
  }
  bool page_shown(std::string_view indicator) const {
    return sim::text_row(sim, 3).find(indicator) != std::string::npos;
  }
};

void expect_highlight(const sim::SimMachine& sim, int row, ListWindow window) {
  if (window == ListWindow::file_name) {
    EXPECT_EQ(sim::attr_hex(sim, row, 2, 13), hex_run("A5", 12)) << "row " << row;
  } else {
    EXPECT_EQ(sim::attr_hex(sim, row, 16, 79), hex_run("E5", 64)) << "row " << row;
  }
}

TEST(EntryFlow, FirstStartShellAndRestart) {
  FlowFixture f;
  f.sim.make_loader_block(1);

  // First start, seen while the key map waits: the cursor on row 4 of the
  // file-name window, and the one ready beep.
  ASSERT_TRUE(f.start().keys_exhausted);
  expect_highlight(f.sim, 4, ListWindow::file_name);
  EXPECT_TRUE(f.page_shown("1/3"));
  EXPECT_FALSE(f.name_on(4).empty());
  EXPECT_EQ(f.sim.sounds, std::vector<std::uint16_t>{kBeep});
  EXPECT_FALSE(f.sim.key_line_visible);

  // Next page, two rows down, into the comment window, sorted by comment, shell.
  const auto shell = f.start({kRollDown, kDown, kDown, kRight, kKeyC, kKeyH});
  ASSERT_TRUE(shell.ended);
  EXPECT_EQ(shell.status, 0);
  EXPECT_EQ((*f.sim.loader_block)[kStatusAt], kStatusHandedOver);
  EXPECT_EQ(bytes_at(f.sim, kTailAt, 2), bytes_of(std::string("\x00\r", 2)));
  EXPECT_EQ(f.sim.function_keys[10], kExitF10);
  SelectorState record = stored_record(f.sim);
  EXPECT_EQ(record.command, CommandCode::shell);
  EXPECT_EQ(record.cursor_row, 2);  // started on row 4
  EXPECT_EQ(record.window, ListWindow::comment);
  EXPECT_EQ(record.page, 1);  // started on page 0
  EXPECT_EQ(record.last_page, 2);
  EXPECT_EQ(record.entry_count, 45);
  EXPECT_EQ(record.last_page_rows, 5);
  EXPECT_EQ(record.saved_function_key, kUserF10);
  EXPECT_EQ(record.sort_mode, SortMode::by_comment);
  // Fields no command of this run wrote: the restart must carry them too.
  record.options = 0x19;
  record.action_window = ListWindow::file_name;
  store_record(f.sim, record);
  const auto after_shell = *f.sim.loader_block;

  // Restart after the shell: same page, row, window and order; f·10 back.
  ASSERT_TRUE(f.start().keys_exhausted);
  expect_highlight(f.sim, 6, ListWindow::comment);
  EXPECT_EQ(sim::attr_hex(f.sim, 6, 2, 13), hex_run("E1", 12));
  EXPECT_TRUE(f.page_shown("2/3"));
  EXPECT_EQ(f.name_on(4), "F25");  // the 21st comment, "batch 21"
  EXPECT_EQ(f.sim.function_keys[10], kUserF10);
  EXPECT_EQ(f.sim.sounds, std::vector<std::uint16_t>{kBeep});

  // The same restart again, now leaving for vz at once: the record it stores
  // is the one it found, all 36 bytes, but for the command.
  f.sim.loader_block = after_shell;
  f.sim.function_keys[10] = kExitF10;
  const auto vz = f.start({kKeyZ});
  ASSERT_TRUE(vz.ended);
  SelectorState want = record;
  want.command = CommandCode::vz;
  EXPECT_EQ(encode_state(stored_record(f.sim)), encode_state(want));
  EXPECT_EQ(bytes_at(f.sim, kTailAt, 7), bytes_of("\x7C/C vz\r"));

  // Restart after vz: f·10 is not touched, whatever vz left in it.
  f.sim.function_keys[10] = definition("set by vz");
  ASSERT_TRUE(f.start().keys_exhausted);
  EXPECT_EQ(f.sim.function_keys[10], definition("set by vz"));
  expect_highlight(f.sim, 6, ListWindow::comment);
}

// Files deleted while the selector was away: the stored page is gone. The
// refused step beeps, page 0 is shown, then the ready beep.
TEST(EntryFlow, RestartOnAPageThatNoLongerExists) {
  FlowFixture f;
  f.sim.make_loader_block(2);
  SelectorState s;
  s.command = CommandCode::act_on_selection;
  s.window = ListWindow::file_name;
  s.cursor_row = 3;
  s.page = 5;
  store_record(f.sim, s);

  ASSERT_TRUE(f.start().keys_exhausted);
  EXPECT_EQ(f.sim.sounds, (std::vector<std::uint16_t>{kBeep, kBeep}));
  EXPECT_TRUE(f.page_shown("1/3"));
  EXPECT_FALSE(f.name_on(4).empty());
  expect_highlight(f.sim, 7, ListWindow::file_name);
}

// Only the comments of the pages shown are read, each page's when it is
// first drawn, and every one before a sort or a search by comment: what
// shows is what a scan that read every file would show.
TEST(EntryFlow, OnlyTheCommentsOfThePagesShownAreRead) {
  struct Opened final : platform::ForwardingDosFiles {
    explicit Opened(DosFiles& files) : ForwardingDosFiles(files) {}
    std::vector<int> numbers;  // of the batch files opened, in order
    dos::Result<std::uint16_t> open(std::string_view path, std::uint8_t mode) override {
      if (path.starts_with("A:\\BAT\\F"))
        numbers.push_back(std::stoi(std::string(path.substr(8, 2))));
      return inner().open(path, mode);
    }
  };
  struct Case {
    const char* what;
    std::uint8_t status;
    std::int16_t page;
    SortMode sort;
    std::vector<sim::SimKey> keys;
    std::vector<int> read;  // the files read, by number
    std::string indicator;
    int on_row_4;  // the file shown first
  };
  const auto numbers = [](int from, int to) {
    std::vector<int> n;
    for (int i = from; i <= to; ++i) n.push_back(i);
    return n;
  };
  const auto twice = [](std::vector<int> n) {
    std::vector<int> both;
    for (const int i : n) both.insert(both.end(), {i, i});
    return both;
  };
  std::vector<sim::SimKey> find_batch_03 = {sim::key(kRight), sim::key(0x322F)};
  for (const sim::SimKey& k : sim::typing("batch 03")) find_batch_03.push_back(k);
  const Case cases[] = {
      {"first start", 1, 0, SortMode::directory_order, {}, numbers(1, 20), "1/3", 1},
      {"first start, the next page",
       1,
       0,
       SortMode::directory_order,
       {sim::key(kRollDown)},
       numbers(1, 40),
       "2/3",
       21},
      // "batch 01" is F45's.
      {"first start, sorted by comment",
       1,
       0,
       SortMode::directory_order,
       {sim::key(kKeyC)},
       numbers(1, 45),
       "1/3",
       45},
      {"first start, a search of the comments", 1, 0, SortMode::directory_order, find_batch_03,
       numbers(1, 45), "3/3", 41},
      // The page shown is read again, as the directory is now.
      {"first start, a rescan",
       1,
       0,
       SortMode::directory_order,
       {sim::key(kKeyG)},
       twice(numbers(1, 20)),
       "1/3",
       1},
      {"restart on the last page", 2, 2, SortMode::directory_order, {}, numbers(41, 45), "3/3", 41},
      {"restart sorted by name", 2, 1, SortMode::by_name, {}, numbers(21, 40), "2/3", 21},
      {"restart sorted by comment", 2, 1, SortMode::by_comment, {}, numbers(1, 45), "2/3", 25},
      {"restart on a page now gone", 2, 5, SortMode::directory_order, {}, numbers(1, 20), "1/3", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlowFixture f;
    f.sim.make_loader_block(c.status);
    SelectorState s;
    s.command = CommandCode::act_on_selection;
    s.page = c.page;
    s.sort_mode = c.sort;
    if (c.status == 2) store_record(f.sim, s);
    Opened files(f.sim.machine().files);
    platform::Machine& m = f.sim.machine();
    platform::Machine machine{m.screen, m.keyboard,    m.buzzer,  files,
                              m.memory, m.environment, m.loader,  m.function_keys,
                              m.hooks,  m.clock,       m.process, m.kept};
    for (const sim::SimKey& k : c.keys) f.sim.push_key(k);
    ASSERT_TRUE(
        sim::run(f.sim, [&](platform::Machine&) { selector_main(machine); }).keys_exhausted);

    std::vector<int> read = files.numbers;
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, c.read) << "each file read when first needed";
    EXPECT_TRUE(f.page_shown(c.indicator));
    EXPECT_EQ(f.name_on(4), "F" + two_digits(c.on_row_4));
    for (int row = 4; row <= 23; ++row) {
      const std::string name = f.name_on(row);
      if (name.empty() || name.starts_with('*')) break;
      const int n = std::stoi(name.substr(1));
      EXPECT_EQ(sim::text_row(f.sim, row).substr(15, 9), " batch " + two_digits(46 - n))
          << "row " << row;
    }
  }
}

// A block with the signature and a status other than 1 or 2 holds no record
// to trust: such a start is a first start, whatever the state area holds.
TEST(EntryFlow, OtherStatusStartsAsAFirstStart) {
  for (const int status : {3, 0x80, 0xFF}) {
    SCOPED_TRACE(status);
    FlowFixture f;
    f.sim.make_loader_block(static_cast<std::uint8_t>(status));
    SelectorState stale;
    stale.command = CommandCode::shell;
    stale.cursor_row = 10;
    stale.window = ListWindow::comment;
    stale.page = 1;
    stale.sort_mode = SortMode::by_comment;
    stale.saved_function_key = definition("stale");
    store_record(f.sim, stale);

    const auto end = f.start({kKeyH});
    ASSERT_TRUE(end.ended);
    const SelectorState record = stored_record(f.sim);
    EXPECT_EQ(record.cursor_row, 0);
    EXPECT_EQ(record.window, ListWindow::file_name);
    EXPECT_EQ(record.page, 0);
    EXPECT_EQ(record.sort_mode, SortMode::directory_order);
    EXPECT_EQ(record.saved_function_key, kUserF10);  // f·10 was not set from the stale record
    EXPECT_EQ(f.sim.beeps(), 1u);
  }
}

// Quitting removes the work copy; the loader is told nothing (status 1).
TEST(EntryQuit, DeletesTheWorkFileAndGivesTheConsoleBack) {
  FlowFixture f;
  f.sim.make_loader_block(1);
  f.sim.set_environment({"KUMO=A:\\BAT", "TMP=A:\\WORK"});
  f.sim.files().put("WORK/KEEP.TXT", "x");
  Selector sel(f.sim.machine());
  ASSERT_EQ(open_loader_block(sel), 1);
  console_setup(sel);
  sel.state.window = ListWindow::file_name;
  sel.state.cursor_row = 4;
  // Made by a run action after the start-up's clean-up.
  f.sim.files().put("WORK/$KUMO$.BAT", "@echo off\r\n");

  f.sim.push_key(sim::key(kKeyQ));
  const auto end = sim::run(f.sim, [&](platform::Machine&) { run_main_loop(sel); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, 0);
  EXPECT_FALSE(f.sim.files().get("WORK/$KUMO$.BAT").has_value());
  EXPECT_TRUE(f.sim.files().get("WORK/KEEP.TXT").has_value());
  EXPECT_EQ((*f.sim.loader_block)[kStatusAt], kStatusRunning);
  EXPECT_TRUE(f.sim.key_line_visible);
  EXPECT_TRUE(f.sim.cursor_visible);
}

// A first start by hand, up to the list's second page with the cursor on a
// screen row of the file-name window, for the main loop to go on from.
void show_second_page(sim::SimMachine& sim, Selector& sel, std::int16_t row) {
  sim::run(sim, [&](platform::Machine&) {
    ASSERT_EQ(open_loader_block(sel), 1);
    console_setup(sel);
    sel.state.window = ListWindow::file_name;
    sel.state.cursor_row = row;
    catalog::draw_frame(sel);
    static_cast<void>(catalog::scan_catalog(sel));
    sel.state.page = catalog::draw_page(sel, 1);
  });
}

// Files lost under the page shown: the last page is drawn instead, and the
// entry acted on is the one on the row shown, never a slot of the lost page.
TEST(MainLoopPage, TheEntryActedOnIsTheOneShownAfterTheListShrank) {
  struct Case {
    const char* why;
    int files;         // F01... in directory order
    int gone_outside;  // the last ones, removed before the keys
    std::vector<std::uint16_t> keys;
  };
  const Case cases[] = {
      {"rescan after files went away", 25, 10, {kKeyG}},
      {"delete of the last page's only entry", 21, 0, {kKeyD, kKeyY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    sim::SimMachine sim;
    for (int n = 1; n <= c.files; ++n) {
      sim.files().put("BAT/F" + two_digits(n) + ".BAT", "rem batch " + two_digits(n) + "\r\n");
    }
    sim.set_environment({"KUMO=A:\\BAT", "COMSPEC=A:\\COMMAND.COM"});
    sim.make_loader_block(1);
    Selector sel(sim.machine());
    // The list on its second page, the cursor on its first row.
    show_second_page(sim, sel, 4);
    ASSERT_EQ(sel.state.page, 1);
    for (int n = c.files - c.gone_outside + 1; n <= c.files; ++n) {
      std::filesystem::remove(sim.root() / "BAT" / ("F" + two_digits(n) + ".BAT"));
    }

    for (const std::uint16_t k : c.keys) sim.push_key(sim::key(k));
    ASSERT_TRUE(sim::run(sim, [&](platform::Machine&) { run_main_loop(sel); }).keys_exhausted);
    EXPECT_NE(sim::text_row(sim, 3).find("1/1"), std::string::npos);
    EXPECT_EQ(sim::text_row(sim, 4).substr(1, 3), "F01");

    sim.push_key(sim::key(kReturn));
    ASSERT_TRUE(sim::run(sim, [&](platform::Machine&) { run_main_loop(sel); }).ended);
    EXPECT_EQ(stored_record(sim).page, 0);
    EXPECT_EQ(sim.files().get("$KUMO$.BAT"), "rem batch 01\r\n");
    EXPECT_FALSE(sim.files().get("BAT/KUMOTMP.BAT").has_value());
  }
}

// A restart over a lower terminal has fewer rows a page: the stored row
// index is kept on the list, so the bar stands on a row that shows an entry.
TEST(EntryFlow, RestartOnALowerScreenKeepsTheCursorOnTheList) {
  FlowFixture f;
  f.sim.make_loader_block(2);
  SelectorState s;
  s.command = CommandCode::act_on_selection;
  s.window = ListWindow::file_name;
  s.cursor_row = 19;  // the last row of a 25-line screen
  store_record(f.sim, s);
  f.sim.screen_config.lines = 20;
  f.sim.screen_config.mode_byte = 0x01;  // 20 lines

  ASSERT_TRUE(f.start().keys_exhausted);
  expect_highlight(f.sim, 18, ListWindow::file_name);  // the last list row of 20 lines
}

}  // namespace
}  // namespace kumo::app

namespace kumo::app {
namespace {

using namespace kumo::core;

// The screen made lower, then taller, while the list is shown: laid out
// again as a start at that height would, the entry under the cursor kept.
TEST(MainLoopHeight, ANewHeightLaysTheListOutAgainAroundTheSameEntry) {
  struct Case {
    const char* why;
    std::uint8_t mode;  // 01h: 20 lines
    std::int16_t lines;
    int row;  // where F23, the entry under the cursor, stands
    const char* indicator;
  };
  const Case cases[] = {
      {"lower: 15 rows a page", 0x01, 20, 4 + 22 % 15, "2/3"},
      {"as tall as before", 0x00, 25, 4 + 22 % 20, "2/3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FlowFixture f;
    f.sim.make_loader_block(1);
    Selector sel(f.sim.machine());
    // Page 2 of 25-line pages, the cursor on its third row: F23.
    show_second_page(f.sim, sel, 6);
    ASSERT_EQ(f.name_on(6), "F23");

    f.sim.screen_config.mode_byte = c.mode;
    f.sim.screen_config.lines = static_cast<std::uint16_t>(c.lines);
    f.sim.height_change = true;
    ASSERT_TRUE(sim::run(f.sim, [&](platform::Machine&) { run_main_loop(sel); }).keys_exhausted);
    EXPECT_EQ(sel.geometry.screen_lines, c.lines);
    EXPECT_EQ(f.name_on(c.row), "F23");
    expect_highlight(f.sim, c.row, ListWindow::file_name);
    EXPECT_TRUE(f.page_shown(c.indicator)) << sim::text_row(f.sim, 3);
    // The whole frame is there: the legend on the new last line.
    EXPECT_NE(sim::text_row(f.sim, c.lines).find("Getdir"), std::string::npos);

    // RETURN acts on that entry.
    f.sim.push_key(sim::key(kReturn));
    ASSERT_TRUE(sim::run(f.sim, [&](platform::Machine&) { run_main_loop(sel); }).ended);
    EXPECT_EQ(f.sim.files().get("$KUMO$.BAT"), "rem batch 23\r\n@echo off\r\n");
  }
}

}  // namespace
}  // namespace kumo::app
