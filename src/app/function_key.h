#pragma once
// The f·10 definition that the selector saves, sets for the shell and gives back.

#include <cstdint>
#include <span>

namespace kumo::core {
struct Selector;
}

namespace kumo::app {

inline constexpr std::uint16_t kExitKey = 10;  // f·10
// Read the key's definition into the buffer, or set it from the buffer.
enum class FunctionKeyAccess : std::uint8_t { read, set };

void function_key(core::Selector& sel, std::span<std::uint8_t, 16> buffer, std::uint16_t key,
                  FunctionKeyAccess access);

}  // namespace kumo::app
