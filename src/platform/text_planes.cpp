#include "platform/text_planes.h"

#include <algorithm>
#include <string_view>

namespace kumo::platform {

TextPlanes::TextPlanes() {
  for (std::size_t p = 0; p < words.size(); ++p) {
    words[p].assign(kPlaneBytes / 2, p % 2 == 0 ? kBlankChar : kBlankAttr);
  }
}

int plane_index(std::uint16_t segment) {
  switch (segment) {
    case kCharPlaneNormal:
      return 0;
    case kAttrPlaneNormal:
      return 1;
    case kCharPlaneHigh:
      return 2;
    case kAttrPlaneHigh:
      return 3;
    default:
      return -1;
  }
}

void TextPlanes::store(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) {
  const int p = plane_index(segment);
  if (p >= 0 && offset < kPlaneBytes) words[static_cast<std::size_t>(p)][offset / 2] = word;
}

std::uint16_t TextPlanes::load(std::uint16_t segment, std::uint16_t offset) const {
  const int p = plane_index(segment);
  return (p >= 0 && offset < kPlaneBytes) ? words[static_cast<std::size_t>(p)][offset / 2] : 0;
}

void TextPlanes::clear(bool high_resolution) {
  const std::size_t base = high_resolution ? 2 : 0;
  std::fill(words[base].begin(), words[base].end(), kBlankChar);
  std::fill(words[base + 1].begin(), words[base + 1].end(), kBlankAttr);
}

ConsoleCommand ConsoleEscapes::feed(std::uint8_t byte) {
  static constexpr std::string_view kClear = "\x1b[2J";
  static constexpr std::string_view kHideKeyLine = "\x1b[>1h";
  static constexpr std::string_view kShowKeyLine = "\x1b[>1l";
  if (pending.empty() && byte != 0x1B) return ConsoleCommand::none;
  pending.push_back(static_cast<char>(byte));
  ConsoleCommand command = ConsoleCommand::none;
  if (pending == kClear) {
    command = ConsoleCommand::clear_screen;
  } else if (pending == kHideKeyLine) {
    command = ConsoleCommand::hide_key_line;
  } else if (pending == kShowKeyLine) {
    command = ConsoleCommand::show_key_line;
  } else if (pending.size() < kHideKeyLine.size()) {
    return ConsoleCommand::none;  // not complete yet
  }
  pending.clear();
  return command;
}

}  // namespace kumo::platform
