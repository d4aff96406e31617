#include "loader/posix/window_terminal.h"

#include <gtest/gtest.h>

namespace kumo::loader {
namespace {

TEST(WindowTerminal, OnlyTheWindowsOwnPtyIsTheWindow) {
  struct Case {
    const char* variable;
    const char* terminal;
    bool inside;
  };
  const Case cases[] = {
      {"/dev/pts/3", "/dev/pts/3", true},
      // A terminal started inside the window inherits the variable.
      {"/dev/pts/3", "/dev/pts/7", false},
      {"/dev/pts/3", "/dev/pts/30", false},
      {"/dev/pts/3", nullptr, false},
      {nullptr, "/dev/pts/3", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.variable ? c.variable : "(unset)") << " on "
                                    << (c.terminal ? c.terminal : "(none)"));
    EXPECT_EQ(in_kumo_window(c.variable, c.terminal), c.inside);
  }
}

}  // namespace
}  // namespace kumo::loader
