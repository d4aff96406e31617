#include "core/loader_link.h"

#include <algorithm>

#include "core/selector.h"
#include "platform/command_tail.h"

namespace kumo::core {

namespace {

using platform::block_word;
// Every field up to the longest tail's CR at 1C6h.
constexpr std::size_t kBlockBytes = platform::kTailEnd;

// The state area as the block describes it, cut to the block's end so that a
// malformed offset or size can never reach past it.
std::span<std::uint8_t> state_area(std::span<std::uint8_t> block) {
  const std::size_t offset = block_word(block, kStateOffsetAt);
  const std::size_t size = block_word(block, kStateSizeAt);
  if (offset >= block.size()) return {};
  return block.subspan(offset, std::min(size, block.size() - offset));
}

}  // namespace

std::optional<std::uint8_t> open_loader_block(Selector& sel) {
  auto block = sel.machine().loader.parent_block();
  if (block.size() < kBlockBytes) return std::nullopt;
  if (!std::equal(platform::kSignature.begin(), platform::kSignature.end(),
                  block.begin() + kSignatureAt)) {
    return std::nullopt;
  }
  sel.loader_known = true;
  const std::uint8_t status = block[kStatusAt];
  block[kStatusAt] = kStatusRunning;
  // The selector never writes 0: a block holding it was left by no loader.
  if (status == 0) return std::nullopt;
  return status;
}

std::optional<std::uint16_t> store_state(Selector& sel, std::uint16_t bytes) {
  if (!sel.loader_known) return std::nullopt;
  auto block = sel.machine().loader.parent_block();
  // The host lost the block since it was found.
  if (block.size() < kBlockBytes) return std::nullopt;
  const std::uint16_t state_size = block_word(block, kStateSizeAt);
  auto area = state_area(block);
  const auto record = encode_state(sel.state);
  const std::size_t n =
      std::min({std::size_t{bytes}, std::size_t{state_size}, area.size(), record.size()});
  std::copy_n(record.begin(), n, area.begin());
  return state_size;
}

std::optional<std::uint16_t> load_state(Selector& sel, std::uint16_t bytes) {
  if (!sel.loader_known) return std::nullopt;
  auto block = sel.machine().loader.parent_block();
  // The host lost the block since it was found.
  if (block.size() < kBlockBytes) return std::nullopt;
  const std::uint16_t state_size = block_word(block, kStateSizeAt);
  auto area = state_area(block);
  // Bytes the area does not hold keep what the record had.
  auto record = encode_state(sel.state);
  const std::size_t n =
      std::min({std::size_t{bytes}, std::size_t{state_size}, area.size(), record.size()});
  std::copy_n(area.begin(), n, record.begin());
  sel.state = decode_state(record);
  return state_size;
}

bool hand_over(Selector& sel, std::string_view command) {
  if (!open_loader_block(sel)) return false;
  auto block = sel.machine().loader.parent_block();
  block[kStatusAt] = kStatusHandedOver;
  platform::write_command_tail(block, command);
  return true;
}

}  // namespace kumo::core
