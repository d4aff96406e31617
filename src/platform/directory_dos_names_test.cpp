#include "platform/directory_dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kumo::platform {
namespace {

struct Entry {
  std::string host;  // UTF-8
  std::optional<std::string> sjis{};
  std::string dos_name{};
  bool aliased = false;
};

std::string_view host_of(const Entry& e) {
  return e.host;
}

// An entry whose Shift_JIS form is its own bytes (an ASCII name).
Entry ascii(std::string name) {
  return {.host = name, .sjis = name};
}

TEST(DirectoryDosNames, OwnFormsFirstThenTheFirstFreeAlias) {
  const std::string long_alias = alias_name("long name.bat", "long name.bat", 0);
  std::string holder = long_alias;  // a file named as the long name's alias
  std::transform(holder.begin(), holder.end(), holder.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  // A DOS name, marked when it is an alias.
  const auto aliased = [](std::string name) { return name + " (alias)"; };
  struct Case {
    const char* why;
    std::vector<Entry> sorted;
    std::vector<std::string> expected;
    std::size_t attempts;
  };
  const Case cases[] = {
      {"8.3 names keep their form, upper-cased",
       {ascii("GAME.BAT"), ascii("a.bat"), ascii("readme")},
       {"GAME.BAT", "A.BAT", "README"},
       0},
      {"the first of two with one form keeps it",
       {ascii("A.BAT"), ascii("a.bat")},
       {"A.BAT", aliased(alias_name("a.bat", "a.bat", 0))},
       1},
      {"a long name takes its first alias", {ascii("long name.bat")}, {aliased(long_alias)}, 1},
      // The holder sorts after the long name, yet its own form wins.
      {"an own form is never taken by an alias",
       {ascii("long name.bat"), ascii(holder)},
       {aliased(alias_name("long name.bat", "long name.bat", 1)), long_alias},
       2},
      // "café": é has no code page 932 form.
      {"a name without a Shift_JIS form takes an alias",
       {{.host = "caf\xc3\xa9.bat"}},
       {aliased(alias_name("caf\xc3\xa9.bat", std::nullopt, 0))},
       1},
      // 日本語.bat: the form is the Shift_JIS bytes, the alias's hash the
      // UTF-8 ones.
      {"a Shift_JIS name has its own form",
       {{.host = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.bat",
         .sjis = "\x93\xfa\x96\x7b\x8c\xea.bat"}},
       {"\x93\xfa\x96\x7b\x8c\xea.BAT"},
       0},
  };
  for (const auto& c : cases) {
    std::vector<Entry> entries = c.sorted;
    EXPECT_EQ(assign_dos_names(entries, host_of), c.attempts) << c.why;
    std::vector<std::string> got;
    for (const auto& e : entries) got.push_back(e.aliased ? aliased(e.dos_name) : e.dos_name);
    EXPECT_EQ(got, c.expected) << c.why;
  }
}

TEST(DirectoryDosNames, AComponentNamesAnEntryInOrderOfPrecedence) {
  // "long other.bat" was named beside a sibling since gone: it holds its
  // second alias, and an earlier process knew it by its first.
  std::vector<Entry> entries = {
      ascii("A.BAT"),
      ascii("GAME.BAT"),
      ascii("ReadMe.Text"),
      ascii("a.bat"),
      {.host = "caf\xc3\xa9.bat"},
      ascii("long other.bat"),
      {.host = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.bat", .sjis = "\x93\xfa\x96\x7b\x8c\xea.bat"},
  };
  assign_dos_names(entries, host_of);
  entries[5].dos_name = alias_name("long other.bat", "long other.bat", 1);
  const std::string readme = entries[2].dos_name;

  const auto named = [&](std::string_view component, HostNameMatch how) -> std::string {
    const Entry* e = match_component(entries, component, how, host_of);
    return e == nullptr ? "(none)" : e->host;
  };
  struct Case {
    std::string component;
    std::string posix;    // host names matched
    std::string windows;  // host names left to the host
  };
  const Case cases[] = {
      {"game.bat", "GAME.BAT", "GAME.BAT"},
      // The host name byte for byte comes before another entry's DOS name.
      {"a.bat", "a.bat", "A.BAT"},
      {alias_name("a.bat", "a.bat", 0), "a.bat", "a.bat"},
      // The alias of a name too long for 8.3, and the name in any case.
      {readme, "ReadMe.Text", "ReadMe.Text"},
      {"README.TEXT", "ReadMe.Text", "ReadMe.Text"},
      {"\x93\xfa\x96\x7b\x8c\xea.bat", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.bat",
       "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.bat"},
      // Host bytes name an entry only where host names are matched here.
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.bat", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.bat",
       "(none)"},
      {"CAF\xc3\xa9.BAT", "caf\xc3\xa9.bat", "(none)"},
      // The alias it holds, and the one an earlier process gave it.
      {alias_name("long other.bat", "long other.bat", 1), "long other.bat", "long other.bat"},
      {alias_name("long other.bat", "long other.bat", 0), "long other.bat", "long other.bat"},
      {"NOSUCH.BAT", "(none)", "(none)"},
      {"NOS~ZZZZ.BAT", "(none)", "(none)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(named(c.component, HostNameMatch::matched), c.posix) << c.component;
    EXPECT_EQ(named(c.component, HostNameMatch::left_to_host), c.windows) << c.component;
  }
}

}  // namespace
}  // namespace kumo::platform
