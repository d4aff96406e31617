#pragma once
#include <array>

namespace kumo::console {

// The two templates the title line shows; digits are overwritten in place.
struct ClockTexts {
  std::array<char, 9> time_text{'0', '0', ':', '0', '0', ':', '0', '0', '\0'};
  std::array<char, 11> date_text{'0', '0', '0', '0', '/', '0', '0', '/', '0', '0', '\0'};
};

}  // namespace kumo::console
