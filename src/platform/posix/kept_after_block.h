#pragma once
// Where the selector keeps its catalogue for the next start: in the loader's
// block file, past the block itself. Every start is handed that file and
// nothing else reaches it, so the catalogue needs neither a descriptor nor a
// word of the loader's of its own.

#include <cstdint>
#include <span>
#include <vector>

namespace kumo::platform::posix {

// What was kept, empty when nothing whole was: none kept yet, a length past
// the bounds, or fewer bytes than it gives.
std::vector<std::uint8_t> read_kept_after_block(int block_fd);
// Replaces what was kept. Stopped halfway, it leaves nothing kept rather
// than a part of it.
bool write_kept_after_block(int block_fd, std::span<const std::uint8_t> bytes);

}  // namespace kumo::platform::posix
