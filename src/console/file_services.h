#pragma once
// Opening, closing and loading files through DOS; what DOS refuses gives
// no value.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kumo::console {

struct Console;

// 3Dh; the handle, or none when DOS refuses.
std::optional<std::uint16_t> dos_open(Console& con, std::string_view path, std::uint8_t mode);
void dos_close(Console& con, std::uint16_t handle);

// Reads at most max_bytes of the file into the block and a zero after them;
// the count (0 for an empty file), or none when there is no block or the
// file cannot be opened or read.
std::optional<std::uint16_t> load_text_file(Console& con, std::string_view path,
                                            std::uint16_t max_bytes, std::uint16_t segment);

}  // namespace kumo::console
