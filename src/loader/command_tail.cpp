#include "loader/command_tail.h"

#include <string_view>

#include "platform/command_words.h"
#include "platform/loader_block_layout.h"

namespace kumo::loader {

std::optional<HandedCommand> read_command_tail(std::span<const std::uint8_t> block) {
  using platform::kTailAt;
  using platform::kTailEnd;
  if (block.size() < kTailEnd) return std::nullopt;
  if (block[kTailAt] == 0x00 && block[kTailAt + 1] == 0x0D) return HandedCommand{true, {}};
  if (block[kTailAt] != platform::kTailLengthByte) return std::nullopt;
  std::string text;
  std::size_t i = kTailAt + 1;
  for (; i < kTailEnd && block[i] != 0x0D; ++i) text.push_back(static_cast<char>(block[i]));
  if (i == kTailEnd) return std::nullopt;  // no CR: not a tail the selector wrote
  if (text.size() < 3 || (text[0] != '/') || (text[1] != 'C' && text[1] != 'c') || text[2] != ' ') {
    return std::nullopt;
  }
  HandedCommand command;
  command.words = platform::command_words(std::string_view(text).substr(3));
  if (command.words.empty()) return std::nullopt;
  return command;
}

}  // namespace kumo::loader
