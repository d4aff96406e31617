#include "input/pointer_map.h"

#include <optional>

#include "console/key_access.h"
#include "core/selector.h"
#include "input/key_map.h"
#include "platform/key_codes.h"

namespace kumo::input {

namespace {

using Action = platform::PointerEvent::Action;

// The windows' columns, each with the frame cell on its right: the bar
// covers 2-13 and 16-79.
constexpr std::uint16_t kNameFirstColumn = 2;
constexpr std::uint16_t kNameLastColumn = 14;
constexpr std::uint16_t kCommentFirstColumn = 16;
constexpr std::uint16_t kCommentLastColumn = 80;

// The guide's labels as the list screen draws them: f·1 at column 5, each
// six cells wide with one between, and three more before f·6.
constexpr std::uint16_t kGuideFirstColumn = 5;
constexpr std::uint16_t kGuideLabelWidth = 6;
constexpr std::uint16_t kGuideStep = 7;
constexpr std::uint16_t kGuideGapBeforeSix = 3;

std::optional<std::uint16_t> guide_key_at(std::uint16_t column) {
  for (int n = 1; n <= 10; ++n) {
    const int first = kGuideFirstColumn + kGuideStep * (n - 1) + (n >= 6 ? kGuideGapBeforeSix : 0);
    if (column >= first && column < first + kGuideLabelWidth) return platform::function_code(n);
  }
  return std::nullopt;
}

// The lowest row the bar may stand on: on the last page one past the last
// entry, on the end marker, as the cursor keys allow.
std::int16_t lowest_bar_row(const core::Selector& sel) {
  const auto& state = sel.state;
  if (state.page == state.last_page && state.last_page_rows + 4 < sel.geometry.last_list_row) {
    return static_cast<std::int16_t>(state.last_page_rows + 4);
  }
  return sel.geometry.last_list_row;
}

}  // namespace

bool is_double_click(const LastClick& before, const platform::PointerEvent& press) {
  if (!before.valid || press.action != Action::press ||
      press.button != platform::PointerEvent::Button::left) {
    return false;
  }
  const std::int64_t after = press.time_ms - before.time_ms;
  return press.column == before.column && press.row == before.row && after >= 0 &&
         after <= kDoubleClickMs;
}

PointerTarget target_at(const core::ScreenGeometry& geometry, std::uint16_t column,
                        std::uint16_t row) {
  PointerTarget target;
  if (row == geometry.screen_lines) {
    if (const std::optional<std::uint16_t> code = guide_key_at(column)) {
      target.kind = PointerTarget::Kind::guide_key;
      target.code = *code;
    }
    return target;
  }
  if (row < core::kFirstListRow || row > geometry.last_list_row) return target;
  if (column >= kNameFirstColumn && column <= kNameLastColumn) {
    target.window = core::ListWindow::file_name;
  } else if (column >= kCommentFirstColumn && column <= kCommentLastColumn) {
    target.window = core::ListWindow::comment;
  } else {
    return target;
  }
  target.kind = PointerTarget::Kind::list_row;
  target.row = static_cast<std::int16_t>(row);
  return target;
}

PointerKey follow_pointer(core::Selector& sel, const platform::PointerEvent& event,
                          LastClick& last) {
  switch (event.action) {
    case Action::wheel_up:
      return {.code = platform::kRollUp, .shift = 0};
    case Action::wheel_down:
      return {.code = platform::kRollDown, .shift = 0};
    case Action::release:
      return {};
    case Action::press:
      break;
  }
  if (event.button != platform::PointerEvent::Button::left) return {};
  const PointerTarget target = target_at(sel.geometry, event.column, event.row);
  const bool double_click = is_double_click(last, event);
  last = {.valid = false, .column = 0, .row = 0, .time_ms = 0};
  if (target.kind == PointerTarget::Kind::guide_key) return {.code = target.code, .shift = 0};
  if (target.kind != PointerTarget::Kind::list_row) return {};
  if (target.row > lowest_bar_row(sel)) {
    console::beep(sel.console);
    return {};
  }
  core::SelectorState& state = sel.state;
  if (target.row == state.cursor_row && target.window == state.window) {
    // The second press on the bar: what RETURN does there, with the shift
    // keys held.
    if (double_click) return {.code = platform::kReturn, .shift = event.shift};
  } else {
    draw_highlight(sel, false);
    state.cursor_row = target.row;
    state.window = target.window;
    draw_highlight(sel, true);
    console::click(sel.console);
  }
  last = {.valid = true, .column = event.column, .row = event.row, .time_ms = event.time_ms};
  return {};
}

}  // namespace kumo::input
