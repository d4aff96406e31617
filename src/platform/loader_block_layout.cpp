#include "platform/loader_block_layout.h"

#include <algorithm>

namespace kumo::platform {

std::uint16_t block_word(std::span<const std::uint8_t> block, std::size_t at) {
  return static_cast<std::uint16_t>(block[at] | block[at + 1] << 8);
}

void set_block_word(std::span<std::uint8_t> block, std::size_t at, std::uint16_t value) {
  block[at] = static_cast<std::uint8_t>(value & 0xFF);
  block[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint32_t block_pid(std::span<const std::uint8_t> block) {
  std::uint32_t pid = 0;
  for (std::size_t i = 0; i < 4; ++i) pid |= std::uint32_t{block[kPidAt + i]} << (8 * i);
  return pid;
}

void set_block_pid(std::span<std::uint8_t> block, std::uint32_t pid) {
  for (std::size_t i = 0; i < 4; ++i) block[kPidAt + i] = static_cast<std::uint8_t>(pid >> (8 * i));
}

bool format_loader_block(std::span<std::uint8_t> block, std::uint32_t pid) {
  if (block.size() < kLoaderBlockBytes) return false;
  std::fill(block.begin(), block.end(), std::uint8_t{0});
  std::copy(kSignature.begin(), kSignature.end(), block.begin() + kSignatureAt);
  set_block_word(block, kStateOffsetAt, static_cast<std::uint16_t>(kStateAreaAt));
  set_block_word(block, kStateSizeAt, kStateAreaBytes);
  block[kStatusAt] = kStatusRunning;
  set_block_pid(block, pid);
  return true;
}

}  // namespace kumo::platform
