#include "platform/text_planes.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace kumo::platform {
namespace {

std::vector<ConsoleCommand> commands_of(std::string_view bytes) {
  ConsoleEscapes escapes;
  std::vector<ConsoleCommand> out;
  for (const char c : bytes) {
    const ConsoleCommand command = escapes.feed(static_cast<std::uint8_t>(c));
    if (command != ConsoleCommand::none) out.push_back(command);
  }
  return out;
}

TEST(ConsoleEscapes, KnownSequencesAmongTextAndUnknownOnes) {
  using enum ConsoleCommand;
  const struct {
    std::string_view bytes;
    std::vector<ConsoleCommand> commands;
  } cases[] = {
      {"\x1b[2J", {clear_screen}},
      {"ab\x1b[>1hcd\x1b[>1l", {hide_key_line, show_key_line}},
      // An unknown sequence is dropped at five bytes; what follows is read anew.
      {"\x1b[>5h\x1b[2J", {clear_screen}},
      // ESC inside a sequence does not start a new one before the old is dropped.
      {"\x1b[\x1b[2J", {}},
      {"2J[>1h", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(commands_of(c.bytes), c.commands) << testing::PrintToString(c.bytes);
  }
}

TEST(TextPlanes, StoresOnlyInsideThePlaneAndClearsTheShownPair) {
  TextPlanes planes;
  planes.store(kCharPlaneNormal, 0, 0x0041);
  planes.store(kAttrPlaneHigh, kPlaneBytes - 2, 0x0045);
  planes.store(kCharPlaneNormal, kPlaneBytes, 0x0042);  // past the end: dropped
  planes.store(0xB000, 0, 0x0043);                      // no plane there
  EXPECT_EQ(planes.load(kCharPlaneNormal, 0), 0x0041);
  EXPECT_EQ(planes.load(kAttrPlaneHigh, kPlaneBytes - 2), 0x0045);
  EXPECT_EQ(planes.load(kCharPlaneNormal, kPlaneBytes), 0);
  EXPECT_EQ(planes.load(0xB000, 0), 0);

  planes.clear(false);
  EXPECT_EQ(planes.load(kCharPlaneNormal, 0), kBlankChar);
  EXPECT_EQ(planes.load(kAttrPlaneHigh, kPlaneBytes - 2), 0x0045);  // the other pair keeps it
}

}  // namespace
}  // namespace kumo::platform
