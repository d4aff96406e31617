/*
 * Each block is its own zero-filled host vector, filed under a made-up segment number. Allocation
 * adds up the sizes of the live blocks and checks the request against what the limit leaves. The
 * number it returns is the key that bytes and release look up.
 */
#include "platform/dos_memory_pool.h"

#include "platform/dos_types.h"

namespace kumo::platform {

std::uint16_t DosMemoryPool::in_use() const {
  std::uint32_t total = 0;
  for (const auto& [segment, block] : blocks_)
    total += static_cast<std::uint32_t>(block.size() / 16);
  return static_cast<std::uint16_t>(total);
}

DosAllocation DosMemoryPool::allocate(std::uint16_t paragraphs) {
  const std::uint16_t used = in_use();
  // set_limit can put the limit below what is already held; without this test, 0x10 - 0x20 would
  // wrap to 0xFFF0 free paragraphs.
  const std::uint16_t free = used >= limit_ ? 0 : static_cast<std::uint16_t>(limit_ - used);
  if (paragraphs == 0 || paragraphs > free) {
    return {.segment = 0, .error = dos::kNotEnoughMemory, .largest = free};
  }
  // Segments are handed out as unique numbers; a block's bytes are reached
  // through bytes(), never through segment arithmetic.
  std::uint16_t segment = next_segment_;
  while (segment == 0 || blocks_.contains(segment)) ++segment;
  // After 0xFFFF this wraps to 0, which the search above skips because 0 means refused.
  next_segment_ = static_cast<std::uint16_t>(segment + 1);
  blocks_.emplace(segment, std::vector<std::uint8_t>(std::size_t{paragraphs} * 16, 0));
  return {.segment = segment, .error = dos::kOk, .largest = 0};
}

dos::Result<void> DosMemoryPool::release(std::uint16_t segment) {
  return {.error = blocks_.erase(segment) ? dos::kOk : dos::kInvalidBlock};
}

std::span<std::uint8_t> DosMemoryPool::bytes(std::uint16_t segment) {
  auto it = blocks_.find(segment);
  if (it == blocks_.end()) return {};
  // The view holds until the block is released; later allocations do not move its bytes.
  return it->second;
}

}  // namespace kumo::platform
