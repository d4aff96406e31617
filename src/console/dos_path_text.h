#pragma once
// Backslashes in DOS paths, Shift_JIS-aware: the second byte of a two-byte
// character may be 5Ch (表 is 95h 5Ch), and such a byte is no separator.

#include <cstddef>
#include <string>
#include <string_view>

namespace kumo::console {

// True when the path's last character, not merely its last byte, is '\'.
bool ends_in_backslash(std::string_view path);

// The path with a separating '\' after it, unless it ends in one already.
std::string with_backslash(std::string_view path);

// Offset of the last '\' that is a character of its own, or npos.
std::size_t last_backslash(std::string_view path);

}  // namespace kumo::console
