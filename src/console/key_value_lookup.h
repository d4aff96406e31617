#pragma once
// Keys at the starts of the lines of a loaded text (the colour file's).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kumo::console {

struct Console;

// Finds a line of the loaded text that begins (after blanks and tabs) with
// key and copies the value after it into `value` (tabs dropped; it ends at
// CR, NUL or ';'; cut to value.size() - 1 bytes, zero-terminated). Gives the
// offset after the value (that of the byte that ended it), or none when no
// line begins with the key or the key is empty; nothing past the block is
// read.
std::optional<std::uint32_t> find_key_value(Console& con, std::uint16_t segment,
                                            std::uint32_t offset, std::string_view key,
                                            std::span<char> value);

}  // namespace kumo::console
