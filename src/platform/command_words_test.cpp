#include "platform/command_words.h"

#include <gtest/gtest.h>

namespace kumo::platform {
namespace {

TEST(CommandWords, QuotesGroupWordsAsCmdReadsThem) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"alpha \"two words\" 3", {"alpha", "two words", "3"}},
      {"  a   b  ", {"a", "b"}},
      {"C:\\BIN\\X.BAT \"C:\\MY DIR\\F.TXT\"", {"C:\\BIN\\X.BAT", "C:\\MY DIR\\F.TXT"}},
      {"pre\"fix and\"post", {"prefix andpost"}},  // quotes inside a word
      {"\"\" x", {"", "x"}},                       // an empty argument
      {"\"open to the end", {"open to the end"}},  // no closing quote
      {"tab\tstays", {"tab\tstays"}},
      // 表 is 95h 5Ch: neither byte is a blank or a quote.
      {"\x95\x5C \"\x95\x5C x\"", {"\x95\x5C", "\x95\x5C x"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(command_words(c.line), c.words) << c.line;
}

}  // namespace
}  // namespace kumo::platform
