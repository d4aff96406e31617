#include "config/colour_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/sim/sim_machine.h"

namespace kumo::config {
namespace {

using namespace std::literals;

// "NORMAL_COLOR=7,0 INFO_COLOR=4,0 ..." for readable differences.
std::string show(const core::ColourSettings& settings) {
  std::string out;
  for (std::size_t key = 0; key < core::kColourKeys; ++key) {
    if (key != 0) out += ' ';
    out += core::kColourKeyNames[key];
    out += '=' + std::to_string(settings[key].colour) + ',' + std::to_string(settings[key].flags);
  }
  return out;
}

core::ColourSettings defaults_with(
    std::initializer_list<std::pair<core::ColourKey, core::ColourSetting>> changes) {
  core::ColourSettings settings = core::kDefaultColours;
  for (const auto& [key, setting] : changes) settings[key] = setting;
  return settings;
}

TEST(ColourFileValue, FirstByteIsTheColourSecondPlusIsReverse) {
  struct Case {
    std::string_view value;
    core::ColourSetting setting;
  };
  const std::vector<Case> cases{
      {"7", {7, 0}},  {"4+", {4, 4}}, {"4-", {4, 0}},  {"44", {4, 0}},  {"+4", {0, 0}},
      {" 7", {0, 0}}, {"", {0, 0}},   {"9", {9, 0}},   {"0+", {0, 4}},  {"X5", {0, 0}},
      {"A+", {0, 4}}, {"+", {0, 0}},  {"3+x", {3, 4}}, {"\t5", {0, 0}},
  };
  for (const auto& c : cases) {
    core::ColourSetting setting{6, 4};  // every field is set, whatever it held
    parse_colour_value(c.value, setting);
    EXPECT_EQ(setting, c.setting) << '"' << c.value << '"';
  }
}

struct ColourFile : ::testing::Test {
  sim::SimMachine sim;
  console::Console con{sim.machine()};

  core::ColourSettings load() {
    core::ColourSettings settings = core::kDefaultColours;
    const std::size_t blocks = sim.memory.live_blocks();
    load_colour_settings(con, settings);
    EXPECT_EQ(sim.memory.live_blocks(), blocks) << "the block is given back";
    return settings;
  }
};

TEST_F(ColourFile, SettingsFromTheFileBesideTheProgram) {
  struct Case {
    std::optional<std::string> file;  // A:\KUMO\QX.DEF; nullopt: none
    core::ColourSettings settings;
    const char* why;
  };
  const std::vector<Case> cases{
      {std::nullopt, core::kDefaultColours, "no file: all defaults"},
      {""s, core::kDefaultColours, "an empty file"},
      {"TITLE_COLOR\t2\r\n"s, defaults_with({{core::kTitleColor, {2, 0}}}), "one key only"},
      {"TITLE_COLOR\t1+\r\nTITLE_COLOR\t2\r\n"s, defaults_with({{core::kTitleColor, {1, 4}}}),
       "the upper line wins"},
      {"NORMAL_COLOR 7\r\n"s, defaults_with({{core::kNormalColor, {0, 0}}}),
       "a blank before the value"},
      {"LINE_COLOR\t9\r\n"s, defaults_with({{core::kLineColor, {9, 0}}}), "9 is kept as read"},
      {"title_color\t2\r\n"s, core::kDefaultColours, "a lower-case key"},
      {"  \tTITLE_COLOR\t2\r\n"s, defaults_with({{core::kTitleColor, {2, 0}}}), "an indented key"},
      {";TITLE_COLOR\t2\r\n"s, core::kDefaultColours, "the key in a remark line"},
      {"TITLE_COLORX\t5\r\n"s, defaults_with({{core::kTitleColor, {0, 0}}}), "a prefix match: X5"},
      {"INFO_DATA_COLOR\t1\r\nINFO_COLOR\t2+\r\n"s,
       defaults_with({{core::kInfoColor, {2, 4}}, {core::kInfoDataColor, {1, 0}}}),
       "a longer key first does not answer the shorter"},
      {"TITLE_COLOR\t3+ is what the title bar shows\r\n"s,
       defaults_with({{core::kTitleColor, {3, 4}}}), "a value longer than its buffer is cut"},
      // Lines ending in LF alone: a value runs on into the next line, but
      // only its first two bytes count, and each line is still a line.
      {"TITLE_COLOR\t2+\nLINE_COLOR\t5\n"s,
       defaults_with({{core::kTitleColor, {2, 4}}, {core::kLineColor, {5, 0}}}), "LF-only lines"},
      {"TITLE_COLOR\t2\nLINE_COLOR\t5\n"s,
       defaults_with({{core::kTitleColor, {2, 0}}, {core::kLineColor, {5, 0}}}),
       "LF right after the digit"},
      {"NORMAL_COLOR\t7\r\n"
       "INFO_COLOR\t\t5\t; information line\r\n"
       "EDITOR_COLOR\t3\r\n"  // a sibling tool's key
       "INFO_DATA_COLOR\t2\r\n"
       "LINE_COLOR\t1\r\n"
       "TITLE_COLOR\t4+\t;comment\r\n"
       "FUNC_COMMAND\t7+\r\n"
       "UNDER_TITLE\t0+\r\n"
       "\x1A"s,
       core::ColourSettings{{{7, 0}, {5, 0}, {2, 0}, {1, 0}, {4, 4}, {7, 4}, {0, 4}}},
       "every key, remarks and another tool's key"},
  };
  for (const auto& c : cases) {
    (void)sim.files().remove("A:\\KUMO\\QX.DEF");
    if (c.file) sim.files().put("KUMO/QX.DEF", *c.file);
    EXPECT_EQ(show(load()), show(c.settings)) << c.why;
  }
}

TEST_F(ColourFile, QxdefNamesTheFileInsteadOfTheOneBesideTheProgram) {
  sim.files().put("KUMO/QX.DEF", "TITLE_COLOR\t2\r\n");
  sim.files().put("CONF/MY.DEF", "TITLE_COLOR\t1+\r\n");
  struct Case {
    std::vector<std::string> environment;
    core::ColourSettings settings;
    const char* why;
  };
  const std::vector<Case> cases{
      {{"QXDEF=A:\\CONF\\MY.DEF"}, defaults_with({{core::kTitleColor, {1, 4}}}), "QXDEF"},
      {{"QXDEF = A:\\CONF\\MY.DEF"},
       defaults_with({{core::kTitleColor, {1, 4}}}),
       "blanks around ="},
      {{"QXDEF=A:\\CONF\\NONE.DEF"},
       core::kDefaultColours,
       "a missing QXDEF file: no other is tried"},
      {{"QXDEF="},
       defaults_with({{core::kTitleColor, {2, 0}}}),
       "QXDEF empty is unset: beside the program"},
      {{"QXDEFAULT=A:\\CONF\\MY.DEF"},
       defaults_with({{core::kTitleColor, {2, 0}}}),
       "a longer name is not QXDEF"},
      {{}, defaults_with({{core::kTitleColor, {2, 0}}}), "beside the program"},
  };
  for (const auto& c : cases) {
    sim.set_environment(c.environment, "A:\\KUMO\\KUMO.EXE");
    EXPECT_EQ(show(load()), show(c.settings)) << c.why;
  }
}

TEST_F(ColourFile, TheProgramsDirectoryIsUpToItsLastBackslash) {
  sim.files().put("KUMO/QX.DEF", "TITLE_COLOR\t2\r\n");
  sim.files().put("BIN/DOS/QX.DEF", "TITLE_COLOR\t3\r\n");
  sim.set_environment({}, "A:\\BIN\\DOS\\SELECT.EXE");
  EXPECT_EQ(show(load()), show(defaults_with({{core::kTitleColor, {3, 0}}})));
}

TEST_F(ColourFile, NoProgramPathFindsNoFileBesideIt) {
  sim.files().put("KUMO/QX.DEF", "TITLE_COLOR\t2\r\n");
  sim.set_environment_bytes({'A', '=', '1', 0, 0});
  EXPECT_EQ(show(load()), show(core::kDefaultColours));
}

TEST_F(ColourFile, APathLongerThan63BytesIsRefused) {
  // Six directories of eight letters: "A:\" and 54 bytes.
  const std::string deep_host = "DIR00001/DIR00002/DIR00003/DIR00004/DIR00005/DIR00006/";
  const std::string deep_dos = "A:\\DIR00001\\DIR00002\\DIR00003\\DIR00004\\DIR00005\\DIR00006\\";
  sim.files().put(deep_host + "QX.DEF", "TITLE_COLOR\t1\r\n");
  sim.files().put(deep_host + "QX1.DEF", "TITLE_COLOR\t1\r\n");
  // Four directories of twelve bytes and one more: the program's directory.
  const std::string long_host = "ABCDEFGH.IJK/ABCDEFGH.IJK/ABCDEFGH.IJK/ABCDEFGH.IJK/";
  const std::string long_dos = "A:\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\";
  sim.files().put(long_host + "A/QX.DEF", "TITLE_COLOR\t1\r\n");
  sim.files().put(long_host + "AB/QX.DEF", "TITLE_COLOR\t1\r\n");
  struct Case {
    std::vector<std::string> environment;
    std::string program;
    std::size_t length;  // of the definition file's path
    bool read;
  };
  const std::vector<Case> cases{
      {{"QXDEF=" + deep_dos + "QX.DEF"}, "A:\\KUMO\\KUMO.EXE", 63, true},
      {{"QXDEF=" + deep_dos + "QX1.DEF"}, "A:\\KUMO\\KUMO.EXE", 64, false},
      {{}, long_dos + "A\\KUMO.EXE", 63, true},
      {{}, long_dos + "AB\\KUMO.EXE", 64, false},
  };
  for (const auto& c : cases) {
    sim.set_environment(c.environment, c.program);
    const core::ColourSettings expected =
        c.read ? defaults_with({{core::kTitleColor, {1, 0}}}) : core::kDefaultColours;
    EXPECT_EQ(show(load()), show(expected)) << "a path of " << c.length << " bytes";
  }
}

TEST_F(ColourFile, OnlyTheFirst30360BytesCount) {
  // A remark line of `filler` bytes, then the key: which of its bytes still
  // fall inside the loaded text decides what is read.
  struct Case {
    std::size_t filler;
    core::ColourSettings settings;
    const char* why;
  };
  const std::vector<Case> cases{
      {30346, defaults_with({{core::kTitleColor, {5, 4}}}), "the '+' is the last byte loaded"},
      {30347, defaults_with({{core::kTitleColor, {5, 0}}}), "the '+' is cut"},
      {30348, defaults_with({{core::kTitleColor, {0, 0}}}), "the digit is cut: an empty value"},
      {30349, defaults_with({{core::kTitleColor, {0, 0}}}), "the tab is cut"},
      {30350, core::kDefaultColours, "the key's last byte is cut"},
      {30400, core::kDefaultColours, "the whole line is beyond"},
  };
  for (const auto& c : cases) {
    const std::string remark = ";" + std::string(c.filler - 3, '-') + "\r\n";
    sim.files().put("KUMO/QX.DEF", remark + "TITLE_COLOR\t5+\r\n");
    EXPECT_EQ(show(load()), show(c.settings)) << c.why;
  }
}

TEST_F(ColourFile, NoMemoryOrNoReadingLeavesTheDefaults) {
  sim.files().put("KUMO/QX.DEF", "TITLE_COLOR\t2\r\n");
  const std::uint16_t used = sim.memory.in_use();
  // The block takes 30360 / 16 + 1 = 1898 paragraphs.
  sim.memory.set_limit(static_cast<std::uint16_t>(used + 1897));
  EXPECT_EQ(show(load()), show(core::kDefaultColours)) << "one paragraph short";
  sim.memory.set_limit(static_cast<std::uint16_t>(used + 1898));
  EXPECT_EQ(show(load()), show(defaults_with({{core::kTitleColor, {2, 0}}}))) << "just enough";

  sim.files().faults.unreadable = {"A:\\KUMO\\QX.DEF"};
  EXPECT_EQ(show(load()), show(core::kDefaultColours)) << "an unreadable file";
}

TEST_F(ColourFile, SettingsNotInTheFileKeepWhatTheyHeld) {
  sim.files().put("KUMO/QX.DEF", "TITLE_COLOR\t2\r\n");
  core::ColourSettings settings = core::kDefaultColours;
  settings[core::kLineColor] = {1, 4};
  load_colour_settings(con, settings);
  EXPECT_EQ(show(settings),
            show(defaults_with({{core::kLineColor, {1, 4}}, {core::kTitleColor, {2, 0}}})));
}

}  // namespace
}  // namespace kumo::config
