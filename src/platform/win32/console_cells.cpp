#include "platform/win32/console_cells.h"

#include <windows.h>

#include <algorithm>

namespace kumo::platform::win32 {

namespace {

constexpr std::uint8_t kVisible = 0x01;
constexpr std::uint8_t kReverse = 0x04;
constexpr std::uint8_t kUnderline = 0x08;
constexpr std::uint8_t kVerticalLine = 0x10;

constexpr std::uint16_t kHalves = COMMON_LVB_LEADING_BYTE | COMMON_LVB_TRAILING_BYTE;

// The glyph's one UTF-16 unit: every PC-98 glyph lies in the Basic
// Multilingual Plane, so anything else is the decoder's fallback.
wchar_t utf16_of(const std::string& utf8) {
  const auto b = [&](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(utf8[i]));
  };
  if (utf8.size() == 1 && b(0) < 0x80) return static_cast<wchar_t>(b(0));
  if (utf8.size() == 2) return static_cast<wchar_t>((b(0) & 0x1F) << 6 | (b(1) & 0x3F));
  if (utf8.size() == 3) {
    return static_cast<wchar_t>((b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F));
  }
  return L'?';
}

}  // namespace

std::uint16_t console_attributes(std::uint8_t attribute) {
  // Colour index bits 1 blue, 2 red, 4 green, as the console's are 1 blue,
  // 2 green, 4 red. The PC-98's colours are full, so they take intensity.
  const unsigned index = attribute >> 5;
  unsigned colour = ((index & 1) != 0 ? FOREGROUND_BLUE : 0) |
                    ((index & 2) != 0 ? FOREGROUND_RED : 0) |
                    ((index & 4) != 0 ? FOREGROUND_GREEN : 0);
  if (colour != 0) colour |= FOREGROUND_INTENSITY;
  // Swapped rather than COMMON_LVB_REVERSE_VIDEO, which not every console
  // draws.
  unsigned out = (attribute & kReverse) != 0 ? colour << 4 : colour;
  if ((attribute & kUnderline) != 0) out |= COMMON_LVB_UNDERSCORE;
  return static_cast<std::uint16_t>(out);
}

std::vector<ConsoleCell> console_cells(std::span<const std::uint16_t> chars,
                                       std::span<const std::uint16_t> attrs, int lines,
                                       const CellDecoder& decoder) {
  const auto count = static_cast<std::size_t>(std::max(lines, 0)) * kScreenColumns;
  std::vector<ConsoleCell> out(count);
  const auto char_at = [&](std::size_t i) {
    return i < chars.size() ? chars[i] : std::uint16_t{0x20};
  };
  const auto attr_at = [&](std::size_t i) {
    return static_cast<std::uint8_t>(i < attrs.size() ? attrs[i] & 0xFF : 0xE1);
  };
  for (std::size_t row = 0; row * kScreenColumns < count; ++row) {
    const std::size_t start = row * kScreenColumns;
    const std::size_t end = start + kScreenColumns;
    // A blank of the cell's own colours: reversed cells stay a bar.
    const auto blank = [&](std::size_t i) { out[i] = {L' ', console_attributes(attr_at(i))}; };
    // A cell that shows nothing but a blank, so that a wide glyph may take it.
    const auto free_cell = [&](std::size_t i) {
      if (i >= end) return false;
      if ((attr_at(i) & kVisible) == 0) return true;
      const Glyph glyph = decoder.decode(char_at(i));
      return glyph.cells == 1 && glyph.utf8 == " " && (attr_at(i) & kVerticalLine) == 0;
    };
    const auto both = [&](std::size_t i, const Glyph& glyph) {
      const wchar_t w = utf16_of(glyph.utf8);
      const std::uint16_t a = console_attributes(attr_at(i));
      out[i] = {w, static_cast<std::uint16_t>(a | COMMON_LVB_LEADING_BYTE)};
      out[i + 1] = {w, static_cast<std::uint16_t>(a | COMMON_LVB_TRAILING_BYTE)};
    };
    for (std::size_t i = start; i < end;) {
      const std::uint8_t attr = attr_at(i);
      const Glyph glyph = decoder.decode(char_at(i));
      if ((attr & kVisible) == 0 || glyph.cells == 0) {
        blank(i++);
      } else if (glyph.cells == 2) {
        // A left half without its right half beside it (or in the last
        // column) is as lost as a right half alone.
        if (i + 1 >= end || char_at(i + 1) != (char_at(i) | 0x8000)) {
          blank(i++);
        } else if (glyph.columns == 2) {
          both(i, glyph);
          i += 2;
        } else {
          out[i] = {utf16_of(glyph.utf8), console_attributes(attr)};
          blank(i + 1);
          i += 2;
        }
      } else if (glyph.columns == 2) {
        if (free_cell(i + 1)) {
          both(i, glyph);
          i += 2;
        } else {
          blank(i++);
        }
      } else if ((attr & kVerticalLine) != 0 && glyph.utf8 == " ") {
        out[i++] = {L'\u2502', console_attributes(attr)};
      } else {
        out[i++] = {utf16_of(glyph.utf8), console_attributes(attr)};
      }
    }
  }
  return out;
}

std::vector<CellRect> changed_rects(std::span<const ConsoleCell> shown,
                                    std::span<const ConsoleCell> next) {
  std::vector<CellRect> rects;
  const int rows = static_cast<int>(next.size() / kScreenColumns);
  const auto index = [](int row, int column) {
    return static_cast<std::size_t>(row) * kScreenColumns + static_cast<std::size_t>(column);
  };
  const auto differs = [&](std::size_t i) { return i >= shown.size() || shown[i] != next[i]; };
  // The halves marks at a cell in either frame.
  const auto halves = [&](int row, int column) {
    const std::size_t i = index(row, column);
    return (next[i].attributes | (i < shown.size() ? shown[i].attributes : 0)) & kHalves;
  };
  bool open = false;
  for (int row = 0; row < rows; ++row) {
    int left = -1;
    int right = -1;
    for (int c = 0; c < kScreenColumns; ++c) {
      if (!differs(index(row, c))) continue;
      if (left < 0) left = c;
      right = c;
    }
    if (left < 0) {
      open = false;
    } else if (open) {
      CellRect& last = rects.back();
      last.left = std::min(last.left, left);
      last.right = std::max(last.right, right);
      last.bottom = row;
    } else {
      rects.push_back({left, row, right, row});
      open = true;
    }
  }
  // A half written without its partner cuts the character in two: the
  // edges move out until no row of the rectangle splits one.
  for (CellRect& rect : rects) {
    for (bool moved = true; moved;) {
      moved = false;
      for (int row = rect.top; row <= rect.bottom; ++row) {
        if (rect.left > 0 && (halves(row, rect.left) & COMMON_LVB_TRAILING_BYTE) != 0) {
          --rect.left;
          moved = true;
        }
        if (rect.right < kScreenColumns - 1 &&
            (halves(row, rect.right) & COMMON_LVB_LEADING_BYTE) != 0) {
          ++rect.right;
          moved = true;
        }
      }
    }
  }
  return rects;
}

}  // namespace kumo::platform::win32
