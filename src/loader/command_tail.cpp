#include "loader/command_tail.h"

#include <string_view>
#include <utility>

#include "platform/command_words.h"
#include "platform/loader_block_layout.h"

namespace kumo::loader {

std::optional<HandedLine> read_command_line(std::span<const std::uint8_t> block) {
  using platform::kTailAt;
  using platform::kTailEnd;
  if (block.size() < kTailEnd) return std::nullopt;
  if (block[kTailAt] == 0x00 && block[kTailAt + 1] == 0x0D) return HandedLine{true, {}};
  if (block[kTailAt] != platform::kTailLengthByte) return std::nullopt;
  std::string text;
  std::size_t i = kTailAt + 1;
  for (; i < kTailEnd && block[i] != 0x0D; ++i) text.push_back(static_cast<char>(block[i]));
  if (i == kTailEnd) return std::nullopt;  // no CR: not a tail the selector wrote
  if (text.size() < 3 || (text[0] != '/') || (text[1] != 'C' && text[1] != 'c') || text[2] != ' ') {
    return std::nullopt;
  }
  text.erase(0, 3);
  // Blanks only: no command, as command_words sees it.
  if (text.find_first_not_of(' ') == std::string::npos) return std::nullopt;
  return HandedLine{false, std::move(text)};
}

std::optional<HandedCommand> read_command_tail(std::span<const std::uint8_t> block) {
  const auto handed = read_command_line(block);
  if (!handed) return std::nullopt;
  if (handed->shell) return HandedCommand{true, {}};
  HandedCommand command;
  command.words = platform::command_words(handed->line);
  if (command.words.empty()) return std::nullopt;
  return command;
}

}  // namespace kumo::loader
