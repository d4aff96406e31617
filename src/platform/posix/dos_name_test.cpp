#include "platform/posix/dos_name.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

namespace kumo::platform::posix {
namespace {

struct ShortFormCase {
  const char* sjis;
  const char* expected;  // nullptr: no 8.3 form
};

TEST(HostDosName, ShortForm) {
  const ShortFormCase cases[] = {
      {"readme.txt", "README.TXT"},
      {"AUTOEXEC.BAT", "AUTOEXEC.BAT"},
      {"a", "A"},
      {"x-y_z.{}", "X-Y_Z.{}"},
      {"abcdefgh.abc", "ABCDEFGH.ABC"},
      {"abcdefghi.bat", nullptr},  // base of 9
      {"a.bats", nullptr},         // extension of 4
      {"a.b.c", nullptr},
      {".profile", nullptr},  // dot-files never have one
      {"name.", nullptr},     // "NAME." would be DOS's "NAME", another host name
      {"a b.txt", nullptr},
      {"a+b.txt", nullptr},
      {".", nullptr},
      {"..", nullptr},
      {"", nullptr},
      // 日本語.bat: pairs count two bytes each.
      {"\x93\xfa\x96\x7b\x8c\xea.bat", "\x93\xfa\x96\x7b\x8c\xea.BAT"},
      // あいうえ.bat (8 bytes) fits, あいうえお (10) does not.
      {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6.bat", "\x82\xa0\x82\xa2\x82\xa4\x82\xa6.BAT"},
      {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8", nullptr},
      // ヂ.bat: the second byte 61h is no letter 'a' and stays.
      {"\x83\x61.bat", "\x83\x61.BAT"},
      // ソ.bat: a backslash as second byte is part of the name.
      {"\x83\x5c.bat", "\x83\x5c.BAT"},
      {"\x83", nullptr},                 // a lead byte without its pair
      {"\xb1\xb2.txt", "\xb1\xb2.TXT"},  // ｱｲ: half-width katakana
  };
  for (const auto& c : cases) {
    const auto got = short_form(c.sjis);
    if (c.expected == nullptr) {
      EXPECT_FALSE(got) << c.sjis << " -> " << got.value_or("");
    } else {
      EXPECT_EQ(got.value_or("(none)"), c.expected) << c.sjis;
    }
  }
}

TEST(HostDosName, AliasName) {
  struct Case {
    std::string host;
    std::optional<std::string> sjis;
    unsigned n;
    const char* expected;
  };
  const Case cases[] = {
      {"longname.bat", "longname.bat", 1, "LONGNA~1.BAT"},
      {"longname.bat", "longname.bat", 10, "LONGN~10.BAT"},
      {"a+b c.txt", "a+b c.txt", 1, "A_BC~1.TXT"},  // blanks dropped, '+' to '_'
      {".bashrc", ".bashrc", 1, "BASHRC~1"},
      {"x.longext", "x.longext", 2, "X~2.LON"},
      {"my.archive.tar.gz", "my.archive.tar.gz", 1, "MYARCH~1.GZ"},
      {"...", "...", 1, "_~1"},
      // No Shift_JIS form: each foreign character is one '_'.
      {"\xf0\x9f\x98\x80"
       "face.bat",
       std::nullopt, 1, "_FACE~1.BAT"},
      // aあいうえ.txt: six bytes for the base would split う, so five.
      {"aあいうえ.txt", "a\x82\xa0\x82\xa2\x82\xa4\x82\xa6.txt", 1, "A\x82\xa0\x82\xa2~1.TXT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(alias_name(c.host, c.sjis, c.n), c.expected) << c.host << " " << c.n;
  }
}

TEST(HostDosName, MatchesPattern) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.BAT", "FOO.BAT", true},
      {"*.bat", "FOO.BAT", true},
      {"*.BAT", "FOO.TXT", false},
      {"*.BAT", "BAT", false},
      {"*.*", "FOO", true},
      {"*.*", "FOO.BAT", true},
      {"*", "FOO", true},
      {"*", "FOO.BAT", false},  // '*' alone leaves the extension blank
      {"?.BAT", "A.BAT", true},
      {"?.BAT", "AB.BAT", false},
      {"F???.*", "FO.TXT", true},  // '?' also stands for the padding
      {"FOO.BAT", "FOO.BAT", true},
      {"FOO.BAT", "FOO.BA", false},
      {"FOO*.B*", "FOOBAR.BAK", true},
      {"*.BA?", "X.BA", true},
      {"LONGNAME1.BAT", "LONGNAME.BAT", true},  // DOS ignores what overflows a field
      // ヂ*.BAT against ア...: 61h and 41h are second bytes, not letters.
      {"\x83\x61*.BAT", "\x83\x41X.BAT", false},
      {"\x83\x61*.BAT", "\x83\x61X.BAT", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matches_pattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
  EXPECT_TRUE(has_wildcards("A:\\*.BAT"));
  EXPECT_FALSE(has_wildcards("A:\\FOO.BAT"));
}

TEST(HostDosName, CodePage932) {
  EXPECT_EQ(utf8_to_cp932("日本語.bat").value_or(""), "\x93\xfa\x96\x7b\x8c\xea.bat");
  EXPECT_EQ(cp932_to_utf8("\x83\x5c\x83\x74\x83\x67").value_or(""), "ソフト");
  EXPECT_FALSE(utf8_to_cp932("caf\xc3\xa9"));  // é has no form in code page 932
  EXPECT_FALSE(utf8_to_cp932("\xff"));
  EXPECT_EQ(dos_upper("ab\x83\x61z"), "AB\x83\x61Z");
}

class HostDosNames : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "dosname-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
  std::map<std::string, std::string> dos_names(DosNames& names) {
    std::map<std::string, std::string> out;
    const auto entries = names.list(dir_).value();
    for (const auto& e : entries) out[e.host_name] = e.dos_name;
    return out;
  }

  std::filesystem::path dir_;
};

TEST_F(HostDosNames, EachEntryGetsItsShortFormOrAnAlias) {
  for (const char* name : {"readme.txt", "LongFileName.bat", "日本語.bat", "ソフト.bat",
                           "caf\xc3\xa9.txt", ".hidden.bat"}) {
    touch(name);
  }
  std::filesystem::create_directory(dir_ / "Long-Named-Dir");
  DosNames names;
  const auto entries = names.list(dir_).value();
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& e : entries) got.emplace_back(e.host_name, e.dos_name);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {".hidden.bat", "HIDDEN~1.BAT"},
      {"Long-Named-Dir", "LONG-N~1"},
      {"LongFileName.bat", "LONGFI~1.BAT"},
      {"caf\xc3\xa9.txt", "CAF_~1.TXT"},
      {"readme.txt", "README.TXT"},
      {"ソフト.bat", "\x83\x5c\x83\x74\x83\x67.BAT"},  // ソフト.BAT
      {"日本語.bat", "\x93\xfa\x96\x7b\x8c\xea.BAT"},  // 日本語.BAT
  };
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(entries[1].directory);
  EXPECT_FALSE(entries[2].directory);
  EXPECT_FALSE(names.list(dir_ / "missing"));
}

TEST_F(HostDosNames, CollisionsTakeTheNextNumber) {
  for (const char* name :
       {"README.TXT", "readme.txt", "longname1.bat", "longname2.bat", "longname3.bat"}) {
    touch(name);
  }
  DosNames names;
  const std::map<std::string, std::string> expected = {
      {"README.TXT", "README.TXT"},      {"readme.txt", "README~1.TXT"},
      {"longname1.bat", "LONGNA~1.BAT"}, {"longname2.bat", "LONGNA~2.BAT"},
      {"longname3.bat", "LONGNA~3.BAT"},
  };
  EXPECT_EQ(dos_names(names), expected);
}

TEST_F(HostDosNames, NamesStayForTheLifeOfTheObject) {
  touch("longname2.bat");
  DosNames names;
  EXPECT_EQ(dos_names(names)["longname2.bat"], "LONGNA~1.BAT");

  // A newcomer that sorts first would take ~1 from a fresh object, not here.
  touch("longname1.bat");
  touch("LONGNA~1.BAT");  // its own 8.3 form is taken as well
  auto now = dos_names(names);
  EXPECT_EQ(now["longname2.bat"], "LONGNA~1.BAT");
  EXPECT_EQ(now["LONGNA~1.BAT"], "LONGNA~2.BAT");
  EXPECT_EQ(now["longname1.bat"], "LONGNA~3.BAT");

  // A name that is free again goes to nobody who already has one.
  std::filesystem::remove(dir_ / "longname2.bat");
  now = dos_names(names);
  EXPECT_EQ(now["LONGNA~1.BAT"], "LONGNA~2.BAT");
  EXPECT_EQ(now["longname1.bat"], "LONGNA~3.BAT");

  DosNames fresh;
  now = dos_names(fresh);
  EXPECT_EQ(now["LONGNA~1.BAT"], "LONGNA~1.BAT");
  EXPECT_EQ(now["longname1.bat"], "LONGNA~2.BAT");
}

TEST_F(HostDosNames, MatchPrefersTheHostNameThenTheDosName) {
  for (const char* name :
       {"Foo.bat", "foo.bat", "LongFileName.bat", "ソフト.bat", "ながいなまえ.txt"}) {
    touch(name);
  }
  DosNames names;
  const auto entries = names.list(dir_).value();
  struct Case {
    const char* component;
    const char* host;  // nullptr: no match
  };
  const Case cases[] = {
      {"foo.bat", "foo.bat"},  // the host's own name first
      {"FOO.BAT", "Foo.bat"},  // Foo.bat holds the 8.3 name
      {"foo~1.bat", "foo.bat"},
      {"LONGFI~1.BAT", "LongFileName.bat"},
      {"longfilename.BAT", "LongFileName.bat"},
      {"\x83\x5c\x83\x74\x83\x67.bat", "ソフト.bat"},  // ソフト.bat: by its DOS name, any case
      // ながいなまえ.TXT: too long for 8.3, yet named by its Shift_JIS form.
      {"\x82\xc8\x82\xaa\x82\xa2\x82\xc8\x82\xdc\x82\xa6.TXT", "ながいなまえ.txt"},
      {"\x82\xc8\x82\xaa\x82\xa2~1.TXT", "ながいなまえ.txt"},  // ながい~1.TXT
      {"LONGFI~2.BAT", nullptr},
      {"LongFileNam", nullptr},
  };
  for (const auto& c : cases) {
    const DosEntry* e = DosNames::match(entries, c.component);
    if (c.host == nullptr) {
      EXPECT_EQ(e, nullptr) << c.component;
    } else {
      ASSERT_NE(e, nullptr) << c.component;
      EXPECT_EQ(e->host_name, c.host) << c.component;
    }
  }
}

// Sets the directory's modification time to a second of its own, as a host
// change does once its tick has passed.
void stamp(const std::filesystem::path& directory, std::time_t second) {
  const timespec times[2] = {{.tv_sec = second, .tv_nsec = 0}, {.tv_sec = second, .tv_nsec = 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, directory.c_str(), times, 0), 0);
}

std::vector<std::string> host_names(const std::vector<DosEntry>* entries) {
  std::vector<std::string> out;
  if (entries != nullptr) {
    for (const auto& e : *entries) out.push_back(e.host_name);
  }
  return out;
}

TEST_F(HostDosNames, AKeptListingServesWhileTheDirectoryShowsNoChange) {
  touch("a.bat");
  DosNames names(-std::chrono::hours(1));  // every listing counts as settled
  EXPECT_EQ(host_names(names.entries(dir_)), std::vector<std::string>{"a.bat"});
  EXPECT_EQ(host_names(names.entries(dir_)), std::vector<std::string>{"a.bat"});
  EXPECT_EQ(names.directory_reads(), 1u);

  // A change behind its back shows in the directory's times.
  touch("b.bat");
  stamp(dir_, 1'000'000'000);
  EXPECT_EQ(host_names(names.entries(dir_)), (std::vector<std::string>{"a.bat", "b.bat"}));
  EXPECT_EQ(names.directory_reads(), 2u);

  // A search's listing is always read; so is one this process changed.
  EXPECT_EQ(host_names(names.entries(dir_, true)).size(), 2u);
  names.forget(dir_);
  EXPECT_EQ(host_names(names.entries(dir_)).size(), 2u);
  EXPECT_EQ(names.directory_reads(), 4u);

  std::filesystem::remove_all(dir_);
  EXPECT_EQ(names.entries(dir_), nullptr);
  std::filesystem::create_directory(dir_);
}

TEST_F(HostDosNames, AListingOfADirectoryJustChangedIsReadAgain) {
  // Changed within the last moments, a directory may change again within the
  // same tick of its clock, leaving its times as they were: nothing is kept.
  touch("a.bat");
  DosNames names;
  EXPECT_EQ(host_names(names.entries(dir_)).size(), 1u);
  touch("b.bat");
  EXPECT_EQ(host_names(names.entries(dir_)), (std::vector<std::string>{"a.bat", "b.bat"}));
  std::filesystem::remove(dir_ / "a.bat");
  EXPECT_EQ(host_names(names.entries(dir_)), std::vector<std::string>{"b.bat"});
  // Also when its times show nothing since: they could not.
  EXPECT_EQ(host_names(names.entries(dir_)), std::vector<std::string>{"b.bat"});
  EXPECT_EQ(names.directory_reads(), 4u);
}

TEST_F(HostDosNames, ReadingAgainKeepsTheNamesGiven) {
  touch("longname2.bat");
  touch("other.bat");
  DosNames names;
  EXPECT_EQ(dos_names(names)["longname2.bat"], "LONGNA~1.BAT");
  // The same names again, then one more that sorts first.
  EXPECT_EQ(dos_names(names)["longname2.bat"], "LONGNA~1.BAT");
  touch("longname1.bat");
  const auto now = dos_names(names);
  EXPECT_EQ(now.at("longname2.bat"), "LONGNA~1.BAT");
  EXPECT_EQ(now.at("longname1.bat"), "LONGNA~2.BAT");
  EXPECT_EQ(now.at("other.bat"), "OTHER.BAT");
  // A name that turns into a directory is seen as one.
  std::filesystem::remove(dir_ / "other.bat");
  std::filesystem::create_directory(dir_ / "other.bat");
  const auto* entries = names.entries(dir_, true);
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_TRUE(entries->back().directory);
}

}  // namespace
}  // namespace kumo::platform::posix
