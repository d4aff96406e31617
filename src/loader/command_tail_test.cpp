#include "loader/command_tail.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kumo::loader {
namespace {

std::vector<std::uint8_t> block_with_tail(std::string_view tail) {
  std::vector<std::uint8_t> block(0x400, 0xEE);
  std::memcpy(block.data() + 0x145, tail.data(), tail.size());
  return block;
}

TEST(LoaderCommandTail, ReadsWhatTheSelectorWrites) {
  struct Case {
    const char* name;
    std::string tail;
    std::optional<HandedCommand> expected;
  };
  const std::string longest = "\x7c/C " + std::string(124, 'a') + "b\r";
  const Case cases[] = {
      {"empty: the shell", std::string("\x00\r", 2), HandedCommand{true, {}}},
      {"vz", "\x7c/C vz\r", HandedCommand{false, {"vz"}}},
      {"run", "\x7c/C C:\\BIN\\KUMO-CMD /c C:\\TMP\\$KUMO$.BAT  a  b\r",
       HandedCommand{false, {"C:\\BIN\\KUMO-CMD", "/c", "C:\\TMP\\$KUMO$.BAT", "a", "b"}}},
      {"the longest tail", longest, HandedCommand{false, {std::string(124, 'a') + "b"}}},
      // Typed arguments as cmd groups them: three, the middle one two words.
      {"quoted arguments", "\x7c/C C:\\KUMO-CMD /c C:\\$KUMO$.BAT alpha \"two words\" 3\r",
       HandedCommand{false, {"C:\\KUMO-CMD", "/c", "C:\\$KUMO$.BAT", "alpha", "two words", "3"}}},
      {"no CR within the tail", "\x7c/C " + std::string(126, 'a'), std::nullopt},
      {"not /C", "\x7cvz\r", std::nullopt},
      {"only blanks", "\x7c/C    \r", std::nullopt},
      // Only blanks part words, as the selector's own reading has it.
      {"a tab", "\x7c/C \t\r", HandedCommand{false, {"\t"}}},
      {"a length byte of another form", "\x05/C vz\r", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = read_command_tail(block_with_tail(c.tail));
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
    if (!got) continue;
    EXPECT_EQ(got->shell, c.expected->shell) << c.name;
    EXPECT_EQ(got->words, c.expected->words) << c.name;
  }
}

TEST(LoaderCommandTail, TheLineStaysAsTheSelectorWroteIt) {
  const auto run = read_command_line(block_with_tail("\x7c/C C:\\CMD.EXE /c \"a  b\" \x95\\\r"));
  ASSERT_TRUE(run);
  EXPECT_FALSE(run->shell);
  EXPECT_EQ(run->line, "C:\\CMD.EXE /c \"a  b\" \x95\\");
  const auto shell = read_command_line(block_with_tail(std::string("\x00\r", 2)));
  ASSERT_TRUE(shell);
  EXPECT_TRUE(shell->shell);
  EXPECT_FALSE(read_command_line(block_with_tail("\x7c/C    \r")));
}

TEST(LoaderCommandTail, ShortBlockGivesNothing) {
  std::vector<std::uint8_t> block(0x150, 0);
  EXPECT_FALSE(read_command_tail(block));
}

}  // namespace
}  // namespace kumo::loader
