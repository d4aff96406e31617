#pragma once
// The console's module state: one per selector, created at start-up.

#include <cstdint>
#include <string>
#include <vector>

#include "console/clock_texts.h"
#include "console/edit_field.h"
#include "console/saved_region.h"
#include "console/text_screen_state.h"
#include "platform/machine.h"

namespace kumo::console {

struct Console {
  explicit Console(platform::Machine& m) : machine(m) {}
  platform::Machine& machine;
  TextScreen screen;
  std::uint16_t box_segment = platform::kCharPlaneNormal;
  SavedRegion region;
  // Cells outside the open pop-up's region that its frame blanked.
  std::vector<SavedCell> popup_cut_halves;
  ClockTexts clock;
  EditField edit;
  // The environment value buffer that every look-up overwrites.
  std::string environment_value;
};

}  // namespace kumo::console
