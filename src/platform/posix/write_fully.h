#pragma once
// Writing every byte to a descriptor, through short writes and interrupts.

#include <string_view>

namespace kumo::platform::posix {

// False when the descriptor takes no more. Async-signal-safe, so that the
// terminal's signal handlers may use it too.
bool write_fully(int fd, std::string_view bytes);

}  // namespace kumo::platform::posix
