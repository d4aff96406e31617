#pragma once
// The words of a command line as cmd reads them: blanks separate words, and
// double quotes group blanks into one word. The quotes themselves are left
// out, since each word reaches the program as an argument of its own, which
// the program that receives it may quote again.

#include <string>
#include <string_view>
#include <vector>

namespace kumo::platform {

std::vector<std::string> command_words(std::string_view line);

}  // namespace kumo::platform
