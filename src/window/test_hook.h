#pragma once
// The window's test hook, for runs with no one at the keyboard: steps that
// each wait for a text on the screen and for the screen to settle, then
// dump what the window shows and push a key as an SDL event.
//
//   KUMO_WINDOW_TEST_DUMP=FILE   turns the hook on
//   KUMO_WINDOW_TEST_STEPS=TEXT>KEY|TEXT>KEY|TEXT ...
//
// Step N waits until the screen shows TEXT (empty: anything) and has not
// changed for a while, then writes FILE.N.txt (the screen's text) and
// FILE.pixels, FILE.txt and FILE.keys (the frame's colour numbers,
// 640 x 400 bytes, its text, and the keys' protocol: kitty or legacy), and
// pushes KEY (an SDL key name) if given. A last step without a key closes
// the window as its close button does.

#include <SDL.h>
#include <vterm.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "screen_frame.h"
#include "unifont.h"

namespace kumo::window {

struct TestStep {
  std::string wait_for;
  std::string key;  // empty: none
};

struct TestHook {
  std::string dump;  // FILE; empty: the hook is off
  std::vector<TestStep> steps;
  std::size_t next = 0;
  std::string last_text;  // the screen's text as last seen
  Uint32 changed_at = 0;  // when it last changed
};

// The steps of KUMO_WINDOW_TEST_STEPS.
std::vector<TestStep> parse_test_steps(std::string_view text);

TestHook test_hook_from_environment();

// The screen stays the same this long before a step is taken. The
// selector's clock redraws once a second, so the screen rests between.
inline constexpr Uint32 kSettleMs = 300;

// What the window does after a look at its screen.
enum class HookAction : std::uint8_t { none, close };

// FILE.pid: the loader's process id, which is its session's too.
void note_loader(const TestHook& hook, int pid);

// Takes the next step when its time has come. The frame dumped is painted
// steady, the blinking cells and cursor shown.
HookAction run_test_hook(TestHook& hook, VTermScreen* screen, const CursorState& cursor,
                         const pictures::Unifont& font, bool kitty, Uint32 now);

}  // namespace kumo::window
