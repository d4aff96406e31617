#include "console/file_services.h"

#include <algorithm>
#include <span>

#include "console/console.h"

namespace kumo::console {

std::optional<std::uint16_t> dos_open(Console& con, std::string_view path, std::uint8_t mode) {
  const auto opened = con.machine.files.open(path, mode);
  if (!opened.ok()) return std::nullopt;
  return opened.value;
}

void dos_close(Console& con, std::uint16_t handle) {
  (void)con.machine.files.close(handle);
}

std::optional<std::uint16_t> load_text_file(Console& con, std::string_view path,
                                            std::uint16_t max_bytes, std::uint16_t segment) {
  const std::span<std::uint8_t> block = con.machine.memory.bytes(segment);
  // The terminating zero needs a byte of the block too.
  if (block.empty()) return std::nullopt;
  const std::size_t limit = std::min<std::size_t>(max_bytes, block.size() - 1);

  const std::optional<std::uint16_t> opened = dos_open(con, path, 0);
  if (!opened) return std::nullopt;
  const std::uint16_t handle = *opened;
  std::size_t loaded = 0;
  // A host may hand a file over in more than one read; DOS would give all.
  while (loaded < limit) {
    const auto got = con.machine.files.read(handle, block.subspan(loaded, limit - loaded));
    if (!got.ok()) {
      dos_close(con, handle);
      return std::nullopt;
    }
    if (got.value == 0) break;
    loaded += got.value;
  }
  block[loaded] = 0;
  dos_close(con, handle);
  return static_cast<std::uint16_t>(loaded);
}

}  // namespace kumo::console
