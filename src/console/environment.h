#pragma once
// The program's environment block and a few DOS services with one way of
// reporting failure: a result of 0.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kumo::console {

struct Console;

// The bytes of the environment block.
std::span<const std::uint8_t> environment_segment(Console& con);
// The running program's full DOS path, from behind the environment strings.
std::string program_path(Console& con);
// The value of the first string whose name is `name` followed (after blanks
// and tabs) by '='; blanks, tabs and '=' after the name are skipped. Gives
// the console's value buffer, or nullptr when no string matches (or the name
// is empty). A string whose value is empty or blanks alone does not match:
// such a variable is not set.
const std::string* find_environment(Console& con, std::string_view name);
// 1 and the value in `out`, or 0 with `out` unchanged.
int get_environment(Console& con, std::string_view name, std::string& out);

// 3Dh; the handle, or 0 when DOS refuses.
std::uint16_t dos_open(Console& con, std::string_view path, std::uint8_t mode);
void dos_close(Console& con, std::uint16_t handle);

// Reads at most max_bytes of the file into the block and a zero after them;
// the count, or 0 when the file cannot be opened or read or is empty.
std::uint16_t load_text_file(Console& con, std::string_view path, std::uint16_t max_bytes,
                             std::uint16_t segment);
// Finds a line of the loaded text that begins (after blanks and tabs) with
// key and copies the value after it into `value` (tabs dropped; it ends at
// CR, NUL or ';'; cut to value.size() - 1 bytes, zero-terminated). Gives the
// offset after the value (that of the byte that ended it), or 0 when no line
// begins with the key or the key is empty; nothing past the block is read.
std::uint32_t find_key_value(Console& con, std::uint16_t segment, std::uint32_t offset,
                             std::string_view key, std::span<char> value);

}  // namespace kumo::console
