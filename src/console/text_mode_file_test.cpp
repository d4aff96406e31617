#include "console/text_mode_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/sim/sim_machine.h"

namespace kumo::console {
namespace {

using namespace std::literals;

struct TextModeFile : ::testing::Test {
  sim::SimMachine sim;
  Console con{sim.machine()};

  // Every piece read_text_line gives until the end of the file.
  std::vector<std::string> read_all(std::string_view content, std::size_t max_bytes) {
    sim.files().put("IN.TXT", content);
    TextReader reader;
    EXPECT_TRUE(open_text(con, reader, "A:\\IN.TXT"));
    std::vector<std::string> pieces;
    for (int guard = 0; guard < 10000; ++guard) {
      std::string piece = read_text_line(con, reader, max_bytes);
      if (piece.empty()) break;
      pieces.push_back(std::move(piece));
    }
    EXPECT_EQ(read_text_line(con, reader, max_bytes), "") << "the end stays the end";
    close_text(con, reader);
    return pieces;
  }

  std::uint16_t create(std::string_view path) {
    const auto made = sim.machine().files.create(path, 0);
    EXPECT_TRUE(made.ok());
    return made.value;
  }
};

using Lines = std::vector<std::string>;

TEST_F(TextModeFile, ReadsLinesWithoutCarriageReturns) {
  struct Case {
    std::string_view content;
    std::size_t max_bytes;
    Lines lines;
    const char* why;
  };
  const std::vector<Case> cases{
      {"a\r\nb\r\n"sv, 80, {"a\n", "b\n"}, "CR LF lines"},
      {"a\nb"sv, 80, {"a\n", "b"}, "LF-only lines, the last without its end"},
      {"a\r\r\nb\rc\n"sv, 80, {"a\n", "bc\n"}, "every CR is dropped, not only before LF"},
      {"\r\n\r\nx\r\n"sv, 80, {"\n", "\n", "x\n"}, "empty lines"},
      {"ab\x1A"
       "cd\r\n"sv,
       80,
       {"ab"},
       "Ctrl-Z ends the file"},
      {"\x1A"
       "abc"sv,
       80,
       {},
       "Ctrl-Z first: an empty file"},
      {"a\r\n\x1A\r\n"sv, 80, {"a\n"}, "Ctrl-Z at a line start"},
      {""sv, 80, {}, "an empty file"},
      {"abcdefgh\r\nij\r\n"sv, 3, {"abc", "def", "gh\n", "ij\n"}, "a long line in pieces"},
      {"abc\r\n"sv, 3, {"abc", "\n"}, "the LF beyond the limit comes alone"},
      {"a\0b\n"sv, 80, {"a\0b\n"s}, "a zero byte is an ordinary byte"},
      // テスト
      {"\x83\x65\x83\x58\x83\x67\r\n"sv, 80, {"\x83\x65\x83\x58\x83\x67\n"}, "Shift_JIS"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_all(c.content, c.max_bytes), c.lines) << c.why;
}

TEST_F(TextModeFile, ChunkBoundariesDoNotShowInTheLines) {
  const std::string x511(511, 'x');
  const std::string y700(700, 'y');
  struct Case {
    std::string content;
    Lines lines;
    const char* why;
  };
  const std::vector<Case> cases{
      {x511 + "\r\nz\r\n", {x511 + "\n", "z\n"}, "CR and LF in different reads"},
      {y700 + "\r\nz", {y700 + "\n", "z"}, "a line longer than one read"},
      {y700 + y700 + "\x1A" + "tail", {y700 + y700}, "Ctrl-Z in a later read"},
      {x511 + "\r\x1A" + "tail", {x511}, "Ctrl-Z right after a read's last byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_all(c.content, 4096), c.lines) << c.why;
}

TEST_F(TextModeFile, OpenFailsAndReadsNothingWithoutAFile) {
  TextReader reader;
  EXPECT_FALSE(open_text(con, reader, "A:\\MISSING.TXT"));
  EXPECT_EQ(reader.handle, std::nullopt);
  EXPECT_EQ(read_text_line(con, reader, 80), "");
  close_text(con, reader);
}

TEST_F(TextModeFile, AnUnreadableFileReadsAsEmpty) {
  sim.files().put("BAD.TXT", "line\r\n");
  sim.files().faults.unreadable = {"A:\\BAD.TXT"};
  TextReader reader;
  ASSERT_TRUE(open_text(con, reader, "A:\\BAD.TXT"));
  EXPECT_EQ(read_text_line(con, reader, 80), "");
  close_text(con, reader);
  EXPECT_EQ(reader.handle, std::nullopt);
}

TEST_F(TextModeFile, WriteTurnsEachLineFeedIntoCrLf) {
  struct Case {
    std::string text;
    std::string_view file;
  };
  std::string many;
  std::string many_crlf;
  for (int i = 0; i < 3000; ++i) {
    many += "rem\n";
    many_crlf += "rem\r\n";
  }
  const std::vector<Case> cases{
      {"a\nb\n\nc", "a\r\nb\r\n\r\nc"sv},
      {"\n", "\r\n"sv},
      {"no end", "no end"sv},
      {"cr\r\n", "cr\r\r\n"sv},  // a CR already there is written as it is
      {many, many_crlf},         // more than one write's worth
  };
  for (const auto& c : cases) {
    const std::uint16_t handle = create("A:\\OUT.TXT");
    EXPECT_TRUE(write_text(con, handle, c.text));
    (void)sim.machine().files.close(handle);
    EXPECT_EQ(sim.files().get("OUT.TXT"), std::string(c.file));
  }
}

TEST_F(TextModeFile, WritingNothingLeavesTheFileAsItIs) {
  const std::uint16_t handle = create("A:\\OUT.TXT");
  EXPECT_TRUE(write_text(con, handle, "keep\n"));
  EXPECT_TRUE(write_text(con, handle, ""));
  (void)sim.machine().files.close(handle);
  EXPECT_EQ(sim.files().get("OUT.TXT"), "keep\r\n");
}

TEST_F(TextModeFile, WriteReportsAFullDiskAndABadHandle) {
  sim.files().faults.disk_full_after = 4;
  const std::uint16_t handle = create("A:\\OUT.TXT");
  // "abc\n" becomes five bytes: the CR LF no longer fits.
  EXPECT_FALSE(write_text(con, handle, "abc\n"));
  (void)sim.machine().files.close(handle);
  EXPECT_FALSE(write_text(con, handle, "x")) << "a closed handle";
}

TEST_F(TextModeFile, WrittenTextReadsBackAsItsLines) {
  const std::uint16_t handle = create("A:\\ROUND.TXT");
  ASSERT_TRUE(write_text(con, handle, "@echo off\nrem \x83\x65\x83\x58\x83\x67\n"));  // テスト
  (void)sim.machine().files.close(handle);
  TextReader reader;
  ASSERT_TRUE(open_text(con, reader, "A:\\ROUND.TXT"));
  EXPECT_EQ(read_text_line(con, reader, 80), "@echo off\n");
  EXPECT_EQ(read_text_line(con, reader, 80), "rem \x83\x65\x83\x58\x83\x67\n");
  EXPECT_EQ(read_text_line(con, reader, 80), "");
  close_text(con, reader);
}

}  // namespace
}  // namespace kumo::console
