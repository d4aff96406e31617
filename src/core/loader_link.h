#pragma once
// The loader's block as the selector uses it: signature, state area, status
// and the command tail that the loader runs.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/loader_block_layout.h"

namespace kumo::core {

struct Selector;

using platform::kSignatureAt;
using platform::kStateOffsetAt;
using platform::kStateSizeAt;
using platform::kStatusAt;
using platform::kStatusHandedOver;
using platform::kStatusRunning;
using platform::kTailAt;
using platform::kTailCommandBytes;

// The status the block held before this call (and writes 1), or none when
// the selector was not started by the loader: no block, or one holding 0.
std::optional<std::uint8_t> open_loader_block(Selector& sel);
// Copy the record into / out of the state area, at most `bytes` and at most
// state_size; give state_size, or none when no loader is known.
std::optional<std::uint16_t> store_state(Selector& sel, std::uint16_t bytes);
std::optional<std::uint16_t> load_state(Selector& sel, std::uint16_t bytes);
// Writes the tail ("/C " and at most 125 bytes, or the empty tail) and status
// 2; true when written, false when no loader block was found.
bool hand_over(Selector& sel, std::string_view command);

}  // namespace kumo::core
