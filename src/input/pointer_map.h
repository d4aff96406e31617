#pragma once
// What a click or the wheel does on the list: the bar to the row clicked, a
// double click as RETURN, the wheel as ROLL UP and ROLL DOWN, a click on the
// function-key guide as that key. Keys do everything else; a pointer event
// only ever stands for a move of the bar or for a key.

#include <cstdint>

#include "core/selector_state.h"
#include "platform/pointer.h"

namespace kumo::core {
struct Selector;
struct ScreenGeometry;
}  // namespace kumo::core

namespace kumo::input {

// A second press on the cell of the first, at most this long after it, is a
// double click.
inline constexpr std::int64_t kDoubleClickMs = 400;

// The press before, as far as a double click needs it.
struct LastClick {
  bool valid = false;
  std::uint16_t column = 0;
  std::uint16_t row = 0;
  std::int64_t time_ms = 0;
};

// True when press is the second of a double click after before.
bool is_double_click(const LastClick& before, const platform::PointerEvent& press);

// What lies under a cell of the list screen (1-based): a row of one window,
// a key of the guide on the last line, or nothing to click.
struct PointerTarget {
  enum class Kind : std::uint8_t { nothing, list_row, guide_key };
  Kind kind = Kind::nothing;
  core::ListWindow window = core::ListWindow::none;  // list_row
  std::int16_t row = 0;                              // list_row: the screen row
  std::uint16_t code = 0;                            // guide_key: the f·key's KeyCode
};
PointerTarget target_at(const core::ScreenGeometry& geometry, std::uint16_t column,
                        std::uint16_t row);

// A key the pointer event stands for, for the key map to act on as if typed
// (code 0: none).
struct PointerKey {
  std::uint16_t code = 0;
  std::uint16_t shift = 0;
};

// Follows one pointer event while the list waits for a key: moves the bar
// (with the click, or the beep where a cursor key would beep) and keeps the
// press in last; gives the key it stands for.
PointerKey follow_pointer(core::Selector& sel, const platform::PointerEvent& event,
                          LastClick& last);

}  // namespace kumo::input
