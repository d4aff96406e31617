#pragma once
// kumo-window's form of a character that the PC-98 draws in one cell but
// Unicode has only wide (円年月日時分秒 F1h-F7h, the further kana of JIS row
// 10, 〝〟【】 of row 11), which a terminal shows only over two free columns.
// Inside the window the selector sends it as U+F0000 + its code point, in
// the private plane 15, which terminals give one column; the window draws
// the character narrowed into that cell. Other terminals never get it.

#include <string>
#include <string_view>

namespace kumo::platform::posix {

inline constexpr char32_t kOneCellPlane = 0xF0000;

// The character a one-cell form stands for; any other code point itself.
constexpr char32_t from_one_cell_form(char32_t cp) {
  return cp >= kOneCellPlane && cp < kOneCellPlane + 0x10000 ? cp - kOneCellPlane : cp;
}

// The one-cell form's UTF-8 for the UTF-8 of a character of U+0800-U+FFFF
// (three bytes); other text as it is.
inline std::string one_cell_form(std::string_view utf8) {
  if (utf8.size() != 3 || (static_cast<unsigned char>(utf8[0]) & 0xF0) != 0xE0)
    return std::string(utf8);
  auto byte = [&](std::size_t i) { return static_cast<char32_t>(utf8[i]) & 0x3F; };
  const char32_t cp =
      kOneCellPlane | (static_cast<char32_t>(utf8[0]) & 0x0F) << 12 | byte(1) << 6 | byte(2);
  return {static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
          static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
}

}  // namespace kumo::platform::posix
