/*
 * One table of resizes runs through snapped_scale against a 640 x 400 screen: the scale before,
 * the size asked for, the usable display area and the whole scale expected.
 */
#include "scale_step.h"

#include <gtest/gtest.h>

namespace kumo::window {
namespace {

TEST(WindowScaleStep, SnapsAResizedWindowToTheNearestWholeScale) {
  constexpr PixelSize kScreen{640, 400};
  constexpr PixelSize kDisplay{2560, 1440 - 40};  // a panel takes 40 lines: up to 3
  struct Case {
    const char* name;
    int current;
    PixelSize requested;
    PixelSize display;
    int scale;
  };
  // With a width of 1700, 1700 / 640 is about 2.66 and rounds to 3, while 1400 / 640 is about 2.19
  // and stays at 2. In the corner case the height moved further from 1280 x 800, so 1150 / 400,
  // about 2.9, gives 3. The display's 1400 lines hold three times 400 but not four.
  const Case cases[] = {
      {"unchanged", 2, {1280, 800}, kDisplay, 2},
      {"a little wider stays", 2, {1400, 800}, kDisplay, 2},
      {"past half a step wider grows", 2, {1700, 800}, kDisplay, 3},
      {"only taller grows", 1, {640, 700}, kDisplay, 2},
      {"only narrower shrinks", 3, {1000, 1200}, kDisplay, 2},
      {"the corner: the side moved further decides", 2, {1300, 1150}, kDisplay, 3},
      {"half a step rounds up", 1, {960, 400}, kDisplay, 2},
      {"never below 1", 2, {100, 50}, kDisplay, 1},
      {"no larger than the display", 2, {4000, 2600}, kDisplay, 3},
      {"the display too small for scale 1 still gets 1", 1, {1280, 800}, {600, 380}, 1},
      {"an unknown display: up to the largest scale", 2, {9999, 9999}, {0, 0}, kMaxScale},
      {"a 4K display takes 5", 4, {3300, 2000}, {3840, 2160 - 40}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(snapped_scale(c.current, c.requested, kScreen, c.display), c.scale);
  }
}

}  // namespace
}  // namespace kumo::window
