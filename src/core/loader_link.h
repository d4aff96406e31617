#pragma once
// The loader's block as the selector uses it: signature, state area, status
// and the command tail that the loader runs.

#include <cstdint>
#include <string_view>

namespace kumo::core {

struct Selector;

inline constexpr std::size_t kSignatureAt = 0x103;
inline constexpr std::size_t kStateOffsetAt = 0x140;
inline constexpr std::size_t kStateSizeAt = 0x142;
inline constexpr std::size_t kStatusAt = 0x144;
inline constexpr std::size_t kTailAt = 0x145;
inline constexpr std::size_t kTailCommandBytes = 125;
inline constexpr std::uint8_t kStatusRunning = 1;
inline constexpr std::uint8_t kStatusHandedOver = 2;

// The status the block held before this call (and writes 1), or 0 when the
// selector was not started by the loader.
std::uint8_t open_loader_block(Selector& sel);
// Copy the record into / out of the state area, at most `bytes` and at most
// state_size; give state_size, or 0 when no loader is known.
std::uint16_t store_state(Selector& sel, std::uint16_t bytes);
std::uint16_t load_state(Selector& sel, std::uint16_t bytes);
// Writes the tail ("/C " and at most 125 bytes, or the empty tail) and status
// 2; 1 when written, 0 when no loader block was found.
int hand_over(Selector& sel, std::string_view command);

}  // namespace kumo::core
