#pragma once
// The record that survives every restart through the loader: 36 bytes,
// little-endian, written and read field by field.

#include <array>
#include <cstdint>
#include <span>

namespace kumo::core {

inline constexpr std::size_t kStateBytes = 36;

// What the key map leaves in `command` for the main loop; none before the
// first key.
enum class CommandCode : std::int16_t {
  none = 0,
  quit = 1,
  previous_page = 2,
  next_page = 3,
  act_on_selection = 4,
  vz_console = 6,
  shell = 7,
  sort = 8,
  rescan = 9,
  check_errorlevels = 10,
  new_batch = 11,
  delete_batch = 12,
  rename_batch = 13,
  vz = 14,
};

// Option bits of an action (the shift-state byte at RETURN).
inline constexpr std::int16_t kOptionShift = 0x01;
inline constexpr std::int16_t kOptionGrph = 0x08;
inline constexpr std::int16_t kOptionCtrl = 0x10;

// The list's two windows, by the column the cursor bar starts in; none in a
// record never stored.
enum class ListWindow : std::int16_t { none = 0, file_name = 2, comment = 16 };

// cursor_row is a screen row from this one down while the key map runs, and
// the row index within the page (screen row - 4) while an action on the entry
// under the cursor runs and in every stored record.
inline constexpr std::int16_t kFirstListRow = 4;

enum class SortMode : std::int16_t { directory_order = 0, by_name = 2, by_comment = 3 };

struct SelectorState {
  CommandCode command = CommandCode::none;
  std::int16_t options = 0;
  ListWindow action_window = ListWindow::none;
  std::int16_t cursor_row = 0;  // screen row in the key map, row index elsewhere
  ListWindow window = ListWindow::none;
  std::int16_t page = 0;
  std::int16_t last_page = 0;
  std::int16_t entry_count = 0;
  std::int16_t last_page_rows = 0;
  std::array<std::uint8_t, 16> saved_function_key{};
  SortMode sort_mode = SortMode::directory_order;
  bool operator==(const SelectorState&) const = default;
};

inline void cursor_to_row_index(SelectorState& state) {
  state.cursor_row = static_cast<std::int16_t>(state.cursor_row - kFirstListRow);
}
inline void cursor_to_screen_row(SelectorState& state) {
  state.cursor_row = static_cast<std::int16_t>(state.cursor_row + kFirstListRow);
}

std::array<std::uint8_t, kStateBytes> encode_state(const SelectorState& state);
SelectorState decode_state(std::span<const std::uint8_t, kStateBytes> bytes);

}  // namespace kumo::core
