#pragma once
// Words of a line split at blanks, as command lines and batch lines are read:
// a run of blanks is one separator; tabs belong to the words.

#include <string_view>
#include <vector>

namespace kumo::console {

std::vector<std::string_view> blank_words(std::string_view line);

}  // namespace kumo::console
