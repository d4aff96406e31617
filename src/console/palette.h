#pragma once
// The eight text colours of the PC-98 by name, and the reverse flag, as the
// screen primitives compose them (colour * 32 + 1 + flags).

#include <cstdint>

namespace kumo::console {

enum Colour : std::uint16_t {
  kBlack = 0,
  kBlue = 1,
  kRed = 2,
  kMagenta = 3,
  kGreen = 4,
  kCyan = 5,
  kYellow = 6,
  kWhite = 7,
};

inline constexpr std::uint16_t kPlain = 0;
inline constexpr std::uint16_t kReverse = 4;

// The attribute byte of a colour and its flags, for the planes written directly.
constexpr std::uint8_t attribute_of(Colour colour, std::uint16_t flags = kPlain) {
  return static_cast<std::uint8_t>(colour * 32 + 1 + flags);
}

}  // namespace kumo::console
