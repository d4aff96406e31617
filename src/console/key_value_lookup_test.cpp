#include "console/key_value_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/dos_memory_blocks.h"
#include "platform/sim/sim_machine.h"

namespace kumo::console {
namespace {

using namespace std::string_view_literals;

// find_key_value over a text loaded into a block of whole paragraphs. The
// bytes after the text's zero are keys, which must never be taken for text;
// a text without its zero fills the block exactly, so that a read past the
// block's end is one past the allocation.
struct KeyValueLookup : ::testing::Test {
  sim::SimMachine sim;
  Console con{sim.machine()};

  std::uint16_t load(std::string_view text, bool terminate = true) {
    const std::size_t size = text.size() + (terminate ? 1 : 0);
    if (!terminate) {
      EXPECT_EQ(size % 16, 0u) << "an unterminated text must fill the block";
    }
    const std::uint16_t segment = dos_alloc_up_to(con, static_cast<std::uint16_t>((size + 15) / 16))
                                      .value_or(AllocatedBlock{0, 0})
                                      .segment;
    auto b = sim.memory.bytes(segment);
    std::fill(b.begin(), b.end(), std::uint8_t{'K'});
    std::copy(text.begin(), text.end(), b.begin());
    if (terminate) b[text.size()] = 0;
    return segment;
  }
};

TEST_F(KeyValueLookup, FindsTheKeyAtALineStart) {
  struct Case {
    std::string text;
    std::string_view key;
    const char* value;  // nullptr: not found
    const char* why;
  };
  const std::vector<Case> cases{
      {"INFO_DATA_COLOR\t6\r\nINFO_COLOR\t5\r\n", "INFO_COLOR", "5",
       "a longer key on an earlier line differs in its first bytes"},
      {"TITLE_COLOR\t\t4+\t;remark\r\n", "TITLE_COLOR", "4+", "tabs dropped, remark cut"},
      {"  \t TITLE_COLOR\t4\r\n", "TITLE_COLOR", "4", "indented by blanks and tabs"},
      {"xTITLE_COLOR\t4\r\n", "TITLE_COLOR", nullptr, "another byte before the key"},
      {";TITLE_COLOR\t4\r\n", "TITLE_COLOR", nullptr, "a remark line"},
      {"A\t1 TITLE_COLOR\t4\r\n", "TITLE_COLOR", nullptr, "the key inside a line"},
      {"title_color\t4\r\n", "TITLE_COLOR", nullptr, "case is significant"},
      {"TITLE_COLORX\t5\r\n", "TITLE_COLOR", "X5", "a prefix match"},
      {"NORMAL_COLOR 7\r\n", "NORMAL_COLOR", " 7", "a blank belongs to the value"},
      {"K\t1\t2 3\r\n", "K", "12 3", "tabs dropped anywhere, blanks kept"},
      {"K\t1\r\nK\t2\r\n", "K", "1", "the upper line wins"},
      {"\r\n\r\n\r\nK\t3\r\n", "K", "3", "empty lines before"},
      // The comparison fails on the LF itself: that line's end is still found
      // there and the next line is tested.
      {"  \nK\t3\r\n", "K", "3", "a blank line ended by its LF"},
      {"\nK\t3\r\n", "K", "3", "an LF at the very start"},
      {"K\t4\nL\t5;x\r\n", "K", "4\nL5", "an LF-only line runs on into the next"},
      {"X\t1\nK\t4\r\n", "K", "4", "lines that end in LF alone are lines too"},
      {"K\t7", "K", "7", "the value ends with the text"},
      {"K\r\n", "K", "", "a key without a value"},
      {"K;x\r\n", "K", "", "a remark right after the key"},
      {"A\t1\r\n", "K", nullptr, "no such key"},
      {"", "K", nullptr, "an empty text"},
  };
  for (const auto& c : cases) {
    const std::uint16_t segment = load(c.text);
    std::array<char, 16> value{};
    value.fill('#');
    const std::optional<std::uint32_t> end = find_key_value(con, segment, 0, c.key, value);
    if (c.value == nullptr) {
      EXPECT_EQ(end, std::nullopt) << c.why;
      EXPECT_EQ(value[0], '#') << c.why << ": the buffer is left alone";
    } else {
      EXPECT_NE(end, std::nullopt) << c.why;
      EXPECT_STREQ(value.data(), c.value) << c.why;
    }
    (void)dos_free_segment(con, segment);
  }
}

TEST_F(KeyValueLookup, TheTextEndsAtItsZero) {
  // Bytes after the zero are whatever the block held before: never text.
  const std::uint16_t segment = load("A\t1\r\n\0K\t2\r\n"sv);
  std::array<char, 4> value{};
  EXPECT_EQ(find_key_value(con, segment, 0, "K", value), std::nullopt);
  // A value that ends with the text ends at the zero, not at the keys after it.
  const std::uint16_t last = load("K\t7"sv);
  EXPECT_EQ(find_key_value(con, last, 0, "K", value), 3u);
  EXPECT_EQ(std::string(value.data(), 2), std::string("7\0", 2));
}

TEST_F(KeyValueLookup, ValueIsCutToTheBuffer) {
  const std::uint16_t segment = load("K\t12345\r\nL\tx\r\n");
  std::array<char, 4> value{};
  value.fill('#');
  const std::optional<std::uint32_t> end = find_key_value(con, segment, 0, "K", value);
  EXPECT_EQ(std::string(value.data(), 4), std::string("123\0", 4));
  EXPECT_EQ(end, 7u) << "the whole value is passed over, up to its CR";
  std::array<char, 1> none{'#'};
  EXPECT_NE(find_key_value(con, segment, 0, "K", none), std::nullopt);
  EXPECT_EQ(none[0], '\0') << "room only for the zero";
}

TEST_F(KeyValueLookup, OffsetsLetASearchGoOn) {
  const std::uint16_t segment = load("K\t1\r\n;K\t0\r\n  K\t2\r\nK\t3");
  std::vector<std::string> found;
  std::array<char, 8> value{};
  for (std::optional<std::uint32_t> at = 0; (at = find_key_value(con, segment, *at, "K", value));)
    found.emplace_back(value.data());
  EXPECT_EQ(found, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(KeyValueLookup, NeverReadsPastTheBlock) {
  // Sixteen bytes and no zero: the key runs off the end, then the value does.
  std::array<char, 16> value{};
  const std::uint16_t cut_key = load("xxxxxxxxxxx\r\nKEY", false);
  EXPECT_EQ(find_key_value(con, cut_key, 0, "KEYS", value), std::nullopt);
  EXPECT_EQ(find_key_value(con, cut_key, 0, "KEY", value), 16u);
  EXPECT_STREQ(value.data(), "");
  const std::uint16_t cut_value = load("KEY\t0123456789AB", false);
  EXPECT_EQ(find_key_value(con, cut_value, 0, "KEY", value), 16u);
  EXPECT_STREQ(value.data(), "0123456789AB");
  const std::uint16_t no_lf = load("                ", false);
  EXPECT_EQ(find_key_value(con, no_lf, 0, "KEY", value), std::nullopt);
  EXPECT_EQ(find_key_value(con, no_lf, 40, "KEY", value), std::nullopt)
      << "a start beyond the block";
  EXPECT_EQ(find_key_value(con, 0x0123, 0, "KEY", value), std::nullopt) << "no such block";
}

}  // namespace
}  // namespace kumo::console
