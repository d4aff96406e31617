#include "console/environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/dos_memory_blocks.h"
#include "platform/sim/sim_machine.h"

namespace kumo::console {
namespace {

using namespace std::string_view_literals;

std::vector<std::uint8_t> bytes_of(std::string_view s) {
  return {s.begin(), s.end()};
}

struct Environment : ::testing::Test {
  sim::SimMachine sim;
  Console con{sim.machine()};
};

TEST_F(Environment, LookUpFindsOnlyTheVariableItself) {
  struct Case {
    std::vector<std::string> strings;
    std::string_view name;
    const char* value;  // nullptr: not found
    const char* why;
  };
  const std::vector<Case> cases{
      {{"TMPDIR=x", "TMP=y"}, "TMP", "y", "a longer name that begins with the name is passed over"},
      {{"NAME = value"}, "NAME", "value", "blanks on both sides of '='"},
      {{"TMP\t=\t y"}, "TMP", "y", "tabs and blanks around '='"},
      {{"TMP===y"}, "TMP", "y", "every '=' after the name is skipped"},
      {{"TMP=a=b c"}, "TMP", "a=b c", "inside the value '=' and blanks stay"},
      {{"TMP=y "}, "TMP", "y ", "trailing blanks belong to the value"},
      // DOS has no empty variables: SET X= removes X.
      {{"TMP="}, "TMP", nullptr, "an empty value is no variable"},
      {{"TMP=  \t"}, "TMP", nullptr, "blanks alone are no value"},
      {{"TMP=", "TMP=later"}, "TMP", "later", "an empty string does not stop the search"},
      {{"XTMP=a"}, "TMP", nullptr, "the name only inside another string"},
      {{"PATH=A:\\;TMP=x"}, "TMP", nullptr, "the name inside a value"},
      {{"TMP=y"}, "tmp", nullptr, "case is significant"},
      {{"TMP y"}, "TMP", nullptr, "no '=' after the blanks"},
      {{"TMP"}, "TMP", nullptr, "no '=' at all"},
      {{"TM=y"}, "TMP", nullptr, "a string shorter than the name"},
      {{"A=1", "TMP=first", "TMP=second"}, "TMP", "first", "the first match wins"},
      {{"TMPX", "TMP=z"}, "TMP", "z", "a string without '=' does not stop the search"},
      {{"TMP=y"}, "", nullptr, "an empty name names nothing"},
      {{}, "TMP", nullptr, "no strings at all"},
      // 0Dh and FFh are ordinary bytes of a value.
      {{"TMP=a\rb\xFF"
        "c"},
       "TMP",
       "a\rb\xFF"
       "c",
       "CR and FFh inside the value"},
  };
  for (const auto& c : cases) {
    sim.set_environment(c.strings);
    const std::string* found = find_environment(con, c.name);
    if (c.value == nullptr) {
      EXPECT_EQ(found, nullptr) << c.why;
    } else {
      ASSERT_NE(found, nullptr) << c.why;
      EXPECT_EQ(found, &con.environment_value) << c.why;
      EXPECT_EQ(*found, c.value) << c.why;
    }
  }
}

TEST_F(Environment, ValueLongerThanAnyDosBufferIsCopiedWhole) {
  const std::string long_value(1000, 'v');
  sim.set_environment({"A=1", "KUMO=" + long_value, "B=2"});
  std::string out;
  ASSERT_EQ(get_environment(con, "KUMO", out), 1);
  EXPECT_EQ(out, long_value);
  // A shorter value afterwards leaves nothing of the longer one behind.
  ASSERT_EQ(get_environment(con, "B", out), 1);
  EXPECT_EQ(out, "2");
  EXPECT_EQ(con.environment_value, "2");
}

TEST_F(Environment, GetLeavesTheCallersBufferAloneWhenNotFound) {
  sim.set_environment({"COMSPEC=A:\\COMMAND.COM"});
  std::string out = "unchanged";
  EXPECT_EQ(get_environment(con, "EDITOR", out), 0);
  EXPECT_EQ(out, "unchanged");
  EXPECT_EQ(get_environment(con, "COMSPEC", out), 1);
  EXPECT_EQ(out, "A:\\COMMAND.COM");
}

TEST_F(Environment, TheProgramPathIsNeverTakenForAVariable) {
  // The look-up stops at the empty string; what follows is the count and path.
  sim.set_environment({"A=1"}, "TMP=Z");
  EXPECT_EQ(find_environment(con, "TMP"), nullptr);
  EXPECT_EQ(program_path(con), "TMP=Z");
}

TEST_F(Environment, ProgramPathFollowsTheStringsAndTheCount) {
  sim.set_environment({"TMP=y", "KUMO=A:\\BAT"}, "A:\\KUMO\\KUMO.EXE");
  EXPECT_EQ(program_path(con), "A:\\KUMO\\KUMO.EXE");
  sim.set_environment({}, "B:\\K.EXE");
  EXPECT_EQ(program_path(con), "B:\\K.EXE");
  const std::string deep = "A:\\" + std::string(200, 'D') + "\\KUMO.EXE";
  sim.set_environment({"X=1"}, deep);
  EXPECT_EQ(program_path(con), deep) << "a path longer than 63 bytes is not cut";
}

TEST_F(Environment, MalformedBlocksAreReadNoFurtherThanTheirEnd) {
  struct Case {
    std::string_view block;
    const char* path;
    const char* tmp;  // the value of TMP, nullptr: not found
    const char* why;
  };
  const std::vector<Case> cases{
      {""sv, "", nullptr, "an empty block"},
      {"TMP=y"sv, "", "y", "one string, unterminated"},
      {"TMP=y\0"sv, "", "y", "no empty string after the strings"},
      {"TMP=y\0\0"sv, "", "y", "the strings end with the block"},
      {"TMP=y\0\0\x01"sv, "", "y", "half a count"},
      {"TMP=y\0\0\x01\0"sv, "", "y", "a count but no path"},
      {"TMP=y\0\0\x01\0A:\\K"sv, "A:\\K", "y", "a path without its zero"},
      {"\0\0\x01\0A:\\P.EXE\0"sv, "A:\\P.EXE", nullptr, "no strings, then the path"},
      {"A=1\0\0\0\0A:\\P\0"sv, "A:\\P", nullptr, "the count's value is not looked at"},
  };
  for (const auto& c : cases) {
    sim.set_environment_bytes(bytes_of(c.block));
    EXPECT_EQ(program_path(con), c.path) << c.why;
    const std::string* tmp = find_environment(con, "TMP");
    if (c.tmp == nullptr) {
      EXPECT_EQ(tmp, nullptr) << c.why;
    } else {
      ASSERT_NE(tmp, nullptr) << c.why;
      EXPECT_EQ(*tmp, c.tmp) << c.why;
    }
  }
}

TEST_F(Environment, EnvironmentSegmentIsTheMachinesBlock) {
  sim.set_environment({"A=1"}, "P");
  const auto block = environment_segment(con);
  EXPECT_EQ(std::string(block.begin(), block.end()), "A=1\0\0\x01\0P\0"sv);
}

TEST_F(Environment, DosOpenGivesAHandleOrZero) {
  sim.files().put("DATA.TXT", "abc");
  sim.files().faults.unopenable = {"A:\\LOCKED.TXT"};
  sim.files().put("LOCKED.TXT", "x");

  const std::uint16_t handle = dos_open(con, "A:\\DATA.TXT", 0);
  ASSERT_NE(handle, 0u);
  std::uint8_t buffer[8] = {};
  const auto got = sim.machine().files.read(handle, buffer);
  EXPECT_EQ(got.value, 3u);
  dos_close(con, handle);

  EXPECT_EQ(dos_open(con, "A:\\MISSING.TXT", 0), 0u);
  EXPECT_EQ(dos_open(con, "A:\\NODIR\\DATA.TXT", 0), 0u);
  EXPECT_EQ(dos_open(con, "A:\\LOCKED.TXT", 0), 0u);
}

// load_text_file into a block whose bytes are first set to AAh, so that the
// terminating zero and every byte written show.
struct EnvironmentTextFile : Environment {
  std::uint16_t block(std::uint32_t size_bytes) {
    const std::uint16_t segment = dos_alloc(con, size_bytes);
    for (auto& b : sim.memory.bytes(segment)) b = 0xAA;
    return segment;
  }
  std::span<std::uint8_t> bytes(std::uint16_t segment) { return sim.memory.bytes(segment); }
};

TEST_F(EnvironmentTextFile, LoadsTheFileAndAZeroAfterIt) {
  const std::string text(100, 't');
  sim.files().put("QX.DEF", text);
  const std::uint16_t segment = block(30360);
  ASSERT_NE(segment, 0u);
  EXPECT_EQ(load_text_file(con, "A:\\QX.DEF", 30360, segment), 100u);
  const auto b = bytes(segment);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 100), text);
  EXPECT_EQ(b[100], 0);
  EXPECT_EQ(b[101], 0xAA);
}

TEST_F(EnvironmentTextFile, ALongerFileIsCutAtTheMaximum) {
  std::string text;
  for (int i = 0; i < 40000; ++i) text.push_back(static_cast<char>('a' + i % 26));
  sim.files().put("BIG.TXT", text);
  const std::uint16_t segment = block(30360);
  EXPECT_EQ(load_text_file(con, "A:\\BIG.TXT", 30360, segment), 30360u);
  const auto b = bytes(segment);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 30360), text.substr(0, 30360));
  EXPECT_EQ(b[30360], 0);
  EXPECT_EQ(b[30361], 0xAA);
}

TEST_F(EnvironmentTextFile, NeverWritesPastASmallerBlock) {
  sim.files().put("BIG.TXT", std::string(100, 'x'));
  const std::uint16_t segment = block(20);  // 2 paragraphs: 32 bytes
  ASSERT_EQ(bytes(segment).size(), 32u);
  EXPECT_EQ(load_text_file(con, "A:\\BIG.TXT", 30360, segment), 31u);
  EXPECT_EQ(bytes(segment)[31], 0);
}

TEST_F(EnvironmentTextFile, NothingLoadedGivesZero) {
  sim.files().put("EMPTY.TXT", "");
  sim.files().put("BAD.TXT", "bytes");
  sim.files().faults.unreadable = {"A:\\BAD.TXT"};
  const std::uint16_t segment = block(64);
  EXPECT_EQ(load_text_file(con, "A:\\MISSING.TXT", 64, segment), 0u);
  EXPECT_EQ(load_text_file(con, "A:\\BAD.TXT", 64, segment), 0u);
  EXPECT_EQ(load_text_file(con, "A:\\EMPTY.TXT", 64, segment), 0u);
  sim.files().put("OK.TXT", "ok");
  EXPECT_EQ(load_text_file(con, "A:\\OK.TXT", 64, 0x0123), 0u) << "no such block";
}

// find_key_value over a text loaded into a block of whole paragraphs. The
// bytes after the text's zero are keys, which must never be taken for text;
// a text without its zero fills the block exactly, so that a read past the
// block's end is one past the allocation.
struct EnvironmentKeyValue : Environment {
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

TEST_F(EnvironmentKeyValue, FindsTheKeyAtALineStart) {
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
    const std::uint32_t end = find_key_value(con, segment, 0, c.key, value);
    if (c.value == nullptr) {
      EXPECT_EQ(end, 0u) << c.why;
      EXPECT_EQ(value[0], '#') << c.why << ": the buffer is left alone";
    } else {
      EXPECT_NE(end, 0u) << c.why;
      EXPECT_STREQ(value.data(), c.value) << c.why;
    }
    (void)dos_free_segment(con, segment);
  }
}

TEST_F(EnvironmentKeyValue, TheTextEndsAtItsZero) {
  // Bytes after the zero are whatever the block held before: never text.
  const std::uint16_t segment = load("A\t1\r\n\0K\t2\r\n"sv);
  std::array<char, 4> value{};
  EXPECT_EQ(find_key_value(con, segment, 0, "K", value), 0u);
  // A value that ends with the text ends at the zero, not at the keys after it.
  const std::uint16_t last = load("K\t7"sv);
  EXPECT_EQ(find_key_value(con, last, 0, "K", value), 3u);
  EXPECT_EQ(std::string(value.data(), 2), std::string("7\0", 2));
}

TEST_F(EnvironmentKeyValue, ValueIsCutToTheBuffer) {
  const std::uint16_t segment = load("K\t12345\r\nL\tx\r\n");
  std::array<char, 4> value{};
  value.fill('#');
  const std::uint32_t end = find_key_value(con, segment, 0, "K", value);
  EXPECT_EQ(std::string(value.data(), 4), std::string("123\0", 4));
  EXPECT_EQ(end, 7u) << "the whole value is passed over, up to its CR";
  std::array<char, 1> none{'#'};
  EXPECT_NE(find_key_value(con, segment, 0, "K", none), 0u);
  EXPECT_EQ(none[0], '\0') << "room only for the zero";
}

TEST_F(EnvironmentKeyValue, OffsetsLetASearchGoOn) {
  const std::uint16_t segment = load("K\t1\r\n;K\t0\r\n  K\t2\r\nK\t3");
  std::vector<std::string> found;
  std::array<char, 8> value{};
  for (std::uint32_t at = 0; (at = find_key_value(con, segment, at, "K", value)) != 0;)
    found.emplace_back(value.data());
  EXPECT_EQ(found, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(EnvironmentKeyValue, NeverReadsPastTheBlock) {
  // Sixteen bytes and no zero: the key runs off the end, then the value does.
  std::array<char, 16> value{};
  const std::uint16_t cut_key = load("xxxxxxxxxxx\r\nKEY", false);
  EXPECT_EQ(find_key_value(con, cut_key, 0, "KEYS", value), 0u);
  EXPECT_EQ(find_key_value(con, cut_key, 0, "KEY", value), 16u);
  EXPECT_STREQ(value.data(), "");
  const std::uint16_t cut_value = load("KEY\t0123456789AB", false);
  EXPECT_EQ(find_key_value(con, cut_value, 0, "KEY", value), 16u);
  EXPECT_STREQ(value.data(), "0123456789AB");
  const std::uint16_t no_lf = load("                ", false);
  EXPECT_EQ(find_key_value(con, no_lf, 0, "KEY", value), 0u);
  EXPECT_EQ(find_key_value(con, no_lf, 40, "KEY", value), 0u) << "a start beyond the block";
  EXPECT_EQ(find_key_value(con, 0x0123, 0, "KEY", value), 0u) << "no such block";
}

}  // namespace
}  // namespace kumo::console
