#include "scale_step.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kumo::window {

int snapped_scale(int current, PixelSize requested, PixelSize screen, PixelSize display) {
  int largest = kMaxScale;
  if (display.width > 0 && display.height > 0)
    largest = std::min({largest, display.width / screen.width, display.height / screen.height});
  largest = std::max(largest, 1);
  // Each side as a scale, and how far the user moved it from the old one.
  const double across = static_cast<double>(requested.width) / screen.width;
  const double down = static_cast<double>(requested.height) / screen.height;
  const double wanted = std::abs(across - current) >= std::abs(down - current) ? across : down;
  return std::clamp(static_cast<int>(std::lround(wanted)), 1, largest);
}

}  // namespace kumo::window
