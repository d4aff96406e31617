#pragma once
// The command tail the selector hands over, read back by the loader.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kumo::loader {

struct HandedCommand {
  bool shell = false;              // the empty tail: an interactive shell
  std::vector<std::string> words;  // the command split at blanks
};

// The tail at 145h of the block: 00h 0Dh, or 7Ch "/C " command 0Dh. A tail
// of any other form, or a command of blanks only, gives nothing (it is not
// run).
std::optional<HandedCommand> read_command_tail(std::span<const std::uint8_t> block);

// The same tail with the command as the selector wrote it, for a host whose
// interpreter parses the line itself (cmd does).
struct HandedLine {
  bool shell = false;  // the empty tail: an interactive interpreter
  std::string line;    // the Shift_JIS bytes after "/C "
};
std::optional<HandedLine> read_command_line(std::span<const std::uint8_t> block);

}  // namespace kumo::loader
