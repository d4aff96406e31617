#include "catalog/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/take_step.h"
#include "core/selector.h"
#include "platform/forwarding_dos_files.h"
#include "platform/sim/sim_machine.h"

namespace kumo::catalog {
namespace {

// The simulated files, with a record of what the scan asks of them.
struct WatchedFiles final : platform::ForwardingDosFiles {
  explicit WatchedFiles(platform::DosFiles& files) : ForwardingDosFiles(files) {}
  std::vector<std::string> patterns;
  std::vector<std::uint8_t> attributes;
  std::vector<std::string> opened;
  int open_handles = 0;

  dos::Result<std::uint16_t> open(std::string_view p, std::uint8_t m) override {
    opened.emplace_back(p);
    auto r = inner().open(p, m);
    if (r.ok()) ++open_handles;
    return r;
  }
  dos::Result<void> close(std::uint16_t h) override {
    const auto closed = inner().close(h);
    if (closed.ok()) --open_handles;
    return closed;
  }
  dos::Result<dos::FindData> find_first(std::string_view p, std::uint8_t a,
                                        dos::FindContext& c) override {
    patterns.emplace_back(p);
    attributes.push_back(a);
    return inner().find_first(p, a, c);
  }
};

// A selector over the simulated machine, batch files in A:\BAT, started in A:\.
struct ScanFixture {
  explicit ScanFixture(std::vector<std::string> environment = {"KUMO=A:\\BAT"}) {
    sim.set_environment(environment);
    sel.paths.current_directory = "A:\\";
    sel.geometry = {25, 23, 20};
  }

  sim::SimMachine sim;
  WatchedFiles files{sim.machine().files};
  platform::Machine machine{sim.machine().screen, sim.machine().keyboard,
                            sim.machine().buzzer, files,
                            sim.machine().memory, sim.machine().environment,
                            sim.machine().loader, sim.machine().function_keys,
                            sim.machine().hooks,  sim.machine().clock,
                            sim.machine().process};
  core::Selector sel{machine};

  void put(const std::string& name, std::string_view bytes) {
    sim.files().put("BAT/" + name, bytes);
  }
  void remove(const std::string& name) { std::filesystem::remove(sim.root() / "BAT" / name); }

  // The scan as the program runs it; a scan that ends the program or waits
  // for a key fails the test here.
  std::int16_t scan() {
    std::int16_t n = -1;
    const auto end = sim::run(sim, [&](platform::Machine&) {
      app::take_step(sel, scan_catalog(sel));
      n = sel.state.entry_count;
    });
    EXPECT_FALSE(end.ended) << "the scan ended the program";
    EXPECT_FALSE(end.keys_exhausted) << "the scan waited for a key";
    return n;
  }
  const core::CatalogEntry& slot(std::size_t i) const { return sel.catalog->entries[i]; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int i = 0; i < sel.state.entry_count; ++i) out.push_back(slot(i).file_name);
    return out;
  }
  const core::CatalogEntry* entry(std::string_view name) const {
    for (int i = 0; i < sel.state.entry_count; ++i) {
      if (slot(i).file_name == name) return &slot(i);
    }
    return nullptr;
  }
  // The names the directory search itself gives for the pattern, in its order.
  std::vector<std::string> search_order(std::string_view pattern) {
    std::vector<std::string> out;
    dos::FindContext context;
    for (auto found = sim.machine().files.find_first(pattern, 0, context); found.ok();
         found = sim.machine().files.find_next(context)) {
      out.push_back(found.value.name);
    }
    return out;
  }
};

// A row of blanks with texts at the given columns.
std::string row_with(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string row(80, ' ');
  for (const auto& [column, text] : texts)
    row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row;
}

// ---------------------------------------------------------------------------
// Comments from first lines

TEST(ScanComment, FirstLinesGiveTheirComments) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string comment;
  };
  const std::string a61(61, 'a');
  const std::string x69(69, 'x');
  const Case cases[] = {
      {"REMBLANK.BAT", "rem backup of drive A\r\n", " backup of drive A"},
      {"REMUPPER.BAT", "REM\r\n", ""},
      {"REMMIXED.BAT", "Rem Mixed case\r\n", " Mixed case"},
      {"REMODD.BAT", "rEm\tx\r\n", "\tx"},
      {"REMARK.BAT", "remark here\r\n", "ark here"},
      {"REMOTE.BAT", "remote\r\n", "ote"},
      // r e n is not r e m: the whole line.
      {"RENAME.BAT", "rename x y\r\n", "rename x y"},
      // Exactly the three letters at the end of the file: nothing is left.
      {"REMEOF.BAT", "rem", ""},
      {"RE.BAT", "re\r\n", "re"},
      // Only the first bytes count: a blank before rem keeps the line whole.
      {"INDENT.BAT", " rem x\r\n", " rem x"},
      {"LABEL.BAT", ":start\r\n", " start"},
      {"NOTE.BAT", "::note\r\n", " :note"},
      {"COLON.BAT", ":\r\n", " "},
      {"PLAIN.BAT", "echo off\r\n", "echo off"},
      {"EMPTYLN.BAT", "\r\nrem second line\r\n", ""},
      {"EMPTY.BAT", "", ""},
      {"CRLF.BAT", "rem same\r\n", " same"},
      {"LF.BAT", "rem same\n", " same"},
      // Text mode drops every CR, not only the one before the LF.
      {"CRINSIDE.BAT", "ec\rho\r\r\n", "echo"},
      {"CTRLZ.BAT", "rem before\x1A after\r\n", " before"},
      {"CTRLZ1ST.BAT", "\x1Arem hidden\r\n", ""},
      // 予定: the trail byte 5Ch is text like any other.
      {"SJIS.BAT", "rem \x97\x5C\x92\xE8\r\n", " \x97\x5C\x92\xE8"},
      // 70 bytes: the blank and the first 61 after the colon.
      {"LABEL70.BAT", ":" + x69 + "\r\n", " " + x69.substr(0, 61)},
      // 亜 (88h 9Fh) across the cut: its first byte stays.
      {"SJISCUT.BAT", a61 + "\x88\x9F" + "bb\r\n", a61 + "\x88"},
      {"EXACT62.BAT", std::string(62, 'e') + "\r\n", std::string(62, 'e')},
      {"REMLONG.BAT", "rem" + std::string(70, 'y') + "\r\n", std::string(62, 'y')},
      // Longer than the 1023 bytes read: the rest of the line is ignored.
      {"LONG.BAT", std::string(2000, 'z') + "\r\nrem second\r\n", std::string(62, 'z')},
      {"LONGLBL.BAT", ":" + std::string(1500, 'q') + "\r\n", " " + std::string(61, 'q')},
  };
  ScanFixture f;
  for (const auto& c : cases) f.put(c.name, c.bytes);

  ASSERT_EQ(f.scan(), static_cast<std::int16_t>(std::size(cases)));
  for (const auto& c : cases) {
    const core::CatalogEntry* e = f.entry(c.name);
    ASSERT_NE(e, nullptr) << c.name << " not listed";
    EXPECT_EQ(e->comment, c.comment) << c.name;
  }
  EXPECT_EQ(f.files.open_handles, 0) << "every file opened for its comment is closed";
}

TEST(ScanComment, FileThatCannotBeReadIsListedWithoutComment) {
  ScanFixture f;
  f.put("LOCKED.BAT", "rem locked\r\n");
  f.put("BROKEN.BAT", "rem broken\r\n");
  f.put("GOOD.BAT", "rem good\r\n");
  f.sim.files().faults.unopenable = {"A:\\BAT\\LOCKED.BAT"};
  f.sim.files().faults.unreadable = {"A:\\BAT\\BROKEN.BAT"};

  ASSERT_EQ(f.scan(), 3);
  ASSERT_NE(f.entry("LOCKED.BAT"), nullptr);
  EXPECT_EQ(f.entry("LOCKED.BAT")->comment, "");
  ASSERT_NE(f.entry("BROKEN.BAT"), nullptr);
  EXPECT_EQ(f.entry("BROKEN.BAT")->comment, "");
  ASSERT_NE(f.entry("GOOD.BAT"), nullptr);
  EXPECT_EQ(f.entry("GOOD.BAT")->comment, " good");
  EXPECT_EQ(f.files.open_handles, 0);
}

// ---------------------------------------------------------------------------
// What is listed, and in which order

TEST(ScanListing, OrdinaryBatchFilesInSearchOrder) {
  ScanFixture f;
  for (const char* name : {"ONE.BAT", "TWO.BAT", "THREE.BAT", "FOUR.BAT"}) f.put(name, "rem\r\n");
  f.put("README.TXT", "rem not a batch file\r\n");
  f.put("OLD.BAK", "rem not a batch file\r\n");
  f.put("RO.BAT", "rem read-only\r\n");
  std::filesystem::permissions(f.sim.root() / "BAT" / "RO.BAT", std::filesystem::perms::owner_read);
  // Never listed: a directory named like a batch file, and a hidden file.
  std::filesystem::create_directories(f.sim.root() / "BAT" / "DIR.BAT");
  f.put(".HIDDEN.BAT", "rem hidden\r\n");

  ASSERT_EQ(f.scan(), 5);
  auto listed = f.names();
  EXPECT_EQ(listed, f.search_order("A:\\BAT\\*.bat"));
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed,
            (std::vector<std::string>{"FOUR.BAT", "ONE.BAT", "RO.BAT", "THREE.BAT", "TWO.BAT"}));
  ASSERT_NE(f.entry("RO.BAT"), nullptr);
  EXPECT_EQ(f.entry("RO.BAT")->comment, " read-only");
  ASSERT_EQ(f.files.attributes.size(), 1u);
  EXPECT_EQ(f.files.attributes[0], 0) << "ordinary files only";
}

// Where the batch files are looked for, and how their paths are built.
TEST(ScanListing, DirectoryAndPattern) {
  struct Case {
    const char* why;
    const char* kumo;  // nullptr: unset
    const char* current;
    const char* pattern;
    const char* path;     // of X.BAT as opened; nullptr: not checked
    const char* comment;  // of X.BAT, telling which directory was listed
  };
  const Case cases[] = {
      {"unset: the start-up directory", nullptr, "A:\\BAT", "A:\\BAT\\*.bat", "A:\\BAT\\X.BAT",
       " bat"},
      {"unset at a root: no second backslash", nullptr, "A:\\", "A:\\*.bat", "A:\\X.BAT", " root"},
      {"KUMO before the start-up directory", "A:\\BAT", "A:\\OTHER", "A:\\BAT\\*.bat",
       "A:\\BAT\\X.BAT", " bat"},
      {"a trailing backslash is not doubled", "A:\\BAT\\", "A:\\", "A:\\BAT\\*.bat",
       "A:\\BAT\\X.BAT", " bat"},
      {"a bare drive lists its root", "A:", "A:\\BAT", "A:\\*.bat", "A:\\X.BAT", " root"},
      // 表 ends in 5Ch, the second byte of the character: no backslash.
      {"a character ending in 5Ch is no backslash", "A:\\OTHER\\\x95\x5C", "A:\\",
       "A:\\OTHER\\\x95\x5C\\*.bat", "A:\\OTHER\\\x95\x5C\\X.BAT", " hyo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ScanFixture f(c.kumo ? std::vector<std::string>{std::string("KUMO=") + c.kumo}
                         : std::vector<std::string>{"PATH=A:\\"});
    f.sel.paths.current_directory = c.current;
    f.sim.files().put("X.BAT", "rem root\r\n");
    f.sim.files().put("BAT/X.BAT", "rem bat\r\n");
    f.sim.files().put("OTHER/X.BAT", "rem other\r\n");
    f.sim.files().put("OTHER/\x95\x5C/X.BAT", "rem hyo\r\n");
    // The parent's 表*.bat, which a pattern without the backslash would list.
    f.sim.files().put("OTHER/\x95\x5CX.BAT", "rem parent\r\n");

    // The last case may find nothing and wait at the message: only its
    // pattern is looked at.
    sim::run(f.sim, [&](platform::Machine&) { app::take_step(f.sel, scan_catalog(f.sel)); });
    EXPECT_EQ(f.sel.batch_directory, c.kumo ? c.kumo : c.current);
    ASSERT_EQ(f.files.patterns.size(), 1u);
    EXPECT_EQ(f.files.patterns[0], c.pattern);
    if (c.path == nullptr) continue;
    ASSERT_EQ(f.sel.state.entry_count, 1);
    EXPECT_EQ(f.slot(0).comment, c.comment);
    EXPECT_EQ(f.files.opened, std::vector<std::string>{c.path});
  }
}

TEST(ScanListing, CopyBatchDirectoryEndsInOneBackslash) {
  struct Case {
    const char* directory;
    const char* copy;
  };
  const Case cases[] = {
      {"A:\\BAT", "A:\\BAT\\"},
      {"A:\\BAT\\", "A:\\BAT\\"},
      {"A:\\", "A:\\"},
      {"B:", "B:\\"},
      {"A:\\\x83\x5C", "A:\\\x83\x5C\\"},                  // ソ: its second byte is 5Ch
      {"A:\\\x83\x5C\\", "A:\\\x83\x5C\\"},                // ソ and a backslash: not doubled
      {"A:\\\x83\x5C\x83\x41", "A:\\\x83\x5C\x83\x41\\"},  // ソア
  };
  sim::SimMachine sim;
  core::Selector sel(sim.machine());
  for (const auto& c : cases) {
    sel.batch_directory = c.directory;
    EXPECT_EQ(copy_batch_directory(sel), c.copy) << c.directory;
    EXPECT_EQ(sel.batch_directory, c.directory);
  }
}

// ---------------------------------------------------------------------------
// The information line

TEST(ScanInfoLine, PatternAndStartupDirectoryInTheirColours) {
  ScanFixture f;
  f.put("X.BAT", "rem\r\n");
  f.sel.paths.current_directory = "A:\\WORK\\DIR";
  f.sel.colours[core::kInfoColor] = {2, 4};      // 45h
  f.sel.colours[core::kInfoDataColor] = {5, 0};  // A1h

  ASSERT_EQ(f.scan(), 1);
  EXPECT_EQ(
      sim::text_row(f.sim, 2),
      row_with({{3, "Batch="}, {10, "A:\\BAT\\*.bat"}, {46, "Current="}, {55, "A:\\WORK\\DIR"}}));
  std::vector<std::uint8_t> attrs(80, 0xE1);
  auto paint = [&](int from, int to, std::uint8_t a) {
    std::fill(attrs.begin() + from - 1, attrs.begin() + to, a);
  };
  paint(3, 8, 0x45);    // Batch=
  paint(10, 21, 0xA1);  // A:\BAT\*.bat
  paint(46, 53, 0x45);  // Current=
  paint(55, 65, 0xA1);  // A:\WORK\DIR
  EXPECT_EQ(sim::attr_row(f.sim, 2), attrs);
  for (int row : {1, 3}) EXPECT_EQ(sim::text_row(f.sim, row), std::string(80, ' ')) << row;
}

TEST(ScanInfoLine, LongDirectoryStaysOnItsRow) {
  ScanFixture f;
  f.put("X.BAT", "rem\r\n");
  f.sel.paths.current_directory = "A:\\" + std::string(60, 'D');

  ASSERT_EQ(f.scan(), 1);
  // Its end stays in sight, marked as cut at the front.
  EXPECT_EQ(sim::text_row(f.sim, 2).substr(54), ".." + std::string(24, 'D'));
  EXPECT_EQ(sim::text_row(f.sim, 3), std::string(80, ' '));
}

TEST(ScanInfoLine, LongPatternAndDirectoryShareTheRow) {
  // Twenty times katakana A (83h 41h): the cut falls on a second byte and
  // moves on to the next whole character.
  std::string sjis, utf8;
  for (int i = 0; i < 20; ++i) {
    sjis += "\x83\x41";
    utf8 += "\xe3\x82\xa2";
  }
  ScanFixture f({"KUMO=A:\\" + sjis + "\\BC"});
  f.sim.files().put(utf8 + "/BC/X.BAT", "rem\r\n");
  f.sel.paths.current_directory = "A:\\CUR";
  ASSERT_EQ(f.scan(), 1);
  std::string row;
  for (int c = 1; c <= 80; ++c) {
    const auto cell = sim::char_cell(f.sim, c, 2);
    row += (cell & 0xFF00) == 0 ? static_cast<char>(cell) : '#';
  }
  // ".." then whole characters from the pattern's 20th byte (the cut at its
  // 19th fell on a second byte), up to "*.bat" just before "Current=".
  EXPECT_EQ(row.substr(2, 9), "Batch= ..");
  EXPECT_EQ(row.substr(11, 24), std::string(24, '#'));
  EXPECT_EQ(row.substr(35, 25), "\\BC\\*.bat Current= A:\\CUR");
}

// ---------------------------------------------------------------------------
// Counts and pages

TEST(ScanPages, LastPageAndItsRows) {
  struct Case {
    std::int16_t rows_per_page;
    int files;
    std::int16_t last_page, last_page_rows;
  };
  const Case cases[] = {
      {20, 1, 0, 1},   {20, 19, 0, 19}, {20, 20, 0, 20}, {20, 21, 1, 1},
      {20, 40, 1, 20}, {20, 41, 2, 1},  {25, 50, 1, 25}, {15, 16, 1, 1},
  };
  for (const auto& c : cases) {
    ScanFixture f;
    f.sel.geometry.rows_per_page = c.rows_per_page;
    for (int i = 0; i < c.files; ++i) f.put("F" + std::to_string(1000 + i) + ".BAT", "rem\r\n");

    EXPECT_EQ(f.scan(), c.files);
    EXPECT_EQ(f.sel.state.entry_count, c.files);
    EXPECT_EQ(f.sel.state.last_page, c.last_page) << c.files << " files, " << c.rows_per_page;
    EXPECT_EQ(f.sel.state.last_page_rows, c.last_page_rows)
        << c.files << " files, " << c.rows_per_page;
  }
}

TEST(ScanPages, RescanWithFewerFilesLeavesNothingBehind) {
  ScanFixture f;
  f.put("A.BAT", "rem a\r\n");
  f.put("B.BAT", "rem b\r\n");
  f.put("C.BAT", "rem c\r\n");
  ASSERT_EQ(f.scan(), 3);

  f.remove("A.BAT");
  f.remove("C.BAT");
  f.put("B.BAT", "rem b again\r\n");
  ASSERT_EQ(f.scan(), 1);
  EXPECT_EQ(f.slot(0).file_name, "B.BAT");
  EXPECT_EQ(f.slot(0).comment, " b again");
  for (std::size_t i : {1u, 2u}) {
    EXPECT_TRUE(f.slot(i).empty()) << i;
    EXPECT_EQ(f.slot(i).comment, "") << i;
  }
  EXPECT_EQ(f.sel.state.last_page, 0);
  EXPECT_EQ(f.sel.state.last_page_rows, 1);

  // Nor is the comment of the earlier scan kept when the file no longer opens.
  f.sim.files().faults.unopenable = {"A:\\BAT\\B.BAT"};
  ASSERT_EQ(f.scan(), 1);
  EXPECT_EQ(f.slot(0).file_name, "B.BAT");
  EXPECT_EQ(f.slot(0).comment, "");
}

TEST(ScanPages, AtMost1023FilesKeepTheSlotPastThemEmpty) {
  for (int files : {1023, 1024, 1030}) {
    SCOPED_TRACE(files);
    ScanFixture f;
    for (int i = 0; i < files; ++i) {
      f.put("F" + std::to_string(10000 + i) + ".BAT", "rem " + std::to_string(i) + "\r\n");
    }
    ASSERT_EQ(f.scan(), 1023);
    auto first = f.search_order("A:\\BAT\\*.bat");
    ASSERT_EQ(first.size(), static_cast<std::size_t>(files));
    first.resize(1023);
    EXPECT_EQ(f.names(), first);
    EXPECT_TRUE(f.slot(1023).empty());
    EXPECT_EQ(f.sel.state.last_page, 51);
    EXPECT_EQ(f.sel.state.last_page_rows, 3);
    EXPECT_EQ(f.files.open_handles, 0);
  }
}

// ---------------------------------------------------------------------------
// No batch file: message 5, then the end

TEST(ScanNoBatchFile, MessageThenTheEnd) {
  struct Case {
    const char* why;
    const char* kumo;
  };
  const Case cases[] = {
      {"an empty directory", "A:\\BAT"},
      {"a directory that does not exist", "A:\\NONE"},
      {"a drive that is not there", "Q:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    {
      ScanFixture f({std::string("KUMO=") + c.kumo});
      f.put("README.TXT", "rem not a batch file\r\n");
      const auto end =
          sim::run(f.sim, [&](platform::Machine&) { app::take_step(f.sel, scan_catalog(f.sel)); });
      ASSERT_TRUE(end.keys_exhausted) << "the message waits for a key";
      EXPECT_NE(sim::text_row(f.sim, 25).find("ここにはバッチファイルがないですよ。Hit any Key!"),
                std::string::npos)
          << sim::text_row(f.sim, 25);
      EXPECT_EQ(f.sim.beeps(), 1u);
    }
    {
      ScanFixture f({std::string("KUMO=") + c.kumo});
      f.put("README.TXT", "rem not a batch file\r\n");
      f.sim.push_key(sim::key(0x1C0D));
      const auto end =
          sim::run(f.sim, [&](platform::Machine&) { app::take_step(f.sel, scan_catalog(f.sel)); });
      EXPECT_TRUE(end.ended);
      EXPECT_EQ(end.status, 0);
      EXPECT_EQ(f.sim.keys_left(), 0u);
      // The console is given back: cursor on, screen cleared.
      EXPECT_TRUE(f.sim.cursor_visible);
      EXPECT_EQ(sim::text_row(f.sim, 2), std::string(80, ' '));
      EXPECT_EQ(sim::text_row(f.sim, 25), std::string(80, ' '));
    }
  }
}

}  // namespace
}  // namespace kumo::catalog
