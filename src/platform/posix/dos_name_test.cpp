#include "platform/posix/dos_name.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <set>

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

// Pinned: an alias is what another process (the loader, a restart) takes
// the name to be.
TEST(HostDosName, AliasName) {
  struct Case {
    std::string host;
    std::optional<std::string> sjis;
    unsigned attempt;
    const char* expected;
  };
  const Case cases[] = {
      {"longname.bat", "longname.bat", 0, "LON~VWNP.BAT"},
      {"longname.bat", "longname.bat", 1, "LON~AQ9W.BAT"},  // the next attempt, another hash
      {"a+b c.txt", "a+b c.txt", 0, "A_B~LC3M.TXT"},        // blanks dropped, '+' to '_'
      {".bashrc", ".bashrc", 0, "BAS~8IUW"},
      {"x.longext", "x.longext", 0, "X~JFOK.LON"},
      {"my.archive.tar.gz", "my.archive.tar.gz", 0, "MYA~N7E1.GZ"},
      {"...", "...", 0, "_~U1PL"},
      // No Shift_JIS form: each foreign character is one '_'.
      {"\xf0\x9f\x98\x80"
       "face.bat",
       std::nullopt, 0, "_FA~5E08.BAT"},
      // aあいうえ.txt: a stem of three bytes would split い, so two.
      {"aあいうえ.txt", "a\x82\xa0\x82\xa2\x82\xa4\x82\xa6.txt", 0, "A\x82\xa0~908Q.TXT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(alias_name(c.host, c.sjis, c.attempt), c.expected) << c.host << " " << c.attempt;
  }
}

// The quick answer for a name of ASCII agrees with the extension of its DOS
// name, whichever rule of the alias decides it; a name with other bytes
// gets none.
TEST(HostDosName, AnAsciiNameHasTheExtensionItsDosNameHas) {
  const char* names[] = {"a.bat",   "A.BAT",   "a.BaT", "long name.bat", "a.bats",     "a.ba",
                         "a.b.bat", "a.bat.c", ".bat",  "..bat",         "x.",         "README",
                         "x.b t",   "x.b.a.t", "x.b+t", "x.ba t",        "x.+++",      "x. bat",
                         "",        ".",       "..",    "x.bat ",        "o000001.txt"};
  for (const char* name : names) {
    for (const std::string_view extension : {"BAT", "", "B_T", "BA", "TXT", "___"}) {
      const bool expected = dos_extension(name, std::string(name)) == extension;
      EXPECT_EQ(ascii_name_has_extension(name, extension), std::optional<bool>(expected))
          << '"' << name << "\" " << extension;
    }
  }
  EXPECT_EQ(ascii_name_has_extension("\xe6\x97\xa5.bat", "BAT"), std::nullopt);
  EXPECT_EQ(ascii_name_has_extension("a.\xe6\x97\xa5", "BAT"), std::nullopt);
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
      {".hidden.bat", "HID~6IW4.BAT"},
      {"Long-Named-Dir", "LON~13I5"},
      {"LongFileName.bat", "LON~6NF7.BAT"},
      {"caf\xc3\xa9.txt", "CAF~GT1B.TXT"},
      {"readme.txt", "README.TXT"},
      {"ソフト.bat", "\x83\x5c\x83\x74\x83\x67.BAT"},  // ソフト.BAT
      {"日本語.bat", "\x93\xfa\x96\x7b\x8c\xea.BAT"},  // 日本語.BAT
  };
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(entries[1].directory);
  EXPECT_FALSE(entries[2].directory);
  EXPECT_FALSE(names.list(dir_ / "missing"));
}

// A name another entry holds (an 8.3 form, or an alias given first) sends
// the later entry on to its next attempt.
TEST_F(HostDosNames, CollisionsTakeTheNextAttempt) {
  for (const char* name : {"README.TXT", "readme.txt", "LON~7H1U.BAT", "longname1.bat"}) {
    touch(name);
  }
  DosNames names;
  const std::map<std::string, std::string> expected = {
      {"README.TXT", "README.TXT"},
      {"readme.txt", alias_name("readme.txt", "readme.txt", 0)},
      {"LON~7H1U.BAT", "LON~7H1U.BAT"},
      {"longname1.bat", "LON~06N7.BAT"},  // attempt 0 is the file above
  };
  EXPECT_EQ(dos_names(names), expected);
}

// The selector names the files, the loader (another process, another table)
// finds them by those names: after a sibling went, at a restart, and where
// the name came from a collision with a file since deleted.
TEST_F(HostDosNames, AliasesAgreeBetweenTablesAcrossADeletedSiblingAndARestart) {
  for (const char* name :
       {"long name one.bat", "long name two.bat", "LON~7H1U.BAT", "longname1.bat", "short.bat"}) {
    touch(name);
  }
  DosNames selector;
  const auto given = dos_names(selector);
  EXPECT_EQ(given.at("longname1.bat"), "LON~06N7.BAT");

  std::filesystem::remove(dir_ / "long name one.bat");
  std::filesystem::remove(dir_ / "LON~7H1U.BAT");
  DosNames loader;
  const auto now = dos_names(loader);
  EXPECT_EQ(now.at("long name two.bat"), given.at("long name two.bat"));
  EXPECT_EQ(now.at("short.bat"), "SHORT.BAT");
  EXPECT_EQ(dos_names(selector), now) << "a restart names them as the loader does";

  const auto entries = loader.list(dir_).value();
  for (const auto& [host, dos] : given) {
    if (host == "long name one.bat" || host == "LON~7H1U.BAT") continue;
    const DosEntry* found = DosNames::match(entries, dos);
    ASSERT_NE(found, nullptr) << dos;
    EXPECT_EQ(found->host_name, host) << dos;
  }
  // The deleted files' names name nothing now.
  EXPECT_EQ(DosNames::match(entries, given.at("long name one.bat")), nullptr);
}

// 10,000 long names that share their first bytes: each takes its alias in
// about one attempt, so naming a directory costs time in line with its size.
TEST_F(HostDosNames, SharedPrefixesCostAboutOneAttemptEach) {
  constexpr int kNames = 10'000;
  for (int i = 0; i < kNames; ++i) {
    const std::string n = std::to_string(i);
    touch("otherfile_with_a_long_name_" + std::string(6 - n.size(), '0') + n + ".txt");
  }
  DosNames names;
  const auto entries = names.list(dir_).value();
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kNames));
  EXPECT_LT(names.alias_attempts(), kNames + kNames / 50);
  std::set<std::string> distinct;
  for (const auto& e : entries) distinct.insert(e.dos_name);
  EXPECT_EQ(distinct.size(), entries.size());
}

TEST_F(HostDosNames, MatchPrefersTheHostNameThenTheDosName) {
  for (const char* name :
       {"Foo.bat", "foo.bat", "LongFileName.bat", "ソフト.bat", "ながいなまえ.txt"}) {
    touch(name);
  }
  DosNames names;
  const auto entries = names.list(dir_).value();
  struct Case {
    std::string component;
    const char* host;  // nullptr: no match
  };
  const Case cases[] = {
      {"foo.bat", "foo.bat"},  // the host's own name first
      {"FOO.BAT", "Foo.bat"},  // Foo.bat holds the 8.3 name
      {"foo~imby.bat", "foo.bat"},
      {"LON~6NF7.BAT", "LongFileName.bat"},
      {"longfilename.BAT", "LongFileName.bat"},
      {"\x83\x5c\x83\x74\x83\x67.bat", "ソフト.bat"},  // ソフト.bat: by its DOS name, any case
      // ながいなまえ.TXT: too long for 8.3, yet named by its Shift_JIS form.
      {"\x82\xc8\x82\xaa\x82\xa2\x82\xc8\x82\xdc\x82\xa6.TXT", "ながいなまえ.txt"},
      {"\x82\xc8~BEI1.TXT", "ながいなまえ.txt"},  // な~BEI1.TXT
      {"LON~6NF8.BAT", nullptr},
      {"LongFileNam", nullptr},
  };
  for (const auto& c : cases) {
    // The walk over the entries and the indexed look-up agree.
    const DosEntry* walked = DosNames::match(entries, c.component);
    const DosEntry* found = names.find(dir_, c.component);
    if (c.host == nullptr) {
      EXPECT_EQ(walked, nullptr) << c.component;
      EXPECT_EQ(found, nullptr) << c.component;
      continue;
    }
    ASSERT_NE(walked, nullptr) << c.component;
    ASSERT_NE(found, nullptr) << c.component;
    EXPECT_EQ(walked->host_name, c.host) << c.component;
    EXPECT_EQ(found->host_name, c.host) << c.component;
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
  DosNames names(DosNames::kSettle, DosNames::kSettle);  // on any file system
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
  const std::string alias = dos_names(names)["longname2.bat"];
  EXPECT_EQ(alias, "LON~1ZQB.BAT");
  // The same names again, then one more that sorts first.
  EXPECT_EQ(dos_names(names)["longname2.bat"], alias);
  touch("longname1.bat");
  const auto now = dos_names(names);
  EXPECT_EQ(now.at("longname2.bat"), alias);
  EXPECT_EQ(now.at("longname1.bat"), "LON~7H1U.BAT");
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

namespace kumo::platform::posix {
namespace {

using HostDosNamesPart = HostDosNames;

// A search for one extension lists only the names that can have it, under
// the DOS names the whole listing gives them, collisions and all.
TEST_F(HostDosNamesPart, OneExtensionGetsTheNamesOfTheWhole) {
  for (const char* name : {"a.bat", "B.BAT", "LON~7H1U.BAT", "longname1.bat", "notes.batch",
                           "Long Name.Bat", "readme.txt", "x.bak", "BAT"}) {
    touch(name);
  }
  for (int i = 0; i < 50; ++i) touch("otherfile_with_a_long_name_" + std::to_string(i) + ".txt");
  DosNames whole;
  std::map<std::string, std::string> expected;
  const auto listing = whole.list(dir_).value();
  for (const auto& e : listing) {
    if (matches_pattern("*.BAT", e.dos_name)) expected[e.host_name] = e.dos_name;
  }
  ASSERT_EQ(expected.size(), 6u);  // notes.batch too: its alias ends in .BAT

  DosNames part;
  const auto* entries = part.entries_with_extension(dir_, "BAT");
  ASSERT_NE(entries, nullptr);
  std::map<std::string, std::string> got;
  for (const auto& e : *entries) got[e.host_name] = e.dos_name;
  EXPECT_EQ(got, expected);
  EXPECT_LT(part.alias_attempts(), 5u) << "the other names got no aliases";
  // Its files are found through it, as through the whole listing.
  const DosEntry* found = part.find(dir_, expected.at("longname1.bat"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->host_name, "longname1.bat");
  const DosEntry* other = part.find(dir_, "README.TXT");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->host_name, "readme.txt");
}

}  // namespace
}  // namespace kumo::platform::posix
