#include "console/environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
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
  ASSERT_TRUE(get_environment(con, "KUMO", out));
  EXPECT_EQ(out, long_value);
  // A shorter value afterwards leaves nothing of the longer one behind.
  ASSERT_TRUE(get_environment(con, "B", out));
  EXPECT_EQ(out, "2");
  EXPECT_EQ(con.environment_value, "2");
}

TEST_F(Environment, GetLeavesTheCallersBufferAloneWhenNotFound) {
  sim.set_environment({"COMSPEC=A:\\COMMAND.COM"});
  std::string out = "unchanged";
  EXPECT_FALSE(get_environment(con, "EDITOR", out));
  EXPECT_EQ(out, "unchanged");
  EXPECT_TRUE(get_environment(con, "COMSPEC", out));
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

}  // namespace
}  // namespace kumo::console
