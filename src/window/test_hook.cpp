#include "test_hook.h"

#include <cstdlib>
#include <fstream>

namespace kumo::window {

std::vector<TestStep> parse_test_steps(std::string_view text) {
  std::vector<TestStep> steps;
  while (!text.empty()) {
    const auto bar = text.find('|');
    const std::string_view step = text.substr(0, bar);
    const auto arrow = step.rfind('>');
    if (arrow == std::string_view::npos) {
      steps.push_back({std::string(step), {}});
    } else {
      steps.push_back({std::string(step.substr(0, arrow)), std::string(step.substr(arrow + 1))});
    }
    text = bar == std::string_view::npos ? std::string_view{} : text.substr(bar + 1);
  }
  return steps;
}

TestHook test_hook_from_environment() {
  TestHook hook;
  if (const char* dump = std::getenv("KUMO_WINDOW_TEST_DUMP")) hook.dump = dump;
  if (const char* steps = std::getenv("KUMO_WINDOW_TEST_STEPS"))
    hook.steps = parse_test_steps(steps);
  if (hook.steps.empty()) hook.steps.push_back({});
  return hook;
}

void note_loader(const TestHook& hook, int pid) {
  if (!hook.dump.empty()) std::ofstream(hook.dump + ".pid") << pid << "\n";
}

HookAction run_test_hook(TestHook& hook, VTermScreen* screen, const CursorState& cursor,
                         const pictures::Unifont& font, bool kitty, Uint32 now) {
  if (hook.dump.empty() || hook.next >= hook.steps.size()) return HookAction::none;
  std::string text = screen_text(screen);
  if (text != hook.last_text) {
    hook.last_text = std::move(text);
    hook.changed_at = now;
    return HookAction::none;
  }
  const TestStep& step = hook.steps[hook.next];
  if (now - hook.changed_at < kSettleMs || hook.last_text.find(step.wait_for) == std::string::npos)
    return HookAction::none;
  const pictures::Image frame = paint_frame(screen, cursor, font);
  std::ofstream(hook.dump + "." + std::to_string(hook.next) + ".txt") << hook.last_text;
  std::ofstream(hook.dump + ".txt") << hook.last_text;
  std::ofstream(hook.dump + ".pixels", std::ios::binary)
      .write(reinterpret_cast<const char*>(frame.pixels.data()),
             static_cast<std::streamsize>(frame.pixels.size()));
  std::ofstream(hook.dump + ".keys") << (kitty ? "kitty\n" : "legacy\n");
  ++hook.next;
  if (step.key.empty())
    return hook.next == hook.steps.size() ? HookAction::close : HookAction::none;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDL_GetKeyFromName(step.key.c_str());
  SDL_PushEvent(&key);
  return HookAction::none;
}

}  // namespace kumo::window
