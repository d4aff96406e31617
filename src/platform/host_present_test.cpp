#include "platform/host_present.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/host_state.h"

namespace kumo::platform {
namespace {

struct Size {
  int columns, lines;
};

// A window whose size the test changes; what it shows, as a log.
struct WindowHost : HostState {
  static constexpr std::string_view kWindow = "window";
  bool selectors_screen = true;
  std::optional<Size> resized = Size{80, 25};  // nothing shown yet
  std::string shown;

  bool screen_shows() const { return selectors_screen; }
  std::optional<Size> window_changed() { return std::exchange(resized, std::nullopt); }
  void show_size_message(const std::string&) { shown += "why "; }
  bool draw() {
    shown += "screen ";
    return true;
  }
};

TEST(HostPresent, ATooSmallWindowShowsWhyInsteadOfTheScreenUntilItIsLargeAgain) {
  WindowHost host;
  present_screen(host);
  EXPECT_EQ(host.shown, "screen ");
  EXPECT_TRUE(std::exchange(host.settling.drawn, false));

  host.resized = Size{80, 19};
  present_screen(host);
  // Nothing is drawn over the message while the window stays small, and
  // the keys typed meanwhile act on nothing.
  present_screen(host);
  queue_input(host, {.key = {.code = 0x1C0D, .shift = 0, .console = "\r"}, .pointer = {}});
  EXPECT_EQ(host.shown, "screen why ");
  EXPECT_FALSE(host.settling.drawn);
  EXPECT_TRUE(host.queue.empty());

  host.resized = Size{80, 25};
  present_screen(host);
  queue_input(host, {.key = {.code = 0x1C0D, .shift = 0, .console = "\r"}, .pointer = {}});
  EXPECT_EQ(host.shown, "screen why screen ");
  EXPECT_EQ(host.queue.size(), 1u);
}

TEST(HostPresent, TheCommandsScreenIsLeftAloneAndTheResizeWaitsForTheSelectors) {
  WindowHost host;
  host.selectors_screen = false;
  host.resized = Size{80, 19};
  present_screen(host);
  EXPECT_EQ(host.shown, "");
  // The size change is still there when the selector's screen comes back.
  host.selectors_screen = true;
  present_screen(host);
  EXPECT_EQ(host.shown, "why ");
}

}  // namespace
}  // namespace kumo::platform
