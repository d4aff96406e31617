#pragma once
// Whole files in and out, with the errno of a failure.

#include <optional>
#include <string>

namespace kumo::helpers {

std::optional<std::string> read_file(const std::string& path);
// Replaces the contents of an existing file in place (its owner, mode and
// links stay); false with errno set when that fails.
bool rewrite_file(const std::string& path, const std::string& bytes);
// A new file of the user's alone; false when it exists or cannot be made.
bool create_file(const std::string& path, const std::string& bytes);

}  // namespace kumo::helpers
