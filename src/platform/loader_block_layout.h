#pragma once
// The loader's block, byte by byte, as the loader, the selector and every
// host agree on it. The fields from 103h to 1C6h are the selector's
// contract with its loader; the rest are the loader's own, in spare bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kumo::platform {

inline constexpr std::size_t kSignatureAt = 0x103;
inline constexpr std::string_view kSignature = "QX_loder";
inline constexpr std::size_t kStateOffsetAt = 0x140;  // word: where the state area is
inline constexpr std::size_t kStateSizeAt = 0x142;    // word: how long it is
inline constexpr std::size_t kStatusAt = 0x144;
inline constexpr std::uint8_t kStatusRunning = 1;
inline constexpr std::uint8_t kStatusHandedOver = 2;
// The command tail: a length byte that is always 7Ch, "/C ", at most 125
// bytes of command and CR; or the empty tail 00h 0Dh.
inline constexpr std::size_t kTailAt = 0x145;
inline constexpr std::uint8_t kTailLengthByte = 0x7C;
inline constexpr std::size_t kTailCommandBytes = 125;
inline constexpr std::size_t kTailEnd = kTailAt + 4 + kTailCommandBytes + 1;  // 1C7h

// The loader's own fields.
inline constexpr std::size_t kPidAt = 0x1C8;           // 4 bytes, little-endian: the loader's pid
inline constexpr std::size_t kFunctionKeysAt = 0x200;  // 10 × 16 bytes, f·1 first
inline constexpr std::size_t kFunctionKeyBytes = 16;
inline constexpr std::size_t kStateAreaAt = 0x2C0;
inline constexpr std::uint16_t kStateAreaBytes = 64;
inline constexpr std::size_t kLoaderBlockBytes = 0x400;

static_assert(kTailEnd <= kPidAt && kPidAt + 4 <= kFunctionKeysAt &&
              kFunctionKeysAt + 10 * kFunctionKeyBytes <= kStateAreaAt &&
              kStateAreaAt + kStateAreaBytes <= kLoaderBlockBytes);

// Little-endian fields; `at` must leave room for the field.
std::uint16_t block_word(std::span<const std::uint8_t> block, std::size_t at);
void set_block_word(std::span<std::uint8_t> block, std::size_t at, std::uint16_t value);
std::uint32_t block_pid(std::span<const std::uint8_t> block);
void set_block_pid(std::span<std::uint8_t> block, std::uint32_t pid);

// A new block of at least kLoaderBlockBytes: all zero but the signature, the
// state area's place, status 1 and the loader's pid. false when too short.
bool format_loader_block(std::span<std::uint8_t> block, std::uint32_t pid);

}  // namespace kumo::platform
