#pragma once
// DOS memory blocks over host memory, with a limit in paragraphs, so that
// every host (and the simulated machine) refuses and reports the largest
// free block the way DOS does.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/dos_memory.h"

namespace kumo::platform {

class DosMemoryPool final : public DosMemory {
 public:
  explicit DosMemoryPool(std::uint16_t limit_paragraphs = 0x9000) : limit_(limit_paragraphs) {}
  DosAllocation allocate(std::uint16_t paragraphs) override;
  dos::Result<void> release(std::uint16_t segment) override;
  std::span<std::uint8_t> bytes(std::uint16_t segment) override;

  void set_limit(std::uint16_t paragraphs) { limit_ = paragraphs; }
  std::uint16_t in_use() const;  // paragraphs held by live blocks
  std::size_t live_blocks() const { return blocks_.size(); }

 private:
  std::uint16_t limit_;
  std::uint16_t next_segment_ = 0x1000;
  std::map<std::uint16_t, std::vector<std::uint8_t>> blocks_;
};

}  // namespace kumo::platform
