#include "platform/posix/host_dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/dos_files_contract.h"
#include "platform/posix/loader_protocol.h"

namespace kumo::platform::posix {
namespace {

// Drive A: over the directory, and no other drive.
struct HostLayer {
  using Files = HostDosFiles;
  static std::unique_ptr<DosFiles> make(const std::filesystem::path& root) {
    DriveMap map;
    map.roots = {};
    map.roots[0] = root;
    map.current = "A:\\";
    return std::make_unique<HostDosFiles>(map);
  }
  static std::string dos_root(const std::filesystem::path&) { return "A:"; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Posix, DosFilesContract, HostLayer);

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Drive A: over a fresh temporary directory.
class HostDosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "dosfiles-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = std::filesystem::canonical(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  DriveMap drives() const {
    DriveMap map;
    map.roots = {};
    map.roots[0] = root_;
    map.current = "A:\\";
    return map;
  }
  void put(const std::string& relative, std::string_view text) {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  std::optional<std::string> get(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void make_read_only(const std::string& relative) {
    std::filesystem::permissions(root_ / relative,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  }
  // Everything find lists: name and attribute, in order.
  std::vector<std::pair<std::string, int>> find_all(std::string_view pattern,
                                                    std::uint8_t attribute) {
    std::vector<std::pair<std::string, int>> found;
    dos::FindContext context;
    for (auto r = files_->find_first(pattern, attribute, context); r.ok();
         r = files_->find_next(context)) {
      found.emplace_back(r.value.name, r.value.attribute);
    }
    return found;
  }
  std::string read_all(std::string_view path) {
    const auto handle = files_->open(path, dos::kRead);
    if (!handle.ok()) return "(error " + std::to_string(handle.error) + ")";
    std::string text;
    std::uint8_t buffer[7];  // short reads, so that a position is kept
    for (auto r = files_->read(handle.value, buffer); r.ok() && r.value > 0;
         r = files_->read(handle.value, buffer)) {
      text.append(reinterpret_cast<const char*>(buffer), r.value);
    }
    EXPECT_EQ(files_->close(handle.value).error, dos::kOk);
    return text;
  }

  std::filesystem::path root_;
  std::optional<HostDosFiles> files_;
};

class HostDosFind : public HostDosFilesTest {
 protected:
  void SetUp() override {
    HostDosFilesTest::SetUp();
    put("b.bat", "b");
    put("A.BAT", "a");
    put("c.txt", "c");
    put(".hidden.bat", "h");
    put("ro.bat", "r");
    make_read_only("ro.bat");
    std::filesystem::create_directory(root_ / "dir.bat");
    put("LongFileName.bat", "long");
    files_.emplace(drives());
  }
};

// A name that begins with '.' is a hidden file's.
TEST_F(HostDosFind, HiddenFilesOnlyWhenTheSearchAsksForThem) {
  EXPECT_EQ(find_all("A:\\*.bat", 0),
            (std::vector<std::pair<std::string, int>>{
                {"A.BAT", 0x20}, {"LON~6NF7.BAT", 0x20}, {"B.BAT", 0x20}, {"RO.BAT", 0x21}}));
  dos::FindContext context;
  EXPECT_EQ(files_->find_first("A:\\.hidden.bat", 0, context).error, dos::kNoMoreFiles);
  EXPECT_EQ(find_all("A:\\*.bat", dos::kHidden),
            (std::vector<std::pair<std::string, int>>{{"HID~6IW4.BAT", 0x22},
                                                      {"A.BAT", 0x20},
                                                      {"LON~6NF7.BAT", 0x20},
                                                      {"B.BAT", 0x20},
                                                      {"RO.BAT", 0x21}}));
}

using HostDosNames83 = HostDosFilesTest;

TEST_F(HostDosNames83, AliasesStayWhileNewNamesArrive) {
  put("longname2.bat", "two");
  files_.emplace(drives());
  EXPECT_EQ(find_all("A:\\*.BAT", 0),
            (std::vector<std::pair<std::string, int>>{{"LON~1ZQB.BAT", 0x20}}));
  put("longname1.bat", "one");
  EXPECT_EQ(find_all("A:\\*.BAT", 0), (std::vector<std::pair<std::string, int>>{
                                          {"LON~7H1U.BAT", 0x20}, {"LON~1ZQB.BAT", 0x20}}));
  EXPECT_EQ(read_all("A:\\LON~1ZQB.BAT"), "two");
  EXPECT_EQ(read_all("A:\\lon~7h1u.bat"), "one");
}

using HostDosHandles = HostDosFilesTest;

// Only the drives the map gives have files; a drive's root is a directory.
TEST_F(HostDosHandles, DrivesOfTheMapAndTheirRoots) {
  files_.emplace(drives());
  EXPECT_EQ(files_->open("Z:\\x.txt", dos::kRead).error, dos::kInvalidDrive);
  dos::FindContext context;
  EXPECT_EQ(files_->find_first("Q:\\*.bat", 0, context).error, dos::kInvalidDrive);
  EXPECT_EQ(files_->get_attributes("A:\\").value, dos::kDirectory);
}

TEST_F(HostDosHandles, FileTimesRoundTripInLocalTime) {
  put("t.txt", "t");
  files_.emplace(drives());
  // 2023-07-14 13:45:58
  const dos::FileTime stamp{.time = 13 << 11 | 45 << 5 | 29, .date = 43 << 9 | 7 << 5 | 14};
  const auto handle = files_->open("A:\\T.TXT", dos::kRead);
  ASSERT_TRUE(handle.ok());
  EXPECT_EQ(files_->set_file_time(handle.value, stamp).error, dos::kOk);
  EXPECT_EQ(files_->get_file_time(handle.value).value, stamp);
  EXPECT_EQ(files_->close(handle.value).error, dos::kOk);

  std::tm local{};
  local.tm_year = 123;
  local.tm_mon = 6;
  local.tm_mday = 14;
  local.tm_hour = 13;
  local.tm_min = 45;
  local.tm_sec = 58;
  local.tm_isdst = -1;
  struct stat st {};
  ASSERT_EQ(::stat((root_ / "t.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, std::mktime(&local));

  // Before 1980 DOS has no date: the earliest it has.
  const utimbuf old{.actime = 0, .modtime = 86400 * 365};
  ASSERT_EQ(::utime((root_ / "t.txt").c_str(), &old), 0);
  dos::FindContext context;
  EXPECT_EQ(files_->find_first("A:\\T.TXT", 0, context).value.stamp,
            (dos::FileTime{.time = 0, .date = 1 << 5 | 1}));
}

using HostDosChanges = HostDosFilesTest;

TEST_F(HostDosChanges, CurrentDirectory) {
  std::filesystem::create_directories(root_ / "Long-Named-Dir" / "bin");
  DriveMap map = drives();
  map.current = "A:\\long-named-dir\\BIN";
  files_.emplace(map);
  EXPECT_EQ(files_->current_directory().value, "A:\\LON~13I5\\BIN");
  // Relative paths start there.
  const auto made = files_->create("x.txt", 0);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(files_->close(made.value).error, dos::kOk);
  EXPECT_TRUE(std::filesystem::exists(root_ / "Long-Named-Dir" / "bin" / "x.txt"));
}

TEST_F(HostDosChanges, ExecOverlayTranslatesPathsAndReportsFailure) {
  put("run.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/out\"\n");
  std::filesystem::permissions(root_ / "run.sh", std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  put("Data.Txt", "d");
  files_.emplace(drives());
  EXPECT_EQ(files_->exec_overlay("A:\\NOSUCH.EXE", {}).error, dos::kFileNotFound);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    (void)files_->exec_overlay("A:\\RUN.SH", {"/c", "A:\\DATA.TXT", "A:\\nosuch.txt", " x y"});
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(get("out"), "/c|" + (root_ / "Data.Txt").string() + "|" +
                            (root_ / "nosuch.txt").string() + "| x y|");
}

// The selector runs with the loader's variables; the program of a direct run
// is a command like any other and gets none of them.
TEST_F(HostDosChanges, ExecOverlayLeavesTheLoadersVariablesBehind) {
  put("env.sh", "#!/bin/sh\nenv > \"$(dirname \"$0\")/env\"\n");
  std::filesystem::permissions(root_ / "env.sh", std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  files_.emplace(drives());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (const char* name : {kLinkFdVariable, kKeyProtocolVariable, kDrivesVariable}) {
      ::setenv(name, "7", 1);
    }
    ::setenv("KUMO_USERS_OWN", "kept", 1);
    (void)files_->exec_overlay("A:\\ENV.SH", {});
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const std::string seen = get("env").value_or("");
  EXPECT_EQ(seen.find("LOADER_"), std::string::npos) << seen;
  EXPECT_NE(seen.find("KUMO_USERS_OWN=kept\n"), std::string::npos) << seen;
}

}  // namespace
}  // namespace kumo::platform::posix

namespace kumo::platform::posix {
namespace {

// The layer keeps directory listings for look-ups; here every listing counts
// as settled at once, so that only this layer's own bookkeeping and the
// directory's times can tell it of a change.
class HostDosListings : public HostDosFilesTest {
 protected:
  void SetUp() override {
    HostDosFilesTest::SetUp();
    for (int i = 0; i < 20; ++i) put("file" + std::to_string(i) + ".bat", std::to_string(i));
    files_.emplace(drives(), -std::chrono::hours(1));
  }
  std::size_t directory_reads() { return files_->paths().names().directory_reads(); }
  dos::Error create(std::string_view path) {
    const auto made = files_->create(path, 0);
    EXPECT_TRUE(made.ok()) << path;
    return made.ok() ? files_->close(made.value).error : made.error;
  }
};

TEST_F(HostDosListings, NamingFoundFilesOneByOneReadsTheDirectoryOnce) {
  // Each host name is in lower case: only a listing tells FILE0.BAT's.
  const auto found = find_all("A:\\*.BAT", 0);
  ASSERT_EQ(found.size(), 20u);
  const std::size_t after_find = directory_reads();
  for (const auto& [name, attribute] : found) {
    EXPECT_EQ(read_all("A:\\" + name), name.substr(4, name.size() - 8)) << name;
    EXPECT_EQ(files_->get_attributes("A:\\" + name).value, 0x20) << name;
  }
  EXPECT_EQ(directory_reads(), after_find);
}

TEST_F(HostDosListings, TheLayersOwnChangesReachItsListings) {
  ASSERT_EQ(find_all("A:\\*.BAT", 0).size(), 20u);
  EXPECT_EQ(create("A:\\New.Bat"), dos::kOk);
  EXPECT_EQ(read_all("A:\\NEW.BAT"), "");

  EXPECT_EQ(files_->rename("A:\\NEW.BAT", "A:\\Other.Bat").error, dos::kOk);
  EXPECT_EQ(read_all("A:\\NEW.BAT"), "(error 2)");
  EXPECT_EQ(read_all("A:\\other.bat"), "");
  EXPECT_EQ(files_->rename("A:\\FILE1.BAT", "A:\\NEW.BAT").error,
            dos::kOk);  // the name is free again

  // Gone, a name no longer matches: made again, it takes the case given.
  EXPECT_EQ(files_->remove("A:\\OTHER.BAT").error, dos::kOk);
  EXPECT_EQ(create("A:\\OTHER.BAT"), dos::kOk);
  EXPECT_TRUE(std::filesystem::exists(root_ / "OTHER.BAT"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "Other.Bat"));
  EXPECT_EQ(files_->rename("A:\\FILE2.BAT", "A:\\other.bat").error, dos::kAccessDenied);
}

TEST_F(HostDosListings, AChangeBehindItsBackShowsInTheDirectorysTimes) {
  ASSERT_EQ(find_all("A:\\*.BAT", 0).size(), 20u);
  EXPECT_EQ(read_all("A:\\FILE0.BAT"), "0");
  put("late.bat", "late");
  std::filesystem::remove(root_ / "file0.bat");
  // The times of a change made after the listing's tick differ from it.
  const timespec times[2] = {{.tv_sec = 1'000'000'000, .tv_nsec = 0},
                             {.tv_sec = 1'000'000'000, .tv_nsec = 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, root_.c_str(), times, 0), 0);
  EXPECT_EQ(read_all("A:\\LATE.BAT"), "late");
  EXPECT_EQ(read_all("A:\\FILE0.BAT"), "(error 2)");
}

// A scan's files read after its search ended open from the directory the
// scan listed, as the search showed them, also when another process has
// put another directory under its name since; not once a change made here
// may have changed what a name names, nor when the scan's directory was
// named relative to the current one.
TEST_F(HostDosListings, AFinishedScansFilesOpenFromTheDirectoryItListed) {
  const auto scan = [&](std::string_view pattern) {
    dos::FindContext context{.names_only = true};
    std::size_t found = 0;
    for (auto r = files_->find_first(pattern, 0, context); r.ok(); r = files_->find_next(context))
      ++found;
    return found;
  };
  const auto replace_sub = [&] {
    std::filesystem::rename(root_ / "sub", root_ / "old");
    put("sub/one.bat", "new");
  };
  struct Case {
    const char* what;
    const char* pattern;
    bool change_here;
    const char* read;
  };
  const Case cases[] = {
      {"as listed", "A:\\SUB\\*.BAT", false, "old"},
      {"after a change made here", "A:\\SUB\\*.BAT", true, "new"},
      {"listed relative to the current directory", "SUB\\*.BAT", false, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root_ / "sub");
    std::filesystem::remove_all(root_ / "old");
    put("sub/one.bat", "old");
    put("sub/two.bat", "two");
    files_.emplace(drives(), -std::chrono::hours(1));
    ASSERT_EQ(scan(c.pattern), 2u);
    if (c.change_here) {
      EXPECT_EQ(create("A:\\NEW.BAT"), dos::kOk);
    }
    replace_sub();
    EXPECT_EQ(read_all("A:\\SUB\\ONE.BAT"), c.read);
    EXPECT_EQ(read_all("A:\\SUB\\TWO.BAT"), c.read == std::string("old") ? "two" : "(error 2)");
  }
}

TEST_F(HostDosChanges, ANewFileBehindItsBackIsFoundAtOnce) {
  // As a host tool makes it: no time set, in a directory just changed.
  put("sub/first.bat", "1");
  files_.emplace(drives());
  EXPECT_EQ(find_all("A:\\SUB\\*.BAT", 0).size(), 1u);
  EXPECT_EQ(read_all("A:\\SUB\\FIRST.BAT"), "1");
  put("sub/second.bat", "2");
  EXPECT_EQ(read_all("A:\\SUB\\SECOND.BAT"), "2");
  std::filesystem::remove(root_ / "sub" / "first.bat");
  put("sub/First.Bat", "again");
  EXPECT_EQ(read_all("A:\\SUB\\FIRST.BAT"), "again");
}

TEST_F(HostDosChanges, FilesOfASearchAfterTheirDirectoryMoved) {
  put("sub/a.bat", "old a");
  put("sub/b.bat", "old b");
  files_.emplace(drives());
  dos::FindContext search;
  ASSERT_EQ(files_->find_first("A:\\sub\\*.BAT", 0, search).value.name, "A.BAT");
  EXPECT_EQ(read_all("A:\\sub\\a.bat"), "old a");
  // Moved by this layer, the path names what is there now.
  EXPECT_EQ(files_->rename("A:\\SUB", "A:\\OLD").error, dos::kOk);
  put("sub/a.bat", "new a");
  EXPECT_EQ(read_all("A:\\sub\\a.bat"), "new a");
  EXPECT_EQ(files_->find_next(search).value.name, "B.BAT");
  EXPECT_EQ(read_all("A:\\sub\\b.bat"), "(error 2)");
  EXPECT_EQ(read_all("A:\\old\\b.bat"), "old b");
}

TEST_F(HostDosHandles, OnlyRegularFilesOpen) {
  put("a.bat", "a");
  put("b.bat", "b");
  ASSERT_EQ(::mkfifo((root_ / "pipe.bat").c_str(), 0644), 0);
  files_.emplace(drives());
  // A FIFO neither opens nor holds the open waiting for a writer.
  EXPECT_EQ(files_->open("A:\\pipe.bat", dos::kRead).error, dos::kAccessDenied);
  EXPECT_EQ(files_->open("A:\\PIPE.BAT", dos::kRead).error, dos::kAccessDenied);

  // A found file that is something else by the time it is opened: the open
  // takes the search's word for it, and the read tells; none waits.
  dos::FindContext search;
  ASSERT_EQ(files_->find_first("A:\\*.BAT", 0, search).value.name, "A.BAT");
  std::filesystem::remove(root_ / "a.bat");
  std::filesystem::create_directory(root_ / "a.bat");
  std::array<std::uint8_t, 8> buffer{};
  const auto directory = files_->open("A:\\a.bat", dos::kRead);
  ASSERT_TRUE(directory.ok());
  EXPECT_FALSE(files_->read(directory.value, buffer).ok());
  EXPECT_EQ(files_->close(directory.value).error, dos::kOk);
  ASSERT_EQ(files_->find_next(search).value.name, "B.BAT");
  std::filesystem::remove(root_ / "b.bat");
  ASSERT_EQ(::mkfifo((root_ / "b.bat").c_str(), 0644), 0);
  // The search's last file: the search is over, so the open checks.
  EXPECT_EQ(files_->open("A:\\b.bat", dos::kRead).error, dos::kAccessDenied);
  // Opened by name alone, neither is taken for a file.
  EXPECT_EQ(files_->open("A:\\a.bat", dos::kRead).error, dos::kAccessDenied);
  EXPECT_EQ(files_->open("A:\\b.bat", dos::kRead).error, dos::kAccessDenied);
}

class HostDosLinks : public HostDosFilesTest {};

TEST_F(HostDosLinks, CreateNeverWritesThroughALink) {
  // Someone else's link in a shared work directory, pointing at a file of ours.
  put("victim.txt", "keep me");
  std::filesystem::create_symlink(root_ / "victim.txt", root_ / "$KUMO$.BAT");
  files_.emplace(drives());
  const auto made = files_->create("A:\\$KUMO$.BAT", dos::kArchive);
  EXPECT_FALSE(made.ok());
  EXPECT_EQ(get("victim.txt"), "keep me");
  EXPECT_FALSE(files_->create_new("A:\\$KUMO$.BAT", 0).ok());
  EXPECT_EQ(get("victim.txt"), "keep me");
}

// A private file is made under the name exactly as asked: the entries that
// match it in another case (stale ones of ours, or another user's) are
// neither taken nor removed, and every look-up of that name, by this layer
// or by a fresh one as the loader holds, finds the new file first.
TEST_F(HostDosLinks, CreatePrivateTakesTheNameExactlyAsGiven) {
  struct Case {
    const char* name;
    std::vector<std::string> there;  // in another case than asked
    bool others;                     // owned by another user (needs the superuser)
  };
  const Case cases[] = {
      {"ours in one other case", {"$kumo$.bat"}, false},
      // "$Kumo$.Bat" comes first in host name order and holds the DOS name.
      {"ours in two other cases", {"$kumo$.bat", "$Kumo$.Bat"}, false},
      {"another user's", {"$kumo$.bat", "$Kumo$.Bat"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.others && ::geteuid() != 0) continue;
    for (const auto& name : c.there) {
      put(name, "theirs");
      if (c.others) {
        ASSERT_EQ(::chown((root_ / name).c_str(), 65534, 65534), 0);
      }
    }
    files_.emplace(drives());
    const auto made = files_->create_private("A:\\$KUMO$.BAT", dos::kArchive);
    ASSERT_TRUE(made.ok()) << made.error;
    EXPECT_EQ(files_->write(made.value, bytes_of("mine")).value, 4);
    EXPECT_EQ(files_->close(made.value).error, dos::kOk);
    EXPECT_EQ(get("$KUMO$.BAT"), "mine");
    for (const auto& name : c.there) EXPECT_EQ(get(name), "theirs") << name;
    EXPECT_EQ(read_all("A:\\$KUMO$.BAT"), "mine");
    HostDosFiles fresh(drives());
    const auto opened = fresh.open("A:\\$KUMO$.BAT", dos::kRead);
    ASSERT_TRUE(opened.ok());
    std::uint8_t buffer[8];
    EXPECT_EQ(fresh.read(opened.value, buffer).value, 4);
    EXPECT_EQ(fresh.close(opened.value).error, dos::kOk);
    DosPaths paths(drives());
    EXPECT_EQ(paths.host_word("A:\\$KUMO$.BAT"), (root_ / "$KUMO$.BAT").string());
    files_.reset();
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
      std::filesystem::remove(entry.path());
    }
  }
}

}  // namespace
}  // namespace kumo::platform::posix

namespace kumo::platform::posix {
namespace {

class HostDosReadAhead : public HostDosFilesTest {
 protected:
  // What a scan of the pattern sees of each file: reads of these sizes in
  // turn, steps back, and the rest.
  static std::vector<std::string> read_through(HostDosFiles& files,
                                               std::string_view pattern = "A:\\*.BAT") {
    std::vector<std::string> seen;
    dos::FindContext search{.names_only = true};
    for (auto found = files.find_first(pattern, 0, search); found.ok();
         found = files.find_next(search)) {
      const std::string directory(pattern.substr(0, pattern.rfind('\\') + 1));
      const auto handle = files.open(directory + found.value.name, dos::kRead);
      std::string bytes = found.value.name + ":";
      if (!handle.ok()) {
        seen.push_back(bytes + "error");
        continue;
      }
      std::array<std::uint8_t, 512> buffer{};
      // A step back from within the bytes read ahead, and one from past them.
      for (const std::size_t size : {100u, 0u, 512u, 100u, 0u}) {
        if (size == 0) {
          const auto at = files.seek(handle.value, -3, dos::kFromCurrent);
          bytes += "@" + std::to_string(at.ok() ? at.value : 99999) + '|';
          continue;
        }
        const auto got = files.read(handle.value, std::span(buffer).first(size));
        if (!got.ok()) break;
        bytes.append(buffer.begin(), buffer.begin() + got.value);
        bytes += '|';
      }
      for (auto got = files.read(handle.value, buffer); got.ok() && got.value > 0;
           got = files.read(handle.value, buffer)) {
        bytes.append(buffer.begin(), buffer.begin() + got.value);
      }
      EXPECT_EQ(files.close(handle.value).error, dos::kOk);
      seen.push_back(bytes);
    }
    return seen;
  }
};

// What a scan reads of every file it finds, with the first reads done ahead
// by threads and with none: the same bytes in the same order, whatever the
// files hold and however the reads are cut.
TEST_F(HostDosReadAhead, GivesTheBytesOfReadsMadeOneByOne) {
  std::vector<std::string> contents = {"",
                                       "rem a\r\n",
                                       std::string(511, 'x'),
                                       std::string(512, 'y'),
                                       std::string(513, 'z'),
                                       std::string(3000, 'w') + "\r\nrem second\r\n"};
  for (int i = 0; i < 40; ++i) contents.push_back("rem file " + std::to_string(i) + "\r\n");
  for (std::size_t i = 0; i < contents.size(); ++i) {
    put("F" + std::to_string(100 + i) + ".BAT", contents[i]);
  }
  HostDosFiles ahead(drives(), DosNames::kSettle, 4);
  HostDosFiles one_by_one(drives(), DosNames::kSettle, 0);
  const auto expected = read_through(one_by_one);
  ASSERT_EQ(expected.size(), contents.size());
  EXPECT_EQ(read_through(ahead), expected);
}

}  // namespace
}  // namespace kumo::platform::posix
