#include "console/file_services.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/dos_memory_blocks.h"
#include "platform/sim/sim_machine.h"

namespace kumo::console {
namespace {

struct FileServices : ::testing::Test {
  sim::SimMachine sim;
  Console con{sim.machine()};
};

TEST_F(FileServices, DosOpenGivesAHandleOrNone) {
  sim.files().put("DATA.TXT", "abc");
  sim.files().faults.unopenable = {"A:\\LOCKED.TXT"};
  sim.files().put("LOCKED.TXT", "x");

  const std::optional<std::uint16_t> handle = dos_open(con, "A:\\DATA.TXT", 0);
  ASSERT_TRUE(handle);
  std::uint8_t buffer[8] = {};
  const auto got = sim.machine().files.read(*handle, buffer);
  EXPECT_EQ(got.value, 3u);
  dos_close(con, *handle);

  EXPECT_EQ(dos_open(con, "A:\\MISSING.TXT", 0), std::nullopt);
  EXPECT_EQ(dos_open(con, "A:\\NODIR\\DATA.TXT", 0), std::nullopt);
  EXPECT_EQ(dos_open(con, "A:\\LOCKED.TXT", 0), std::nullopt);
}

// load_text_file into a block whose bytes are first set to AAh, so that the
// terminating zero and every byte written show.
struct FileServicesTextFile : FileServices {
  std::uint16_t block(std::uint32_t size_bytes) {
    const std::uint16_t segment = dos_alloc(con, size_bytes).value_or(0);
    for (auto& b : sim.memory.bytes(segment)) b = 0xAA;
    return segment;
  }
  std::span<std::uint8_t> bytes(std::uint16_t segment) { return sim.memory.bytes(segment); }
};

TEST_F(FileServicesTextFile, LoadsTheFileAndAZeroAfterIt) {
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

TEST_F(FileServicesTextFile, ALongerFileIsCutAtTheMaximum) {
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

TEST_F(FileServicesTextFile, NeverWritesPastASmallerBlock) {
  sim.files().put("BIG.TXT", std::string(100, 'x'));
  const std::uint16_t segment = block(20);  // 2 paragraphs: 32 bytes
  ASSERT_EQ(bytes(segment).size(), 32u);
  EXPECT_EQ(load_text_file(con, "A:\\BIG.TXT", 30360, segment), 31u);
  EXPECT_EQ(bytes(segment)[31], 0);
}

TEST_F(FileServicesTextFile, NothingLoadedGivesNoCount) {
  sim.files().put("EMPTY.TXT", "");
  sim.files().put("BAD.TXT", "bytes");
  sim.files().faults.unreadable = {"A:\\BAD.TXT"};
  const std::uint16_t segment = block(64);
  EXPECT_EQ(load_text_file(con, "A:\\MISSING.TXT", 64, segment), std::nullopt);
  EXPECT_EQ(load_text_file(con, "A:\\BAD.TXT", 64, segment), std::nullopt);
  EXPECT_EQ(load_text_file(con, "A:\\EMPTY.TXT", 64, segment), 0u);
  EXPECT_EQ(bytes(segment)[0], 0) << "an empty file is an empty text";
  sim.files().put("OK.TXT", "ok");
  EXPECT_EQ(load_text_file(con, "A:\\OK.TXT", 64, 0x0123), std::nullopt) << "no such block";
}

}  // namespace
}  // namespace kumo::console
