#pragma once
// The record that survives every restart through the loader: 36 bytes,
// little-endian, written and read field by field.

#include <array>
#include <cstdint>
#include <span>

namespace kumo::core {

inline constexpr std::size_t kStateBytes = 36;

// What the key map leaves in `command` for the main loop.
enum CommandCode : std::int16_t {
  kQuit = 1,
  kPreviousPage = 2,
  kNextPage = 3,
  kActOnSelection = 4,
  kVzConsole = 6,
  kShell = 7,
  kSort = 8,
  kRescan = 9,
  kCheckErrorlevels = 10,
  kNewBatch = 11,
  kDelete = 12,
  kRename = 13,
  kVz = 14,
};

// Option bits of an action (the shift-state byte at RETURN).
inline constexpr std::int16_t kOptionShift = 0x01;
inline constexpr std::int16_t kOptionGrph = 0x08;
inline constexpr std::int16_t kOptionCtrl = 0x10;

inline constexpr std::int16_t kFileNameWindow = 2;
inline constexpr std::int16_t kCommentWindow = 16;

// cursor_row is a screen row from this one down while the key map runs, and
// the row index within the page (screen row - 4) while an action on the entry
// under the cursor runs and in every stored record.
inline constexpr std::int16_t kFirstListRow = 4;

enum SortMode : std::int16_t { kDirectoryOrder = 0, kByName = 2, kByComment = 3 };

struct SelectorState {
  std::int16_t command = 0;
  std::int16_t options = 0;
  std::int16_t action_window = 0;
  std::int16_t cursor_row = 0;  // screen row in the key map, row index elsewhere
  std::int16_t window = 0;
  std::int16_t page = 0;
  std::int16_t last_page = 0;
  std::int16_t entry_count = 0;
  std::int16_t last_page_rows = 0;
  std::array<std::uint8_t, 16> saved_function_key{};
  std::int16_t sort_mode = 0;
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
