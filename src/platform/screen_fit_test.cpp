#include "platform/screen_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace kumo::platform {
namespace {

// The fields a host's screen keeps, as the fit reads and writes them.
struct Screen {
  int lines = 25;
  int pending_lines = 0;
  bool too_small = false;
};

TEST(ScreenFit, AStartTakesTheWindowsHeightOrSaysWhyItCannot) {
  struct Case {
    const char* name;
    int columns, lines;
    int screen_lines;  // 0: no start
  };
  const Case cases[] = {
      {"the least window", 80, 20, 20},
      {"a wider one takes 80 columns", 132, 43, 43},
      {"taller than the planes hold", 80, 60, kMaximumLines},
      {"narrower", 79, 25, 0},
      {"lower than the least", 80, 19, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    std::string message;
    const bool started = fit_first_screen(screen, "console window", c.columns, c.lines, message);
    EXPECT_EQ(started, c.screen_lines != 0);
    if (started) {
      EXPECT_EQ(screen.lines, c.screen_lines);
      EXPECT_EQ(message, "");
    } else {
      EXPECT_EQ(screen.lines, 25);
      EXPECT_EQ(message, "kumo-selector: the console window has " + std::to_string(c.columns) +
                             "x" + std::to_string(c.lines) +
                             " cells; it needs at least 80 columns and 20 lines");
    }
  }
}

TEST(ScreenFit, AResizeKeepsTheScreensLinesUntilTheSelectorTakesTheNewHeight) {
  struct Case {
    const char* name;
    Screen before;
    int columns, lines;
    int pending_lines;
    bool too_small;
  };
  const Case cases[] = {
      {"the same size", {}, 80, 25, 0, false},
      {"taller", {}, 80, 30, 30, false},
      {"taller than the planes hold", {}, 80, 60, kMaximumLines, false},
      // The screen drawn now does not fit, though a new one would.
      {"lower than the screen", {}, 80, 22, 22, true},
      {"lower than the least", {}, 80, 19, 0, true},
      {"narrower", {}, 79, 30, 0, true},
      // Back to the height the screen has: nothing is laid out again.
      {"back before the selector looked", {.lines = 25, .pending_lines = 30}, 80, 25, 0, false},
      {"large enough again", {.lines = 25, .too_small = true}, 80, 25, 0, false},
      // Grown, then shrunk below the least before the selector looked: the
      // taller screen would be drawn into the small window.
      {"too small before the selector looked", {.lines = 25, .pending_lines = 30}, 80, 19, 0, true},
      {"too narrow before the selector looked",
       {.lines = 25, .pending_lines = 30},
       79,
       30,
       0,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen = c.before;
    const std::string message = follow_window(screen, "terminal", c.columns, c.lines);
    EXPECT_EQ(screen.lines, c.before.lines);
    EXPECT_EQ(screen.pending_lines, c.pending_lines);
    EXPECT_EQ(screen.too_small, c.too_small);
    // The message names the least size, not the screen drawn now.
    EXPECT_EQ(message, c.too_small ? too_small_message("terminal", c.columns, c.lines) : "");
  }
}

}  // namespace
}  // namespace kumo::platform
