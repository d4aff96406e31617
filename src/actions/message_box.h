#pragma once
// The six fixed messages, each alone on a cleared screen until a key.

#include <cstdint>
#include <string_view>

namespace kumo::core {
struct Selector;
}

namespace kumo::actions {

enum MessageCode : std::uint8_t {
  kNoComspec = 0,
  kNoWorkFile = 1,
  kCannotOpen = 2,
  kNoEditor = 3,
  kNoPager = 4,
  kNoBatchFiles = 5,
};

std::string_view message_text(MessageCode code);  // Shift_JIS bytes
void show_message(core::Selector& sel, MessageCode code);

}  // namespace kumo::actions
