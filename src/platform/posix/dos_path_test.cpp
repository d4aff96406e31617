#include "platform/posix/dos_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace kumo::platform::posix {
namespace {

class HostDosPath : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "dospath-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = std::filesystem::canonical(pattern);
    std::filesystem::create_directories(root_ / "Long-Named-Dir" / "Sub");
    std::ofstream(root_ / "Long-Named-Dir" / "Sub" / "file.txt") << "x";
    std::filesystem::create_directories(root_ / "ソフト");  // ソ ends in a backslash in Shift_JIS
    std::ofstream(root_ / "ソフト" / "x.bat") << "x";
    std::filesystem::create_directories(root_ / "あ");  // its UTF-8 bytes end in a lead byte
    std::ofstream(root_ / "あ" / "x.bat") << "x";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  DriveMap drives(std::string current = "A:\\") const {
    DriveMap map;
    map.roots = {};
    map.roots[0] = root_;
    map.current = std::move(current);
    return map;
  }

  std::filesystem::path root_;
};

TEST_F(HostDosPath, ComponentsNameEntriesByHostNameOrDosName) {
  DosPaths paths(drives("A:\\LON~13I5"));
  const auto file = root_ / "Long-Named-Dir" / "Sub" / "file.txt";
  struct Case {
    const char* dos_path;
    std::filesystem::path host;  // empty: names nothing
  };
  const Case cases[] = {
      {"A:\\Long-Named-Dir\\Sub\\file.txt", file},
      {"A:/long-named-dir/sub/FILE.TXT", file},
      {"a:\\LON~13I5\\SUB\\FILE.TXT", file},
      {"A:\\LON~13I5/Sub\\\\file.txt", file},
      {"A:\\.\\Long-Named-Dir\\..\\Long-Named-Dir\\Sub\\file.txt", file},
      {"Sub\\file.txt", file},                        // from the current directory
      {"A:Sub\\file.txt", file},                      // the current directory of A:
      {"\\LON~13I5\\SUB\\FILE.TXT", file},            // from the root of the current drive
      {"..\\..\\..\\LON~13I5\\SUB\\FILE.TXT", file},  // never above the root
      {"A:", root_ / "Long-Named-Dir"},
      {"A:\\", root_},
      {"A:\\LON~13I5\\SUB\\", root_ / "Long-Named-Dir" / "Sub"},
      // ソフト\X.BAT in Shift_JIS: the backslash inside ソ does not separate.
      {"A:\\\x83\x5c\x83\x74\x83\x67\\X.BAT", root_ / "ソフト" / "x.bat"},
      // あ in UTF-8 (as an environment gives it) followed by a backslash.
      {"A:\\\xe3\x81\x82\\X.BAT", root_ / "あ" / "x.bat"},
      {"A:\\Long-Named-Dir\\nosuch.txt", {}},
      {"A:\\Long-Named-Dir\\*.txt", {}},
      {"A:\\nosuch\\file.txt", {}},
      {"B:\\", {}},
  };
  for (const auto& c : cases) {
    const auto got = paths.resolve(c.dos_path);
    if (c.host.empty()) {
      EXPECT_FALSE(got) << c.dos_path << " -> " << got.value_or("");
    } else {
      EXPECT_EQ(got.value_or("(none)"), c.host) << c.dos_path;
    }
  }
}

TEST_F(HostDosPath, TheHostsRootAsADrive) {
  DriveMap map;  // C: is the host's root
  map.current = "C:\\";
  DosPaths paths(map);
  std::string dos = "C:";
  for (const auto& part : root_.relative_path()) dos += "\\" + part.string();
  const auto file = root_ / "Long-Named-Dir" / "Sub" / "file.txt";
  EXPECT_EQ(paths.resolve(dos + "\\Long-Named-Dir\\Sub\\file.txt").value_or(""), file);
  EXPECT_EQ(paths.resolve("C:\\..\\.." + dos.substr(2) + "\\LON~13I5\\SUB\\FILE.TXT").value_or(""),
            file);
  EXPECT_EQ(paths.resolve("C:\\").value_or(""), "/");
  const Location at = paths.locate(dos);
  EXPECT_EQ(at.directory, root_.parent_path());
  EXPECT_EQ(at.host_name.value_or(""), root_.filename());
}

TEST_F(HostDosPath, LocateTellsAMissingFileFromAMissingDirectory) {
  DosPaths paths(drives());
  const Location missing_file = paths.locate("A:\\long-named-dir\\New.Bat");
  EXPECT_EQ(missing_file.error, dos::kOk);
  EXPECT_FALSE(missing_file.exists());
  EXPECT_EQ(missing_file.directory, root_ / "Long-Named-Dir");
  EXPECT_EQ(missing_file.last, "New.Bat");

  EXPECT_EQ(paths.locate("A:\\nosuch\\x.bat").error, dos::kPathNotFound);
  // A file where a directory should be.
  EXPECT_EQ(paths.locate("A:\\long-named-dir\\sub\\file.txt\\x").error, dos::kPathNotFound);
  EXPECT_EQ(paths.locate("D:\\x.bat").error, dos::kInvalidDrive);

  const Location found = paths.locate("A:\\LON~13I5\\SUB");
  ASSERT_TRUE(found.exists());
  EXPECT_EQ(found.host_name.value_or(""), "Sub");
  EXPECT_TRUE(found.is_directory);
}

TEST_F(HostDosPath, CurrentDirectoryShowsDosNames) {
  EXPECT_EQ(DosPaths(drives("A:\\long-named-dir\\sub")).current_directory().value,
            "A:\\LON~13I5\\SUB");
  EXPECT_EQ(DosPaths(drives("A:\\")).current_directory().value, "A:\\");
  EXPECT_EQ(DosPaths(drives("A:\\\x83\x5c\x83\x74\x83\x67")).current_directory().value,
            "A:\\\x83\x5c\x83\x74\x83\x67");

  // Spelled without listing a parent where the name is its own 8.3 form;
  // beside its capitals, the capitals hold that form and it takes an alias.
  std::filesystem::create_directories(root_ / "tmp");
  DosPaths own(drives("A:\\tmp"));
  EXPECT_EQ(own.current_directory().value, "A:\\TMP");
  EXPECT_EQ(own.names().directory_reads(), 0u);
  std::filesystem::create_directories(root_ / "TMP");
  EXPECT_EQ(DosPaths(drives("A:\\tmp")).current_directory().value,
            "A:\\" + alias_name("tmp", "tmp"));
}

TEST_F(HostDosPath, CurrentDirectoryFromTheHostsWorkingDirectory) {
  const auto cwd = std::filesystem::current_path();
  if (cwd == cwd.root_path()) GTEST_SKIP() << "needs a working directory below the root";
  DriveMap map;  // C: is the host's root
  map.roots[3] = cwd;
  map.roots[4] = cwd.parent_path();
  // The drive whose directory holds the working directory most closely.
  DosPaths paths(map);
  EXPECT_EQ(paths.current_drive(), 3);
  EXPECT_EQ(paths.current_directory().value, "D:\\");

  // A current directory that does not exist falls back the same way.
  map.current = "E:\\nosuch";
  EXPECT_EQ(DosPaths(map).current_directory().value, "D:\\");

  // Outside every drive: the root of C:.
  DriveMap elsewhere = drives("");
  elsewhere.roots[2] = root_ / "Long-Named-Dir";
  if (!cwd.string().starts_with(root_.string())) {
    EXPECT_EQ(DosPaths(elsewhere).current_directory().value, "C:\\");
  }
}

// A directory the user names as a host path, as the selector is to see it:
// every component by its DOS name, so no blank is ever inside.
TEST_F(HostDosPath, HostPathsInDosForm) {
  std::filesystem::create_directories(root_ / "my bat");
  DosPaths paths(drives());
  struct Case {
    std::filesystem::path host;
    std::optional<std::string> dos;
  };
  const Case cases[] = {
      {root_ / "Long-Named-Dir" / "Sub", "A:\\LON~13I5\\SUB"},
      {root_ / "Long-Named-Dir" / "Sub" / "file.txt", "A:\\LON~13I5\\SUB\\FILE.TXT"},
      {root_ / "my bat", "A:\\" + alias_name("my bat", "my bat")},
      {root_ / "my bat" / ".." / "Long-Named-Dir/", "A:\\LON~13I5"},
      {root_, "A:\\"},
      {root_ / "nosuch", std::nullopt},
      {root_.parent_path(), std::nullopt},  // outside every drive
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paths.dos_path_of(c.host), c.dos) << c.host;
  }
  EXPECT_EQ(alias_name("my bat", "my bat").find(' '), std::string::npos);
}

TEST_F(HostDosPath, HostWordsForCommands) {
  DosPaths paths(drives());
  EXPECT_EQ(paths.host_word("A:\\LON~13I5\\SUB\\FILE.TXT"),
            (root_ / "Long-Named-Dir" / "Sub" / "file.txt").string());
  EXPECT_EQ(paths.host_word("long-named-dir"), (root_ / "Long-Named-Dir").string());
  // A switch stays a switch even where a directory of that name exists.
  std::filesystem::create_directory(root_ / "c");
  EXPECT_EQ(paths.host_word("/c"), "/c");
  // A file not made yet (a new batch file for the editor): its directory in
  // host form, its name as given, never the DOS text as one host name.
  EXPECT_EQ(paths.host_word("A:\\nosuch.bat"), (root_ / "nosuch.bat").string());
  EXPECT_EQ(paths.host_word("A:\\LON~13I5\\New.Bat"),
            (root_ / "Long-Named-Dir" / "New.Bat").string());
  EXPECT_EQ(paths.host_word("A:\\LON~13I5\\\x95\x5c.BAT"),  // 表.BAT
            (root_ / "Long-Named-Dir" / "表.BAT").string());
  EXPECT_EQ(paths.host_word("A:\\nosuch\\new.bat"), "A:\\nosuch\\new.bat");
  // A word that is no DOS path names nothing new: it stays as typed.
  EXPECT_EQ(paths.host_word("nosuch"), "nosuch");
  EXPECT_EQ(paths.host_word("hello world"), "hello world");
  EXPECT_EQ(paths.host_word(""), "");

  EXPECT_EQ(resolve_dos_path("A:\\LON~13I5", drives()).value_or(""), root_ / "Long-Named-Dir");
  EXPECT_FALSE(resolve_dos_path("A:\\nosuch", drives()));
}

}  // namespace
}  // namespace kumo::platform::posix
