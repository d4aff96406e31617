#include "platform/win32/directory_names.h"

#include <gtest/gtest.h>

namespace kumo::platform::win32 {
namespace {

std::vector<std::string> dos_names_of(std::vector<std::wstring> host_names) {
  std::vector<DirectoryEntry> entries;
  for (auto& name : host_names) entries.push_back({.host_name = std::move(name)});
  assign_dos_names(entries);
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.dos_name);
  return names;
}

// The names are pinned: the POSIX host gives the same ones to the same
// directory, and another process (the loader, a restart) takes a name to be
// what it was.
TEST(Win32DirectoryNames, EightThreeFormsAliasesAndCollisions) {
  struct Case {
    std::vector<std::wstring> host;
    std::vector<std::string> expected;  // in the listing's order
  };
  const Case cases[] = {
      {{L"b.bat", L"A.BAT", L"LongFileName.bat", L"ro.bat"},
       {"A.BAT", "LON~6NF7.BAT", "B.BAT", "RO.BAT"}},
      // Two long names with the same start: each its own alias.
      {{L"longname2.bat", L"longname1.bat"}, {"LON~7H1U.BAT", "LON~1ZQB.BAT"}},
      // A name that is another's alias holds it: the long name takes its
      // next attempt.
      {{L"LongFileName.bat", L"LON~6NF7.BAT"}, {"LON~6NF7.BAT", "LON~LH1E.BAT"}},
      // Only a case-sensitive directory holds both; the first in order keeps
      // the 8.3 form.
      {{L"a.bat", L"A.BAT"}, {"A.BAT", "A~0YRT.BAT"}},
      // 日本語.bat and ソフト.bat (whose pairs end in 5Ch) convert;
      // é has no code page 932 form.
      {{L"\u65e5\u672c\u8a9e.bat", L"\u30bd\u30d5\u30c8.bat", L"caf\u00e9.bat"},
       {"CAF~KCQW.BAT", "\x83\x5c\x83\x74\x83\x67.BAT", "\x93\xfa\x96\x7b\x8c\xea.BAT"}},
      {{L"Long-Named-Dir", L"MixedCase.Txt"}, {"LON~13I5", "MIX~9382.TXT"}},
      // A lone surrogate has no UTF-8 of its own: the name's own three bytes.
      {{L"x\xd800.txt"}, {"X_~I5QG.TXT"}},
  };
  for (const auto& c : cases) EXPECT_EQ(dos_names_of(c.host), c.expected);
}

TEST(Win32DirectoryNames, Utf8Form) {
  struct Case {
    std::wstring wide;
    std::string utf8;
  };
  const Case cases[] = {
      {L"a.bat", "a.bat"},
      {L"caf\u00e9", "caf\xc3\xa9"},
      {L"\u65e5", "\xe6\x97\xa5"},
      {L"\xd83d\xde00", "\xf0\x9f\x98\x80"},  // a pair is one character
      {L"\xd800x", "\xed\xa0\x80x"},          // a lone one, its own three bytes
      {L"\xde00\xd83d", "\xed\xb8\x80\xed\xa0\xbd"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_of(c.wide), c.utf8);
}

TEST(Win32DirectoryNames, MatchesDosNamesOwnNamesAndEarlierAliases) {
  std::vector<DirectoryEntry> entries = {{.host_name = L"LongFileName.bat"},
                                         {.host_name = L"LON~6NF7.BAT"},
                                         {.host_name = L"\u65e5\u672c\u8a9e.bat"}};
  assign_dos_names(entries);
  const auto host_of = [&](std::string_view component) -> std::wstring {
    const DirectoryEntry* e = match_dos_name(entries, component);
    return e == nullptr ? L"(none)" : e->host_name;
  };
  EXPECT_EQ(host_of("lon~lh1e.bat"), L"LongFileName.bat");
  EXPECT_EQ(host_of("LON~6NF7.BAT"), L"LON~6NF7.BAT");
  EXPECT_EQ(host_of("\x93\xfa\x96\x7b\x8c\xea.bat"), L"\u65e5\u672c\u8a9e.bat");
  EXPECT_EQ(host_of("NOSUCH.BAT"), L"(none)");
  // Once LON~6NF7.BAT is gone, the long name takes its own alias again; a
  // process that saw the directory before still names it by the one it had.
  std::erase_if(entries, [](const DirectoryEntry& e) { return e.host_name == L"LON~6NF7.BAT"; });
  assign_dos_names(entries);
  ASSERT_EQ(host_of("LON~6NF7.BAT"), L"LongFileName.bat");
  EXPECT_EQ(host_of("LON~LH1E.BAT"), L"LongFileName.bat");
}

}  // namespace
}  // namespace kumo::platform::win32
