#pragma once
// A directory made anew for one user of it, as mkdtemp makes one, by the
// standard library alone: Windows has no mkdtemp.

#include <filesystem>
#include <string_view>

namespace kumo::sim {

// An empty directory of the system's temporary one, named prefix and eight
// hex digits, readable by its owner alone. Never the temporary directory
// itself, whose contents a caller may remove: the program ends instead when
// no directory of its own can be made.
std::filesystem::path make_fresh_directory(std::string_view prefix);

}  // namespace kumo::sim
