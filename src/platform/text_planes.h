#pragma once
// Text memory as every host keeps it, and the console escapes INT 29h
// understands: the selector's screen is these words whatever shows them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_vram.h"

namespace kumo::platform {

// What the BIOS leaves in a cleared cell: a space, white, visible.
inline constexpr std::uint16_t kBlankChar = 0x0020;
inline constexpr std::uint16_t kBlankAttr = 0x00E1;

// The four planes, in the order A000h, A200h, E000h, E200h.
struct TextPlanes {
  TextPlanes();

  // Out-of-range stores are dropped and loads read 0, as text_vram.h says.
  void store(std::uint16_t segment, std::uint16_t offset, std::uint16_t word);
  std::uint16_t load(std::uint16_t segment, std::uint16_t offset) const;
  // Blanks the pair of planes the display shows.
  void clear(bool high_resolution);

  const std::vector<std::uint16_t>& chars(bool high_resolution) const {
    return words[high_resolution ? 2 : 0];
  }
  const std::vector<std::uint16_t>& attrs(bool high_resolution) const {
    return words[high_resolution ? 3 : 1];
  }
  std::vector<std::uint16_t>& operator[](std::size_t plane) { return words[plane]; }
  const std::vector<std::uint16_t>& operator[](std::size_t plane) const { return words[plane]; }

  std::array<std::vector<std::uint16_t>, 4> words;
  friend bool operator==(const TextPlanes&, const TextPlanes&) = default;
};

// The index of the plane at a segment, or -1.
int plane_index(std::uint16_t segment);

enum class ConsoleCommand : std::uint8_t { none, clear_screen, hide_key_line, show_key_line };

// INT 29h bytes in, console commands out. Another escape sequence is dropped
// once it is as long as the longest known one, so `pending` stays short.
struct ConsoleEscapes {
  ConsoleCommand feed(std::uint8_t byte);
  std::string pending;
};

}  // namespace kumo::platform
