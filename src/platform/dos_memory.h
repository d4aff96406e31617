#pragma once
#include <cstdint>
#include <span>

#include "platform/dos_types.h"

namespace kumo::platform {

struct DosAllocation {
  std::uint16_t segment = 0;    // 0 when refused
  dos::Error error = dos::kOk;  // kNotEnoughMemory when refused
  std::uint16_t largest = 0;    // on refusal: the largest free block in paragraphs
};

// DOS memory blocks (INT 21h 48h/49h), in paragraphs of 16 bytes.
struct DosMemory {
  virtual ~DosMemory() = default;
  virtual DosAllocation allocate(std::uint16_t paragraphs) = 0;
  // kInvalidBlock when the segment is no block.
  virtual dos::Result<void> release(std::uint16_t segment) = 0;
  // The bytes of a block (paragraphs × 16); empty for an unknown segment.
  virtual std::span<std::uint8_t> bytes(std::uint16_t segment) = 0;
};

}  // namespace kumo::platform
