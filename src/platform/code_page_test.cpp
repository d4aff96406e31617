#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kumo::platform {
namespace {

struct Case {
  const char* what;
  std::optional<std::string> cp932;  // nullopt: no code page 932 form
  std::optional<std::string> utf8;   // nullopt: no Unicode form
  bool both_ways = true;             // false: the text converts one way only
};

TEST(CodePage932Test, ConvertsBothWaysOrNotAtAll) {
  const CodePage932 code_page;
  const Case cases[] = {
      {"ASCII, 5Ch and 7Eh included", "A\\~ .BAT", "A\\~ .BAT"},
      {"half-width kana", "\xB1\xDF", "ｱﾟ"},
      {"kanji", "\x8A\xBF\x8E\x9A", "漢字"},
      {"NEC row 13", "\x87\x40", "①"},
      {"JIS row 2", "\x81\xE0", "≒"},
      // The NEC row 13 repeats ≒, which goes back to its JIS place.
      {"NEC duplicate", "\x87\x90", "≒", false},
      {"lone lead byte", "A\x8A", std::nullopt},
      {"unassigned pair", "\x85\x40", std::nullopt},
      {"not in code page 932", std::nullopt, "caf\xC3\xA9"},
      {"invalid UTF-8", std::nullopt, "\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.cp932) {
      EXPECT_EQ(code_page.to_utf8(*c.cp932), c.utf8);
    }
    if (c.utf8 && c.both_ways) {
      EXPECT_EQ(code_page.from_utf8(*c.utf8), c.cp932);
    }
  }
}

TEST(CodePage932Test, CodePointOfOneCharacter) {
  const CodePage932 code_page;
  const struct {
    const char* cp932;
    std::optional<char32_t> code_point;
  } cases[] = {
      {"A", U'A'},
      {"\xB1", U'\uFF71'},      // ｱ
      {"\x8A\xBF", U'\u6F22'},  // 漢
      {"\x87\x40", U'\u2460'},  // ①
      {"", std::nullopt},
      {"AB", std::nullopt},  // two characters
      {"\x8A", std::nullopt},
      {"\x85\x40", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.cp932)));
    EXPECT_EQ(code_page.code_point(c.cp932), c.code_point);
  }
}

}  // namespace
}  // namespace kumo::platform
