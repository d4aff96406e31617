#pragma once
// The program's environment block: its variables and the program's own path.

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
// True and the value in `out`, or false with `out` unchanged.
bool get_environment(Console& con, std::string_view name, std::string& out);

}  // namespace kumo::console
