#include "catalog/sort.h"

#include <gtest/gtest.h>

#include "core/selector.h"
#include "platform/sim/sim_machine.h"

namespace kumo::catalog {
namespace {

core::CatalogEntry entry(std::string name, std::string comment) {
  return core::CatalogEntry{std::move(name), std::move(comment)};
}

int sign(std::weak_ordering v) {
  return (v > 0) - (v < 0);
}

TEST(CatalogSortCompare, CommentOrder) {
  struct Case {
    const char* first;
    const char* second;
    int expected;
  };
  const Case cases[] = {
      {"abc", "ABD", -1},    // letters fold: A B C before A B D
      {"Zeta", "_tmp", -1},  // 5Ah before 5Fh: the folded letters come before [ \ ] ^ _ `
      {" ", "", -1},         // an empty comment sorts after one blank
      {"", "x", 1},
      {"", "", 1},        // two empty strings: the first always "after"
      {"ab", "abc", -1},  // the string that ends first sorts first
      {"abc", "ABC", 0},
      {"z", "\x83\x41", -1},        // ASCII before a Shift_JIS lead byte (unsigned)
      {"\x82\x81", "\x82\x60", 1},  // full-width a and A are not folded: 81h after 60h
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(compare_by_comment(entry("A.BAT", c.first), entry("B.BAT", c.second))),
              c.expected)
        << '"' << c.first << "\" vs \"" << c.second << '"';
  }
}

TEST(CatalogSortCompare, NameOrderKeepsCase) {
  EXPECT_EQ(sign(compare_by_name(entry("B.BAT", ""), entry("a.BAT", ""))), -1);  // 42h < 61h
  EXPECT_EQ(sign(compare_by_name(entry("", ""), entry("A.BAT", ""))), 1);
  EXPECT_EQ(sign(compare_by_name(entry("A.BAT", "x"), entry("A.BAT", "y"))), 0);
}

class CatalogSortTest : public ::testing::Test {
 protected:
  sim::SimMachine sim;
  core::Selector sel{sim.machine()};
  void fill(std::initializer_list<core::CatalogEntry> list) {
    std::size_t i = 0;
    for (const auto& e : list) sel.catalog->entries[i++] = e;
    sel.state.entry_count = static_cast<std::int16_t>(i);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int i = 0; i < sel.state.entry_count; ++i)
      out.push_back(sel.catalog->entries[i].file_name);
    return out;
  }
};

TEST_F(CatalogSortTest, ByNameSortsOnlyTheListedEntries) {
  fill({entry("C.BAT", "1"), entry("A.BAT", "2"), entry("B.BAT", "3")});
  sel.catalog->entries[3] = {};  // the empty slot past the last file stays in place
  sel.state.sort_mode = core::SortMode::by_name;
  sort_catalog(*sel.catalog, sel.state);
  EXPECT_EQ(names(), (std::vector<std::string>{"A.BAT", "B.BAT", "C.BAT"}));
  EXPECT_EQ(sel.catalog->entries[0].comment, "2");  // the pair moves together
  EXPECT_TRUE(sel.catalog->entries[3].empty());
  EXPECT_EQ(sel.state.sort_mode, core::SortMode::by_name);
}

TEST_F(CatalogSortTest, AnyOtherModeSortsByCommentAndBecomesThree) {
  for (int mode : {0, 1, 3, 7, -1}) {
    fill({entry("A.BAT", ""), entry("B.BAT", "beta"), entry("C.BAT", "Alpha")});
    sel.state.sort_mode = static_cast<core::SortMode>(mode);
    sort_catalog(*sel.catalog, sel.state);
    EXPECT_EQ(names(), (std::vector<std::string>{"C.BAT", "B.BAT", "A.BAT"})) << mode;
    EXPECT_EQ(sel.state.sort_mode, core::SortMode::by_comment) << mode;
  }
}

TEST_F(CatalogSortTest, OneEntryIsLeftAlone) {
  fill({entry("ONLY.BAT", "x")});
  sel.state.sort_mode = core::SortMode::by_comment;
  sort_catalog(*sel.catalog, sel.state);
  EXPECT_EQ(names(), (std::vector<std::string>{"ONLY.BAT"}));
}

}  // namespace
}  // namespace kumo::catalog
