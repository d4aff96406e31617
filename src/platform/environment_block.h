#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kumo::platform {

// Builds the bytes of an environment block: each "NAME=value" string with its
// zero, an empty string, the count 1 and the program path with its zero.
std::vector<std::uint8_t> make_environment_block(const std::vector<std::string>& strings,
                                                 const std::string& program_path);

}  // namespace kumo::platform
