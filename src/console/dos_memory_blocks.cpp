#include "console/dos_memory_blocks.h"

#include "console/console.h"

namespace kumo::console {

std::optional<AllocatedBlock> dos_alloc_up_to(Console& con, std::uint16_t paragraphs) {
  platform::DosMemory& memory = con.machine.memory;
  const platform::DosAllocation first = memory.allocate(paragraphs);
  if (first.error == dos::kOk && first.segment != 0)
    return AllocatedBlock{first.segment, paragraphs};
  if (first.largest == 0) return std::nullopt;
  const platform::DosAllocation second = memory.allocate(first.largest);
  if (second.error != dos::kOk || second.segment == 0) return std::nullopt;
  return AllocatedBlock{second.segment, first.largest};
}

std::optional<std::uint16_t> dos_alloc(Console& con, std::uint32_t size_bytes) {
  const std::uint32_t paragraphs = size_bytes / 16 + 1;
  // More than a segment's worth of paragraphs is more than DOS can be asked for.
  if (paragraphs > 0xFFFF) return std::nullopt;
  const platform::DosAllocation block =
      con.machine.memory.allocate(static_cast<std::uint16_t>(paragraphs));
  if (block.error != dos::kOk || block.segment == 0) return std::nullopt;
  return block.segment;
}

bool dos_free_segment(Console& con, std::uint16_t segment) {
  return con.machine.memory.release(segment).ok();
}

}  // namespace kumo::console
