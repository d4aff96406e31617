#include "core/console_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "console/text_screen.h"
#include "platform/forwarding_dos_files.h"
#include "platform/sim/sim_machine.h"

namespace kumo::core {
namespace {

using platform::kHandlerAnswerFail;
using platform::kHandlerReturnAtOnce;
using sim::CrtExtension;
using sim::SimScreenConfig;

// The vectors a DOS session holds before the selector starts.
constexpr std::uint32_t kDosCtrlC = 0x0123'0456;
constexpr std::uint32_t kDosStop = 0x0789'0ABC;
constexpr std::uint32_t kDosCriticalError = 0x0DEF'0111;

void give_dos_vectors(sim::SimMachine& sim) {
  sim.vectors[0x23] = kDosCtrlC;
  sim.vectors[0x06] = kDosStop;
  sim.vectors[0x24] = kDosCriticalError;
}

// ---------------------------------------------------------------------------
// Screen lines and geometry

TEST(ConsoleSetupLines, CrtBiosStagesGiveTheGeometry) {
  struct Case {
    const char* why;
    SimScreenConfig screen;
    std::int16_t lines, last_list_row, rows_per_page;
  };
  auto c0a3 = [](std::uint8_t mode, std::uint8_t ah, std::uint8_t al, std::uint8_t dos_mode) {
    SimScreenConfig s;
    s.extension = CrtExtension::c0a3;
    s.mode_byte = mode;
    s.c0a3_ah = ah;
    s.c0a3_al = al;
    s.dos_line_mode = dos_mode;
    return s;
  };
  auto plain = [](bool high, std::uint8_t mode) {
    SimScreenConfig s;
    s.high_resolution = high;
    s.mode_byte = mode;
    return s;
  };
  auto ext5454 = [](std::uint8_t lines, std::uint8_t mode) {
    SimScreenConfig s;
    s.extension = CrtExtension::ext5454;
    s.ext5454_lines = lines;
    s.mode_byte = mode;
    return s;
  };
  const Case cases[] = {
      {"normal, bit 0 clear", plain(false, 0x00), 25, 23, 20},
      {"normal, bit 0 set", plain(false, 0x01), 20, 18, 15},
      {"normal: bit 4 means nothing", plain(false, 0x10), 25, 23, 20},
      {"high resolution, bit 4 set", plain(true, 0x10), 31, 29, 26},
      {"high resolution, bit 4 clear", plain(true, 0x00), 30, 28, 25},
      {"high resolution: bit 0 means nothing", plain(true, 0x01), 30, 28, 25},
      {"C0A3h, bit 4 clear, DOS mode 0", c0a3(0x00, 40, 50, 0), 20, 18, 15},
      {"C0A3h, bit 4 clear, DOS mode 1", c0a3(0x00, 40, 50, 1), 25, 23, 20},
      {"C0A3h, bit 4 clear: bit 0 means nothing", c0a3(0x01, 40, 50, 1), 25, 23, 20},
      {"C0A3h, bit 4 set, bit 5 clear: one short", c0a3(0x10, 24, 29, 0), 25, 23, 20},
      {"C0A3h, bit 4 set, bit 5 clear, DOS mode 80h", c0a3(0x10, 24, 29, 0x80), 30, 28, 25},
      {"C0A3h, bit 4 set, bit 5 set: exact", c0a3(0x30, 25, 30, 0), 25, 23, 20},
      {"C0A3h, bit 4 set, bit 5 set, DOS mode 1", c0a3(0x30, 25, 30, 1), 30, 28, 25},
      {"5454h extension", ext5454(40, 0x00), 40, 38, 35},
      {"5454h extension before the mode byte", ext5454(30, 0x01), 30, 28, 25},
  };
  for (const Case& c : cases) {
    sim::SimMachine sim(c.screen);
    Selector sel(sim.machine());
    console_setup(sel);
    EXPECT_EQ(sel.geometry.screen_lines, c.lines) << c.why;
    EXPECT_EQ(sel.geometry.last_list_row, c.last_list_row) << c.why;
    EXPECT_EQ(sel.geometry.rows_per_page, c.rows_per_page) << c.why;
    EXPECT_EQ(sel.console.screen.cell_limit, 80 * c.lines) << c.why;
  }
}

TEST(ConsoleSetupLines, CountsOutsideWhatTheListNeedsAreKeptInRange) {
  struct Case {
    const char* why;
    std::uint8_t reported;
    std::uint16_t counted;
    std::int16_t lines;
  };
  const Case cases[] = {
      {"AL is unsigned; the planes hold 51 lines", 0x90, 144, 51},
      {"too few for a page", 4, 4, 20},
      {"nothing at all", 0, 0, 20},
  };
  for (const Case& c : cases) {
    SimScreenConfig screen;
    screen.extension = CrtExtension::ext5454;
    screen.ext5454_lines = c.reported;
    sim::SimMachine sim(screen);
    Selector sel(sim.machine());
    EXPECT_EQ(count_screen_lines(sel), c.counted) << c.why;
    console_setup(sel);
    EXPECT_EQ(sel.geometry.screen_lines, c.lines) << c.why;
    EXPECT_GT(sel.geometry.rows_per_page, 0) << c.why;
  }
}

TEST(ConsoleSetupLines, C0A3ExtensionWinsOverHighResolution) {
  SimScreenConfig screen;
  screen.high_resolution = true;
  screen.extension = CrtExtension::c0a3;
  screen.mode_byte = 0x10;  // would be 31 lines on a plain high-resolution BIOS
  screen.c0a3_ah = 19;
  screen.c0a3_al = 24;
  sim::SimMachine sim(screen);
  Selector sel(sim.machine());
  console::select_text_planes(sel.console);
  EXPECT_EQ(count_screen_lines(sel), 20);
}

TEST(ConsoleSetupLines, ResultIsTheLowByte) {
  // FFh + 1 overflows the byte: the count is 0, not 256.
  SimScreenConfig screen;
  screen.extension = CrtExtension::c0a3;
  screen.mode_byte = 0x10;
  screen.c0a3_ah = 0xFF;
  sim::SimMachine sim(screen);
  Selector sel(sim.machine());
  EXPECT_EQ(count_screen_lines(sel), 0);
}

TEST(ConsoleSetupLines, GeometryForLineCount) {
  for (const int lines : {20, 25, 30, 31, 50}) {
    const ScreenGeometry g = geometry_for(static_cast<std::int16_t>(lines));
    EXPECT_EQ(g.screen_lines, lines);
    EXPECT_EQ(g.last_list_row, lines - 2);
    EXPECT_EQ(g.rows_per_page, lines - 5);
  }
}

TEST(ConsoleSetupLines, WritesBelowTheLastLineAreDropped) {
  SimScreenConfig screen;
  screen.mode_byte = 0x01;  // 20 lines
  sim::SimMachine sim(screen);
  Selector sel(sim.machine());
  console_setup(sel);
  console::put_char(sel.console, 80, 20, 'A');
  console::put_char(sel.console, 1, 21, 'B');
  EXPECT_EQ(sim::char_cell(sim, 80, 20), 'A');
  EXPECT_EQ(sim::char_cell(sim, 1, 21), 0x0020);
}

// ---------------------------------------------------------------------------
// Work directory and work file

TEST(ConsoleSetupPaths, WorkDirectoryFromTmpElseCurrentDirectory) {
  const std::string long_tmp = "C:\\" + std::string(70, 'D');
  struct Case {
    const char* why;
    std::vector<std::string> environment;
    std::string current;
    std::string work_directory;
  };
  const Case cases[] = {
      {"TMP without backslash", {"TMP=C:\\TMP"}, "A:\\", "C:\\TMP\\"},
      {"TMP with backslash: not doubled", {"TMP=C:\\TMP\\"}, "A:\\", "C:\\TMP\\"},
      {"TMP unset, root", {}, "A:\\", "A:\\"},
      {"TMP unset, subdirectory", {"PATH=A:\\BIN"}, "A:\\BAT", "A:\\BAT\\"},
      {"TMP empty is unset", {"TMP="}, "A:\\BAT", "A:\\BAT\\"},
      {"TMP of blanks is unset", {"TMP=  "}, "A:\\BAT", "A:\\BAT\\"},
      {"TMP longer than 63 bytes is kept whole", {"TMP=" + long_tmp}, "A:\\", long_tmp + "\\"},
      {"TMPDIR is not TMP", {"TMPDIR=C:\\X"}, "A:\\", "A:\\"},
      {"first TMP wins", {"TMP=C:\\ONE", "TMP=C:\\TWO"}, "A:\\", "C:\\ONE\\"},
      // 表 (95h 5Ch) ends in the byte 5Ch, which is no backslash there.
      {"Shift_JIS trail byte 5Ch", {"TMP=C:\\\x95\x5C"}, "A:\\", "C:\\\x95\x5C\\"},
      {"Shift_JIS trail byte 5Ch, then a backslash",
       {"TMP=C:\\\x95\x5C\\"},
       "A:\\",
       "C:\\\x95\x5C\\"},
  };
  for (const Case& c : cases) {
    sim::SimMachine sim;
    sim.set_environment(c.environment);
    sim.files().current_dir = c.current;
    Selector sel(sim.machine());
    console_setup(sel);
    EXPECT_EQ(sel.paths.current_directory, c.current) << c.why;
    EXPECT_EQ(sel.paths.work_directory, c.work_directory) << c.why;
    EXPECT_EQ(sel.paths.work_file_path, c.work_directory + "$KUMO$.BAT") << c.why;
  }
}

TEST(ConsoleSetupPaths, LeftoverWorkFileIsDeleted) {
  struct Case {
    const char* why;
    std::vector<std::string> environment;
    std::string work_file;  // below the drive root
  };
  for (const Case& c : {Case{"in TMP", {"TMP=A:\\TMP"}, "TMP/$KUMO$.BAT"},
                        Case{"in the current directory", {}, "$KUMO$.BAT"}}) {
    sim::SimMachine sim;
    sim.set_environment(c.environment);
    sim.files().put("TMP/$KUMO$.BAT", "x");
    sim.files().put("$KUMO$.BAT", "x");
    sim.files().put("TMP/KEEP.BAT", "y");
    Selector sel(sim.machine());
    console_setup(sel);
    EXPECT_FALSE(sim.files().get(c.work_file).has_value()) << c.why;
    EXPECT_EQ(sim.files().get("TMP/KEEP.BAT"), "y") << c.why;
    // The other directory's file is not the work file.
    const std::string other = c.work_file == "$KUMO$.BAT" ? "TMP/$KUMO$.BAT" : "$KUMO$.BAT";
    EXPECT_EQ(sim.files().get(other), "x") << c.why;
  }
}

// ---------------------------------------------------------------------------
// Order of effects: the machine's screen, hooks and files, logged as called.

struct Log {
  std::vector<std::string> events;
};

std::string hex2(unsigned n) {
  static const char digits[] = "0123456789ABCDEF";
  return {digits[(n >> 4) & 0xF], digits[n & 0xF]};
}

struct LoggedScreen final : platform::TextVram {
  platform::TextVram& inner;
  Log& log;
  std::string sequence;
  LoggedScreen(platform::TextVram& i, Log& l) : inner(i), log(l) {}
  void store_word(std::uint16_t s, std::uint16_t o, std::uint16_t w) override {
    inner.store_word(s, o, w);
  }
  std::uint16_t load_word(std::uint16_t s, std::uint16_t o) const override {
    return inner.load_word(s, o);
  }
  std::uint8_t bios_byte(std::uint16_t s, std::uint16_t o) const override {
    return inner.bios_byte(s, o);
  }
  std::uint16_t crt_bios(std::uint16_t ax, std::uint16_t bx) override {
    return inner.crt_bios(ax, bx);
  }
  void cursor_display(bool on) override {
    log.events.push_back(on ? "cursor on" : "cursor off");
    inner.cursor_display(on);
  }
  void cursor_position(std::uint16_t o) override { inner.cursor_position(o); }
  void cursor_form(platform::CursorForm f) override { inner.cursor_form(f); }
  void console_out(std::uint8_t byte) override {
    sequence.push_back(static_cast<char>(byte));
    if (sequence == "\x1b[2J") log.events.push_back("clear screen");
    if (sequence == "\x1b[>1h") log.events.push_back("hide key line");
    if (sequence == "\x1b[>1l") log.events.push_back("show key line");
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) sequence.clear();
    inner.console_out(byte);
  }
};

struct LoggedHooks final : platform::ConsoleHooks {
  platform::ConsoleHooks& inner;
  Log& log;
  LoggedHooks(platform::ConsoleHooks& i, Log& l) : inner(i), log(l) {}
  std::uint32_t get_vector(std::uint8_t n) override {
    log.events.push_back("save " + hex2(n));
    return inner.get_vector(n);
  }
  void set_vector(std::uint8_t n, std::uint32_t h) override {
    log.events.push_back("set " + hex2(n));
    inner.set_vector(n, h);
  }
  void set_break_check(bool on) override {
    log.events.push_back(on ? "break check on" : "break check off");
    inner.set_break_check(on);
  }
};

struct LoggedFiles final : platform::ForwardingDosFiles {
  Log& log;
  LoggedFiles(platform::DosFiles& i, Log& l) : ForwardingDosFiles(i), log(l) {}
  dos::Result<std::uint16_t> open(std::string_view p, std::uint8_t m) override {
    log.events.push_back("open " + std::string(p));
    return inner().open(p, m);
  }
  dos::Result<std::uint16_t> create(std::string_view p, std::uint8_t a) override {
    log.events.push_back("create " + std::string(p));
    return inner().create(p, a);
  }
  dos::Result<std::uint16_t> create_new(std::string_view p, std::uint8_t a) override {
    log.events.push_back("create " + std::string(p));
    return inner().create_new(p, a);
  }
  dos::Result<void> remove(std::string_view p) override {
    log.events.push_back("remove " + std::string(p));
    return inner().remove(p);
  }
  dos::Result<std::string> current_directory() override {
    log.events.push_back("current directory");
    return inner().current_directory();
  }
};

// The simulated machine with its screen, hooks and files seen through the log.
struct LoggedMachine {
  sim::SimMachine sim;
  Log log;
  LoggedScreen screen{sim.machine().screen, log};
  LoggedHooks hooks{sim.machine().hooks, log};
  LoggedFiles files{sim.machine().files, log};
  platform::Machine machine{screen,
                            sim.machine().keyboard,
                            sim.machine().buzzer,
                            files,
                            sim.machine().memory,
                            sim.machine().environment,
                            sim.machine().loader,
                            sim.machine().function_keys,
                            hooks,
                            sim.machine().clock,
                            sim.machine().process};
  LoggedMachine() { give_dos_vectors(sim); }
};

TEST(ConsoleSetupOrder, SetupTakesTheConsoleOverInOrder) {
  LoggedMachine m;
  m.sim.files().put("$KUMO$.BAT", "x");
  Selector sel(m.machine);
  // As a start runs it, the colour file read after the console set-up.
  app::start_up(sel);

  const std::vector<std::string> expected = {
      "cursor off",    "break check off", "save 23",           "save 06",
      "set 23",        "set 06",          "save 24",           "set 24",
      "hide key line", "clear screen",    "current directory", "remove A:\\$KUMO$.BAT",
  };
  ASSERT_GE(m.log.events.size(), expected.size());
  EXPECT_EQ(
      std::vector<std::string>(m.log.events.begin(),
                               m.log.events.begin() + static_cast<std::ptrdiff_t>(expected.size())),
      expected);
  // The colours come last: after the delete, only the colour file is touched.
  for (std::size_t i = expected.size(); i < m.log.events.size(); ++i) {
    EXPECT_NE(m.log.events[i].find("QX.DEF"), std::string::npos) << m.log.events[i];
  }
  EXPECT_FALSE(m.sim.files().get("$KUMO$.BAT").has_value());
}

TEST(ConsoleSetupOrder, SetupLeavesTheConsoleTakenOver) {
  sim::SimMachine sim;
  give_dos_vectors(sim);
  sim.cursor_visible = true;
  sim.planes[0][0] = 'X';  // something on the screen before the start
  Selector sel(sim.machine());
  console_setup(sel);
  EXPECT_FALSE(sim.cursor_visible);
  EXPECT_FALSE(sim.key_line_visible);
  EXPECT_FALSE(sim.break_check);
  EXPECT_EQ(sim.vectors[0x23], kHandlerReturnAtOnce);
  EXPECT_EQ(sim.vectors[0x06], kHandlerReturnAtOnce);
  EXPECT_EQ(sim.vectors[0x24], kHandlerAnswerFail);
  EXPECT_EQ(sim.screen_clears, 1u);
  EXPECT_EQ(sim::char_cell(sim, 1, 1), 0x0020);
  EXPECT_EQ(sel.console.box_segment, platform::kCharPlaneNormal);
}

TEST(ConsoleSetupOrder, HighResolutionSelectsTheHighPlanes) {
  SimScreenConfig screen;
  screen.high_resolution = true;
  sim::SimMachine sim(screen);
  Selector sel(sim.machine());
  console_setup(sel);
  EXPECT_EQ(sel.console.screen.char_segment, platform::kCharPlaneHigh);
  EXPECT_EQ(sel.console.box_segment, platform::kCharPlaneHigh);
  EXPECT_EQ(sel.geometry.screen_lines, 30);
}

TEST(ConsoleSetupOrder, TeardownGivesTheConsoleBackInOrder) {
  LoggedMachine m;
  Selector sel(m.machine);
  console_setup(sel);
  m.log.events.clear();
  console_teardown(sel);
  EXPECT_EQ(m.log.events, (std::vector<std::string>{"show key line", "cursor on", "set 23",
                                                    "set 06", "set 24", "clear screen"}));
}

TEST(ConsoleSetupOrder, TeardownRestoresWhatTheUserSees) {
  sim::SimMachine sim;
  give_dos_vectors(sim);
  Selector sel(sim.machine());
  console_setup(sel);
  console::put_string(sel.console, 10, 5, "list");
  console_teardown(sel);
  EXPECT_EQ(sim.vectors[0x23], kDosCtrlC);
  EXPECT_EQ(sim.vectors[0x06], kDosStop);
  EXPECT_EQ(sim.vectors[0x24], kDosCriticalError);
  EXPECT_TRUE(sim.key_line_visible);
  EXPECT_TRUE(sim.cursor_visible);
  EXPECT_EQ(sim.screen_clears, 2u);
  EXPECT_EQ(sim::text_row(sim, 5), std::string(80, ' '));
  EXPECT_FALSE(sim.break_check);  // DOS break checking stays off
  EXPECT_EQ(sel.vectors.ctrl_c, 0u);
  EXPECT_EQ(sel.vectors.stop, 0u);
  EXPECT_EQ(sel.vectors.critical_error, 0u);
}

// ---------------------------------------------------------------------------
// Hooks held once

TEST(ConsoleSetupHooks, SecondHookKeepsTheFirstSaves) {
  sim::SimMachine sim;
  give_dos_vectors(sim);
  Selector sel(sim.machine());
  hook_break_keys(sel);
  hook_critical_error(sel);
  sim.break_check = true;  // a second hook must not even touch break checking
  hook_break_keys(sel);
  hook_critical_error(sel);
  EXPECT_TRUE(sim.break_check);
  EXPECT_EQ(sel.vectors.ctrl_c, kDosCtrlC);
  EXPECT_EQ(sel.vectors.stop, kDosStop);
  EXPECT_EQ(sel.vectors.critical_error, kDosCriticalError);

  unhook_break_keys(sel);
  unhook_critical_error(sel);
  EXPECT_EQ(sim.vectors[0x23], kDosCtrlC);
  EXPECT_EQ(sim.vectors[0x06], kDosStop);
  EXPECT_EQ(sim.vectors[0x24], kDosCriticalError);
}

TEST(ConsoleSetupHooks, HooksAreHeldApart) {
  sim::SimMachine sim;
  give_dos_vectors(sim);
  Selector sel(sim.machine());
  hook_critical_error(sel);
  EXPECT_EQ(sim.vectors[0x23], kDosCtrlC);
  EXPECT_TRUE(sim.break_check);
  hook_break_keys(sel);
  unhook_critical_error(sel);
  EXPECT_EQ(sim.vectors[0x24], kDosCriticalError);
  EXPECT_EQ(sim.vectors[0x23], kHandlerReturnAtOnce);
  EXPECT_EQ(sim.vectors[0x06], kHandlerReturnAtOnce);
}

TEST(ConsoleSetupHooks, UnhookWithoutHookDoesNothing) {
  sim::SimMachine sim;
  give_dos_vectors(sim);
  Selector sel(sim.machine());
  unhook_break_keys(sel);
  unhook_critical_error(sel);
  EXPECT_EQ(sim.vectors[0x23], kDosCtrlC);
  EXPECT_EQ(sim.vectors[0x06], kDosStop);
  EXPECT_EQ(sim.vectors[0x24], kDosCriticalError);

  // Once undone, a second unhook leaves what others set since.
  hook_break_keys(sel);
  hook_critical_error(sel);
  unhook_break_keys(sel);
  unhook_critical_error(sel);
  sim.vectors[0x23] = 0x1111'2222;
  sim.vectors[0x24] = 0x3333'4444;
  unhook_break_keys(sel);
  unhook_critical_error(sel);
  EXPECT_EQ(sim.vectors[0x23], 0x1111'2222u);
  EXPECT_EQ(sim.vectors[0x06], kDosStop);
  EXPECT_EQ(sim.vectors[0x24], 0x3333'4444u);
}

TEST(ConsoleSetupHooks, SecondSetupAndTeardownKeepTheDosVectors) {
  sim::SimMachine sim;
  give_dos_vectors(sim);
  Selector sel(sim.machine());
  console_setup(sel);
  console_setup(sel);
  console_teardown(sel);
  EXPECT_EQ(sim.vectors[0x23], kDosCtrlC);
  EXPECT_EQ(sim.vectors[0x06], kDosStop);
  EXPECT_EQ(sim.vectors[0x24], kDosCriticalError);
}

}  // namespace
}  // namespace kumo::core
