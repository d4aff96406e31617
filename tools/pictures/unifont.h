#pragma once
// GNU Unifont's .hex bitmaps ("XXXX:hexbits" lines): 32 hex digits are an
// 8x16 glyph, 64 digits a 16x16 one, rows top to bottom.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kumo::pictures {

// One glyph's rows, the leftmost pixel in the highest bit used: bit 7 of an
// 8-wide row, bit 15 of a 16-wide one.
struct GlyphBits {
  std::uint8_t width = 8;  // 8 or 16
  std::array<std::uint16_t, 16> rows{};

  bool pixel(int x, int y) const { return ((rows[y] >> (width - 1 - x)) & 1) != 0; }
  friend bool operator==(const GlyphBits&, const GlyphBits&) = default;
};

struct HexGlyph {
  char32_t code_point = 0;
  GlyphBits bits;
};

// A line of a .hex file; nullopt for anything else (a comment, a glyph of
// another size, a malformed line).
std::optional<HexGlyph> parse_hex_line(std::string_view line);

using GlyphTable = std::unordered_map<char32_t, GlyphBits>;

// The two Unifont files: the base font and its Japanese variant, whose
// ideographs and kana follow the JIS forms the PC-98 drew.
struct Unifont {
  GlyphTable base;
  GlyphTable japanese;
};

struct FontLoad {
  std::optional<Unifont> font;
  std::string error;  // what was missing, when font is empty
};

// Reads unifont.hex and unifont_jp.hex from dir (Debian puts them in
// /usr/share/unifont).
FontLoad load_unifont(const std::filesystem::path& dir);

inline const std::filesystem::path kDebianUnifontDir = "/usr/share/unifont";

// The glyph for a code point: the Japanese one for CJK code points, else the
// base one, else whichever file has it; nullptr when neither does.
const GlyphBits* glyph_for(const Unifont& font, char32_t code_point);

}  // namespace kumo::pictures
