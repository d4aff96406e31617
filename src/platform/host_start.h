#pragma once
// A terminal or console host's start, and what a start that fails leaves
// for the loader.

#include <string>

#include "platform/loader_block_layout.h"

namespace kumo::platform {

// Host: block (the loader's, or nullptr) and take_over(message) (the
// terminal or console for the selector; false with the reason).
template <class Host>
bool start_host(Host& p, std::string& message) {
  const bool ok = p.take_over(message);
  // A selector that cannot show itself hands nothing over: the loader ends
  // instead of running the last command again and again.
  if (!ok && p.block != nullptr) p.block[kStatusAt] = kStatusRunning;
  return ok;
}

}  // namespace kumo::platform
