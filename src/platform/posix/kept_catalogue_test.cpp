#include "platform/posix/kept_catalogue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/selector_main.h"
#include "core/selector_state.h"
#include "platform/forwarding_dos_files.h"
#include "platform/key_codes.h"
#include "platform/posix/host_dos_files.h"
#include "platform/sim/sim_machine.h"

namespace kumo::platform::posix {
namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kReturn = 0x1C0D;
constexpr int kFiles = 40;
// Long enough for the coarse clock's tick; the fixture's files are older.
constexpr auto kSettle = std::chrono::milliseconds(30);

std::vector<std::uint8_t> two_files() {
  const KeptFile files[] = {
      {.host_name = "a.bat", .identity = {1, 2, 3, 4, 5}, .comment = " first"},
      {.host_name = "b.bat", .identity = {6, 7, 8, 9, 10}, .comment = ""},
  };
  return encode_kept(11, 12, files);
}

// The same with what the scan's search found: a file, an alias, a hidden one.
std::vector<std::uint8_t> two_files_and_listing() {
  const KeptFile files[] = {
      {.host_name = "a.bat", .identity = {1, 2, 3, 4, 5}, .comment = " first"},
      {.host_name = "b.bat", .identity = {6, 7, 8, 9, 10}, .comment = ""},
  };
  const KeptListing listing{.directory_modified_ns = 13,
                            .directory_changed_ns = 14,
                            .pattern = "*.BAT",
                            .attribute = 0x02,
                            .found = {{"a.bat", "A.BAT", 0x20},
                                      {"b.bat", "B.BAT", 0x20},
                                      {"long name.bat", "LONGNA~1.BAT", 0x20}}};
  return encode_kept(11, 12, files, &listing);
}

TEST(KeptCatalogueForm, ReadsBackWhatWasWritten) {
  const auto kept = decode_kept(two_files());
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->directory_device, 11u);
  EXPECT_EQ(kept->directory_inode, 12u);
  ASSERT_EQ(kept->files.size(), 2u);
  ASSERT_NE(kept->find("a.bat"), nullptr);
  EXPECT_EQ(kept->find("a.bat")->comment, " first");
  EXPECT_EQ(kept->find("b.bat")->identity, (FileIdentity{6, 7, 8, 9, 10}));
  EXPECT_EQ(kept->find("c.bat"), nullptr);
  EXPECT_FALSE(kept->listing.has_value()) << "none was given";

  const auto listed = decode_kept(two_files_and_listing());
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->files.size(), 2u);
  EXPECT_EQ(listed->find("a.bat")->comment, " first");
  ASSERT_TRUE(listed->listing.has_value());
  const KeptListing& l = *listed->listing;
  EXPECT_EQ(l.directory_modified_ns, 13);
  EXPECT_EQ(l.directory_changed_ns, 14);
  EXPECT_EQ(l.pattern, "*.BAT");
  EXPECT_EQ(l.attribute, 0x02);
  ASSERT_EQ(l.found.size(), 3u);
  EXPECT_EQ(l.found[2].host_name, "long name.bat");
  EXPECT_EQ(l.found[2].dos_name, "LONGNA~1.BAT");
  EXPECT_EQ(l.found[2].attribute, 0x20);
}

// Whatever else the block's file holds past the block is no catalogue: it is
// refused whole, never read past its end.
TEST(KeptCatalogueForm, AnythingButAWholeCatalogueIsNone) {
  const std::vector<std::uint8_t> good = two_files();
  // Where the first file's record and its name's length are.
  constexpr std::size_t kFirstFile = 32;
  constexpr std::size_t kFirstNameLength = kFirstFile + 40;
  struct Case {
    const char* why;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
  };
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }},
      {"cut short by a byte", [](auto& b) { b.pop_back(); }},
      {"cut inside the header", [](auto& b) { b.resize(20); }},
      {"a byte left over", [](auto& b) { b.push_back(0); }},
      {"another form's name", [](auto& b) { b[0] = 'X'; }},
      {"the version before", [](auto& b) { b[8] = 1; }},
      {"one file more than it holds", [](auto& b) { b[12] = 3; }},
      {"more files than any catalogue holds", [](auto& b) { b[12] = 0xFF, b[13] = 0xFF; }},
      {"an empty name", [](auto& b) { b[kFirstNameLength] = 0, b[kFirstNameLength + 1] = 0; }},
      {"a name longer than any", [](auto& b) { b[kFirstNameLength + 1] = 0x7F; }},
      {"names out of order", [](auto& b) { b[kFirstFile + 43] = 'c'; }},
      {"a name that leads out of the directory", [](auto& b) { b[kFirstFile + 44] = '/'; }},
      {"a name with a NUL", [](auto& b) { b[kFirstFile + 44] = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::uint8_t> bytes = good;
    c.spoil(bytes);
    EXPECT_FALSE(decode_kept(bytes).has_value());
  }
  // The listing after the files: whether there is one, the directory's
  // times, the attribute, the pattern, the count, then each file found.
  const std::vector<std::uint8_t> listed = two_files_and_listing();
  const std::size_t flag = good.size() - 1;
  const std::size_t pattern_length = flag + 1 + 16 + 1;
  const std::size_t count = pattern_length + 1 + 5;
  const std::size_t first_found = count + 4;
  const Case listing_cases[] = {
      {"no listing, yet one follows", [&](auto& b) { b[flag] = 0; }},
      {"a flag that is neither", [&](auto& b) { b[flag] = 2; }},
      {"cut inside the listing's header", [&](auto& b) { b.resize(flag + 10); }},
      {"cut inside a file found", [](auto& b) { b.pop_back(); }},
      {"a byte left over", [](auto& b) { b.push_back(0); }},
      {"an empty pattern", [&](auto& b) { b[pattern_length] = 0; }},
      {"one file found more than it holds", [&](auto& b) { b[count] = 4; }},
      {"more files found than any catalogue holds",
       [&](auto& b) { b[count] = 0xFF, b[count + 1] = 0xFF; }},
      {"an empty host name", [&](auto& b) { b[first_found] = 0; }},
      {"an empty DOS name", [&](auto& b) { b[first_found + 2] = 0; }},
      {"a DOS name longer than 8.3", [&](auto& b) { b[first_found + 2] = 13; }},
      {"found out of order", [&](auto& b) { b[first_found + 4] = 'c'; }},
      {"a name found that leads out of the directory", [&](auto& b) { b[first_found + 5] = '/'; }},
  };
  for (const Case& c : listing_cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::uint8_t> bytes = listed;
    c.spoil(bytes);
    EXPECT_FALSE(decode_kept(bytes).has_value());
  }
  const KeptListing found_twice{.directory_modified_ns = 1,
                                .directory_changed_ns = 1,
                                .pattern = "*.BAT",
                                .attribute = 0,
                                .found = {{"a.bat", "A.BAT", 0x20}, {"a.bat", "A.BAT", 0x20}}};
  EXPECT_FALSE(decode_kept(encode_kept(1, 1, {}, &found_twice)).has_value()) << "found twice";
  const KeptFile twice[] = {{.host_name = "a.bat", .identity = {}, .comment = ""},
                            {.host_name = "a.bat", .identity = {}, .comment = ""}};
  EXPECT_FALSE(decode_kept(encode_kept(1, 1, twice)).has_value()) << "a name twice";
}

// DosFiles that notes which batch files a start opened.
struct OpenedFiles final : ForwardingDosFiles {
  explicit OpenedFiles(DosFiles& files) : ForwardingDosFiles(files) {}
  std::set<std::string> opened;
  dos::Result<std::uint16_t> open(std::string_view path, std::uint8_t mode) override {
    if (path.starts_with("A:\\BAT\\")) opened.emplace(path.substr(7));
    return inner().open(path, mode);
  }
};

// What a start showed: every row's text and attributes.
struct Screen {
  std::vector<std::string> rows;
  bool operator==(const Screen&) const = default;
};

Screen screen_of(const sim::SimMachine& sim) {
  Screen s;
  for (int row = 1; row <= 25; ++row) {
    s.rows.push_back(sim::text_row(sim, row) + " | " + sim::attr_hex(sim, row));
  }
  return s;
}

// The batch directory A:\BAT over a scratch directory, started as the
// loader starts the selector: each start on a machine of its own with its
// own host files, given what the last one kept when asked to, as the block's
// file gives it.
struct Restarts {
  // How long a file must stand unchanged to be kept, fine file times or not.
  std::chrono::nanoseconds settle = kSettle;
  fs::path root;
  std::vector<std::uint8_t> block;
  std::vector<std::uint8_t> stored;

  // Whether the states are looked at from when the catalogue is held, with
  // the search begun before the start-up, as the terminal host does; else
  // at the scan.
  bool early = false;
  // Run by a restart once it holds the catalogue, before the selector starts.
  std::function<void(Restarts&)> after_holding;

  explicit Restarts(std::chrono::nanoseconds settle_time = kSettle) : settle(settle_time) {
    char scratch[] = "/tmp/kumo-kept-XXXXXX";
    root = ::mkdtemp(scratch);
    for (int n = 1; n <= kFiles; ++n) put(name(n), first_line(n, "comment"));
    put("longer file name.bat", "rem a name with an alias\r\n");
    // Older than the settle time when the first start reads them.
    std::this_thread::sleep_for(settle * 2);
  }
  ~Restarts() { fs::remove_all(root); }
  Restarts(const Restarts&) = delete;
  Restarts& operator=(const Restarts&) = delete;

  static std::string name(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "F%02d.BAT", n);
    return text;
  }
  static std::string first_line(int n, std::string_view word) {
    return "rem " + std::string(word) + " " + std::to_string(n) + "\r\necho\r\n";
  }
  fs::path path(const std::string& file) const { return root / "BAT" / file; }
  // The DOS name of a file of the batch directory as it is now.
  std::string alias(std::string_view host_name) const {
    for (const DosEntry& entry : DosNames().list(root / "BAT").value_or(std::vector<DosEntry>{})) {
      if (entry.host_name == host_name) return entry.dos_name;
    }
    return {};
  }
  void put(const std::string& file, std::string_view bytes) const {
    fs::create_directories(root / "BAT");
    std::ofstream(path(file), std::ios::binary) << bytes;
  }

  struct Start {
    Screen screen;
    std::set<std::string> opened;
    // How many times the start read the batch directory from the host.
    std::size_t listings = 0;
    // Whether the long name opened afterwards by its alias, which only a
    // listing of the directory knows.
    bool alias_opens = false;
  };
  // One start up to its first frame; the keys `first`, then with
  // `hand_over` the selected file is run, which hands over and keeps the
  // catalogue.
  Start start(bool with_kept, bool hand_over, const std::vector<std::uint16_t>& first = {}) {
    DriveMap drives;
    drives.roots = {};
    drives.roots[0] = root;
    drives.current = "A:\\";
    HostDosFiles host(drives, settle, HostDosFiles::read_ahead_threads_for_this_machine(), settle);
    constexpr std::string_view kPattern = "A:\\BAT\\*.bat";
    if (with_kept) {
      if (auto kept = decode_kept(stored)) host.hold_kept(std::move(*kept), early ? kPattern : "");
      if (after_holding) after_holding(*this);
    }
    struct Kept final : KeptComments {
      HostDosFiles& host;
      std::vector<std::uint8_t>& stored;
      Kept(HostDosFiles& h, std::vector<std::uint8_t>& s) : host(h), stored(s) {}
      std::optional<std::string_view> comment(std::string_view path) override {
        return host.kept_comment(path);
      }
      void keep(std::string_view directory, std::span<const Entry> entries) override {
        stored = host.catalogue_to_keep(directory, entries);
      }
    } kept(host, stored);
    OpenedFiles files(host);
    sim::SimMachine sim;
    sim.set_environment({"KUMO=A:\\BAT", "COMSPEC=A:\\COMMAND.COM"});
    sim.loader_block = block;
    Machine& s = sim.machine();
    Machine machine{s.screen, s.keyboard,      s.buzzer, files,   s.memory,  s.environment,
                    s.loader, s.function_keys, s.hooks,  s.clock, s.process, &kept};
    for (const std::uint16_t k : first) sim.push_key(sim::key(k));
    if (hand_over) sim.push_key(sim::key(kReturn));
    const auto end = sim::run(sim, [&](Machine&) { app::selector_main(machine); });
    EXPECT_EQ(end.ended, hand_over);
    block = *sim.loader_block;
    const std::size_t listings = host.paths().names().reads_of(root / "BAT");
    const auto alias = host.open("A:\\BAT\\" + this->alias("longer file name.bat"), dos::kRead);
    if (alias.error == dos::kOk) static_cast<void>(host.close(alias.value));
    return {screen_of(sim), files.opened, listings, alias.error == dos::kOk};
  }
  // The first start, which shows every page, so that it reads every comment,
  // and hands over from the first; then the restart with what it kept and,
  // for the same record, a start that keeps nothing.
  std::pair<Start, Start> restart_and_full_scan(const std::function<void(Restarts&)>& change) {
    {
      sim::SimMachine first;
      first.make_loader_block(1);
      block = *first.loader_block;
    }
    start(false, true, {kRollDown, kRollDown, kRollUp, kRollUp});
    change(*this);
    const std::vector<std::uint8_t> handed_over = block;
    Start restart = start(true, false);
    block = handed_over;
    Start full = start(false, false);
    return {restart, full};
  }
};

void set_modified(const fs::path& file, timespec when) {
  const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

timespec modified(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  return st.st_mtim;
}

TEST(KeptCatalogue, ARestartShowsWhatAFullScanShowsAndReadsOnlyWhatChanged) {
  using Names = std::set<std::string>;
  struct Case {
    const char* why;
    std::function<void(Restarts&)> change;
    // The files the restart reads, of those it shows.
    std::function<std::optional<Names>(const Restarts&)> read;
    // Whether the restart lists the directory: not while it shows the state
    // the catalogue kept it in (a file's own change leaves it as it was).
    bool listed;
  };
  // Every file, as a full scan reads them.
  const auto all = [](const Restarts&) { return std::optional<Names>(); };
  const Case cases[] = {
      {"nothing changed", [](Restarts&) {},
       [](const Restarts&) { return std::optional<Names>(Names{}); }, false},
      {"a first line changed, and the size",
       [](Restarts& r) { r.put("F03.BAT", "rem quite another comment\r\n"); },
       [](const Restarts&) { return std::optional<Names>(Names{"F03.BAT"}); }, false},
      {"the same size, touched within the same second",
       [](Restarts& r) {
         const timespec was = modified(r.path("F04.BAT"));
         r.put("F04.BAT", Restarts::first_line(4, "changed"));
         set_modified(r.path("F04.BAT"),
                      {.tv_sec = was.tv_sec, .tv_nsec = (was.tv_nsec + 1) % 1'000'000'000});
       },
       [](const Restarts&) { return std::optional<Names>(Names{"F04.BAT"}); }, false},
      {"replaced by a new file of the same size and modification time",
       [](Restarts& r) {
         const timespec was = modified(r.path("F05.BAT"));
         r.put("new", Restarts::first_line(5, "another"));
         set_modified(r.path("new"), was);
         fs::rename(r.path("new"), r.path("F05.BAT"));
       },
       [](const Restarts&) { return std::optional<Names>(Names{"F05.BAT"}); }, true},
      {"a file on the last page changed",
       [](Restarts& r) { r.put("F40.BAT", "rem the last page\r\n"); },
       [](const Restarts&) { return std::optional<Names>(Names{"F40.BAT"}); }, false},
      {"a file added", [](Restarts& r) { r.put("F41.BAT", "rem added\r\n"); },
       [](const Restarts&) { return std::optional<Names>(Names{"F41.BAT"}); }, true},
      {"a file removed", [](Restarts& r) { fs::remove(r.path("F06.BAT")); },
       [](const Restarts&) { return std::optional<Names>(Names{}); }, true},
      {"a file renamed", [](Restarts& r) { fs::rename(r.path("F07.BAT"), r.path("G07.BAT")); },
       [](const Restarts&) { return std::optional<Names>(Names{"G07.BAT"}); }, true},
      {"twenty files changed, read ahead",
       [](Restarts& r) {
         for (int n = 11; n <= 30; ++n) r.put(Restarts::name(n), "rem twenty\r\n");
       },
       [](const Restarts&) {
         Names names;
         for (int n = 11; n <= 30; ++n) names.insert(Restarts::name(n));
         return std::optional<Names>(names);
       },
       false},
      {"another directory of the same names in its place",
       [](Restarts& r) {
         fs::rename(r.root / "BAT", r.root / "OLD");
         for (int n = 1; n <= kFiles; ++n) r.put(Restarts::name(n), Restarts::first_line(n, "new"));
         r.put("longer file name.bat", "rem a name with an alias\r\n");
       },
       all, true},
      {"a catalogue cut short", [](Restarts& r) { r.stored.pop_back(); }, all, true},
      {"a catalogue of another form", [](Restarts& r) { r.stored[0] ^= 1; }, all, true},
      {"the long name's file changed, its alias the same",
       [](Restarts& r) { r.put("longer file name.bat", "rem another alias\r\n"); },
       [](const Restarts& r) {
         return std::optional<Names>(Names{r.alias("longer file name.bat")});
       },
       false},
      {"a long name added before it, which takes its alias",
       [](Restarts& r) { r.put("longer a name.bat", "rem the first alias now\r\n"); },
       [](const Restarts& r) { return std::optional<Names>(Names{r.alias("longer a name.bat")}); },
       true},
  };
  for (const bool early : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.why);
      SCOPED_TRACE(early ? "looked at from when held" : "looked at by the scan");
      Restarts r;
      r.early = early;
      const auto [restart, full] = r.restart_and_full_scan(c.change);
      EXPECT_EQ(restart.screen.rows, full.screen.rows);
      // Of the files it shows, which a start that keeps nothing reads.
      Names shown_and_read;
      for (const std::string& name : c.read(r).value_or(full.opened)) {
        if (full.opened.contains(name)) shown_and_read.insert(name);
      }
      EXPECT_EQ(restart.opened, shown_and_read);
      EXPECT_EQ(restart.listings > 0, c.listed) << restart.listings << " listings";
      EXPECT_GT(full.listings, 0u);
      EXPECT_TRUE(restart.alias_opens);
    }
  }
}

// A start keeps only the comments it read: the next one reads the others
// when it shows them, as a start that keeps nothing does.
TEST(KeptCatalogue, ACommentNeverReadIsNotKept) {
  Restarts r;
  {
    sim::SimMachine first;
    first.make_loader_block(1);
    r.block = *first.loader_block;
  }
  r.start(false, true);  // the first page alone
  const std::vector<std::uint8_t> handed_over = r.block;
  const auto restart = r.start(true, false, {kRollDown});
  r.block = handed_over;
  const auto full = r.start(false, false, {kRollDown});
  EXPECT_EQ(restart.screen.rows, full.screen.rows);
  std::set<std::string> second_page;
  for (int n = 21; n <= 40; ++n) second_page.insert(Restarts::name(n));
  EXPECT_EQ(restart.opened, second_page);
}

// A file that changes after its state was looked at, before the scan, may
// show its old comment this time (as a scan that read it then would), but
// that comment is never kept as the new state's.
TEST(KeptCatalogue, AFileChangedAfterItsStateWasLookedAtIsReadNextTime) {
  Restarts r;
  r.early = true;
  {
    sim::SimMachine first;
    first.make_loader_block(1);
    r.block = *first.loader_block;
  }
  r.start(false, true);
  r.after_holding = [](Restarts& x) {
    x.put("F09.BAT", "rem changed while starting\r\n");
    // Older than the settle time when the scan begins.
    std::this_thread::sleep_for(x.settle * 2);
  };
  r.start(true, true);
  r.after_holding = {};
  const std::vector<std::uint8_t> handed_over = r.block;
  const auto restart = r.start(true, false);
  r.block = handed_over;
  const auto full = r.start(false, false);
  EXPECT_EQ(restart.screen.rows, full.screen.rows);
  EXPECT_EQ(restart.opened, std::set<std::string>{"F09.BAT"});
}

// A file changed within the settle time before the scan that read it may
// change again with nothing to show for it: it is read again next time.
TEST(KeptCatalogue, AFileChangedJustBeforeTheScanIsNotKept) {
  // Long enough for a slow build to start between the write and the scan.
  Restarts r(std::chrono::seconds(1));
  r.put("F08.BAT", "rem just now\r\n");
  const auto [restart, full] = r.restart_and_full_scan([](Restarts&) {});
  EXPECT_EQ(restart.screen.rows, full.screen.rows);
  EXPECT_EQ(restart.opened, std::set<std::string>{"F08.BAT"});
}

// A directory changed within the settle time before its scan may change
// again with nothing to show for it: the next start lists it, though it
// looks the same.
TEST(KeptCatalogue, ADirectoryChangedJustBeforeTheScanIsListedNextTime) {
  Restarts r(std::chrono::seconds(1));
  r.put("touch.tmp", "");
  fs::remove(r.path("touch.tmp"));
  const auto [restart, full] = r.restart_and_full_scan([](Restarts&) {});
  EXPECT_EQ(restart.screen.rows, full.screen.rows);
  EXPECT_EQ(restart.opened, std::set<std::string>{});
  EXPECT_GT(restart.listings, 0u);
}

// What a link names can change while its directory does not: a directory
// with one is listed every time.
TEST(KeptCatalogue, ADirectoryWithALinkIsListedEveryTime) {
  Restarts r;
  fs::create_directories(r.root / "ELSEWHERE");
  std::ofstream(r.root / "ELSEWHERE" / "named.bat") << "rem a file first\r\n";
  fs::create_symlink(r.root / "ELSEWHERE" / "named.bat", r.path("LINK.BAT"));
  std::this_thread::sleep_for(r.settle * 2);
  const auto [restart, full] = r.restart_and_full_scan([](Restarts& x) {
    // Now a directory, which no scan shows.
    fs::remove(x.root / "ELSEWHERE" / "named.bat");
    fs::create_directory(x.root / "ELSEWHERE" / "named.bat");
  });
  EXPECT_EQ(restart.screen.rows, full.screen.rows);
  EXPECT_GT(restart.listings, 0u);
}

}  // namespace
}  // namespace kumo::platform::posix
