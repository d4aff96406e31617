#include "platform/code_page.h"

#include <algorithm>
#include <cstddef>

namespace kumo::platform {

namespace {

// ASCII reads the same in both (5Ch and 7Eh stay themselves in code page
// 932 too); most names are ASCII, and the host's converter would dominate a
// directory read.
bool plain_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The code point of UTF-8 that holds exactly one, as the converters make it.
std::optional<char32_t> single_code_point(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  const unsigned first = byte(0);
  std::size_t size = 1;
  char32_t cp = first;
  if (first >= 0xF0) {
    size = 4;
    cp = first & 0x07u;
  } else if (first >= 0xE0) {
    size = 3;
    cp = first & 0x0Fu;
  } else if (first >= 0xC0) {
    size = 2;
    cp = first & 0x1Fu;
  }
  if (utf8.size() != size) return std::nullopt;
  for (std::size_t i = 1; i < size; ++i) cp = cp << 6 | (byte(i) & 0x3Fu);
  return cp;
}

}  // namespace

std::optional<std::string> CodePage932::to_utf8(std::string_view cp932) const {
  if (plain_ascii(cp932)) return std::string(cp932);
  return host_to_utf8(cp932);
}

std::optional<std::string> CodePage932::from_utf8(std::string_view utf8) const {
  if (plain_ascii(utf8)) return std::string(utf8);
  return host_from_utf8(utf8);
}

std::optional<char32_t> CodePage932::code_point(std::string_view cp932) const {
  if (cp932.empty() || cp932.size() > 2) return std::nullopt;
  const auto utf8 = to_utf8(cp932);
  if (!utf8) return std::nullopt;
  return single_code_point(*utf8);
}

}  // namespace kumo::platform
