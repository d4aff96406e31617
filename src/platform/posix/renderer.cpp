#include "platform/posix/renderer.h"

namespace kumo::platform::posix {

std::string render(TerminalView& view, const Frame& frame, const CellDecoder& decoder) {
  (void)decoder;
  view.shown = frame;
  view.valid = true;
  return {};
}

}  // namespace kumo::platform::posix
