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
      {"another version", [](auto& b) { b[8] = 2; }},
      {"one file more than it holds", [](auto& b) { b[12] = 3; }},
      {"more files than any catalogue holds", [](auto& b) { b[12] = 0xFF, b[13] = 0xFF; }},
      {"an empty name", [](auto& b) { b[kFirstNameLength] = 0, b[kFirstNameLength + 1] = 0; }},
      {"a name longer than any", [](auto& b) { b[kFirstNameLength + 1] = 0x7F; }},
      {"names out of order", [](auto& b) { b[kFirstFile + 43] = 'c'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::uint8_t> bytes = good;
    c.spoil(bytes);
    EXPECT_FALSE(decode_kept(bytes).has_value());
  }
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
  void put(const std::string& file, std::string_view bytes) const {
    fs::create_directories(root / "BAT");
    std::ofstream(path(file), std::ios::binary) << bytes;
  }

  struct Start {
    Screen screen;
    std::set<std::string> opened;
  };
  // One start up to its first frame; `hand_over` then runs the selected
  // file, which hands over and keeps the catalogue.
  Start start(bool with_kept, bool hand_over) {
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
    if (early) host.search_early(kPattern);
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
    if (hand_over) sim.push_key(sim::key(kReturn));
    const auto end = sim::run(sim, [&](Machine&) { app::selector_main(machine); });
    EXPECT_EQ(end.ended, hand_over);
    block = *sim.loader_block;
    return {screen_of(sim), files.opened};
  }
  // The first start, which hands over; then the restart with what it kept
  // and, for the same record, a start that keeps nothing.
  std::pair<Start, Start> restart_and_full_scan(const std::function<void(Restarts&)>& change) {
    {
      sim::SimMachine first;
      first.make_loader_block(1);
      block = *first.loader_block;
    }
    start(false, true);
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
    std::function<std::optional<Names>()> read;  // the files the restart opens
  };
  // Every file, as a full scan reads them.
  const auto all = [] { return std::optional<Names>(); };
  const Case cases[] = {
      {"nothing changed", [](Restarts&) {}, [] { return std::optional<Names>(Names{}); }},
      {"a first line changed, and the size",
       [](Restarts& r) { r.put("F03.BAT", "rem quite another comment\r\n"); },
       [] { return std::optional<Names>(Names{"F03.BAT"}); }},
      {"the same size, touched within the same second",
       [](Restarts& r) {
         const timespec was = modified(r.path("F04.BAT"));
         r.put("F04.BAT", Restarts::first_line(4, "changed"));
         set_modified(r.path("F04.BAT"),
                      {.tv_sec = was.tv_sec, .tv_nsec = (was.tv_nsec + 1) % 1'000'000'000});
       },
       [] { return std::optional<Names>(Names{"F04.BAT"}); }},
      {"replaced by a new file of the same size and modification time",
       [](Restarts& r) {
         const timespec was = modified(r.path("F05.BAT"));
         r.put("new", Restarts::first_line(5, "another"));
         set_modified(r.path("new"), was);
         fs::rename(r.path("new"), r.path("F05.BAT"));
       },
       [] { return std::optional<Names>(Names{"F05.BAT"}); }},
      {"a file on the last page changed",
       [](Restarts& r) { r.put("F40.BAT", "rem the last page\r\n"); },
       [] { return std::optional<Names>(Names{"F40.BAT"}); }},
      {"a file added", [](Restarts& r) { r.put("F41.BAT", "rem added\r\n"); },
       [] { return std::optional<Names>(Names{"F41.BAT"}); }},
      {"a file removed", [](Restarts& r) { fs::remove(r.path("F06.BAT")); },
       [] { return std::optional<Names>(Names{}); }},
      {"a file renamed", [](Restarts& r) { fs::rename(r.path("F07.BAT"), r.path("G07.BAT")); },
       [] { return std::optional<Names>(Names{"G07.BAT"}); }},
      {"twenty files changed, read ahead",
       [](Restarts& r) {
         for (int n = 11; n <= 30; ++n) r.put(Restarts::name(n), "rem twenty\r\n");
       },
       [] {
         Names names;
         for (int n = 11; n <= 30; ++n) names.insert(Restarts::name(n));
         return std::optional<Names>(names);
       }},
      {"another directory of the same names in its place",
       [](Restarts& r) {
         fs::rename(r.root / "BAT", r.root / "OLD");
         for (int n = 1; n <= kFiles; ++n) r.put(Restarts::name(n), Restarts::first_line(n, "new"));
         r.put("longer file name.bat", "rem a name with an alias\r\n");
       },
       all},
      {"a catalogue cut short", [](Restarts& r) { r.stored.pop_back(); }, all},
      {"a catalogue of another form", [](Restarts& r) { r.stored[0] ^= 1; }, all},
  };
  for (const bool early : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.why);
      SCOPED_TRACE(early ? "looked at from when held" : "looked at by the scan");
      Restarts r;
      r.early = early;
      const auto [restart, full] = r.restart_and_full_scan(c.change);
      EXPECT_EQ(restart.screen.rows, full.screen.rows);
      EXPECT_EQ(restart.opened, c.read().value_or(full.opened));
    }
  }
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

}  // namespace
}  // namespace kumo::platform::posix
