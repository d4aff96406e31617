#pragma once
#include <cstdint>

#include "platform/text_vram.h"

namespace kumo::console {

// The text screen as the primitives see it: which planes, and the Shift_JIS
// writer's pending lead byte.
struct TextScreen {
  std::uint16_t char_segment = platform::kCharPlaneNormal;
  std::uint16_t attr_segment = platform::kAttrPlaneNormal;
  bool high_resolution = false;
  bool lead_waiting = false;
  std::uint8_t pending_lead = 0;
  // Cells of the screen (80 × lines); stores at or past it are dropped.
  std::uint16_t cell_limit = platform::kColumns * 25;
};

}  // namespace kumo::console
