#pragma once
// Resizing by scale steps: a window the user resizes takes the size of the
// screen at the nearest whole scale, so that the picture stays sharp and no
// black border is left around it.

namespace kumo::window {

struct PixelSize {
  int width = 0;
  int height = 0;
};

// The largest scale the --scale option takes.
inline constexpr int kMaxScale = 8;

// The whole scale for a window that was the screen's size at `current` and
// was resized to `requested`. The side the user moved further decides (so
// that dragging one edge is enough), rounded to the nearest scale; at least
// 1, at most kMaxScale and what fits the display's usable area (`display`;
// 0 x 0 when unknown).
int snapped_scale(int current, PixelSize requested, PixelSize screen, PixelSize display);

}  // namespace kumo::window
