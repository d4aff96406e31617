#pragma once
// DOS memory blocks in paragraphs of 16 bytes, as the selector asks for them.

#include <cstdint>
#include <optional>

namespace kumo::console {

struct Console;

struct AllocatedBlock {
  std::uint16_t segment;
  std::uint16_t paragraphs;
};

// The paragraphs asked for, else DOS's largest free block when it has one;
// the caller tells the two apart by the paragraphs obtained.
std::optional<AllocatedBlock> dos_alloc_up_to(Console& con, std::uint16_t paragraphs);
// size / 16 + 1 paragraphs, so that a terminating byte always fits; the
// segment, or none when refused.
std::optional<std::uint16_t> dos_alloc(Console& con, std::uint32_t size_bytes);
// True when DOS releases the block, false when it refuses.
bool dos_free_segment(Console& con, std::uint16_t segment);

}  // namespace kumo::console
