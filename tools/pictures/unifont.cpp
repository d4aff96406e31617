/*
 * Parses Unifont .hex text into two in-memory glyph tables and answers lookups by code point.
 * load_unifont must succeed first; glyph_for then searches both tables, in an order set by the
 * code point's range. Nothing is cached here, so the caller owns the loaded font.
 */
#include "unifont.h"

#include <charconv>
#include <fstream>

namespace kumo::pictures {
namespace {

std::optional<unsigned> hex_value(std::string_view digits) {
  unsigned value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // from_chars stops at the first non-hex character and still reports success, so "1G" would pass
  // as 1 without the end check.
  if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty())
    return std::nullopt;
  return value;
}

// Kana, ideographs, their punctuation and the full-width forms: where the
// Japanese file's glyphs differ from the base font's Chinese-leaning ones.
bool is_cjk(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF);
}

std::optional<GlyphTable> read_table(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  GlyphTable table;
  std::string line;
  while (std::getline(in, line)) {
    // Unparsable lines are skipped, and a repeated code point keeps its last glyph. A readable
    // file with no glyphs gives an empty table, not nullopt.
    if (auto glyph = parse_hex_line(line)) table[glyph->code_point] = glyph->bits;
  }
  return table;
}

}  // namespace

std::optional<HexGlyph> parse_hex_line(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto code_point = hex_value(line.substr(0, colon));
  const std::string_view bits = line.substr(colon + 1);
  if (!code_point || (bits.size() != 32 && bits.size() != 64)) return std::nullopt;

  HexGlyph glyph;
  glyph.code_point = static_cast<char32_t>(*code_point);
  glyph.bits.width = bits.size() == 32 ? 8 : 16;
  const std::size_t digits = glyph.bits.width / 4;
  for (std::size_t row = 0; row < 16; ++row) {
    // The length check above keeps this in range: at 16 wide, row 15 takes digits 60 to 63 of 64.
    const auto value = hex_value(bits.substr(row * digits, digits));
    if (!value) return std::nullopt;
    glyph.bits.rows[row] = static_cast<std::uint16_t>(*value);
  }
  return glyph;
}

FontLoad load_unifont(const std::filesystem::path& dir) {
  FontLoad load;
  auto base = read_table(dir / "unifont.hex");
  auto japanese = read_table(dir / "unifont_jp.hex");
  if (!base || !japanese) {
    // When both files are unreadable, only unifont.hex is named.
    load.error = "cannot read " + (dir / (base ? "unifont_jp.hex" : "unifont.hex")).string() +
                 " (Debian's unifont package installs it)";
    return load;
  }
  load.font = Unifont{std::move(*base), std::move(*japanese)};
  return load;
}

const GlyphBits* glyph_for(const Unifont& font, char32_t code_point) {
  const GlyphTable& first = is_cjk(code_point) ? font.japanese : font.base;
  const GlyphTable& second = is_cjk(code_point) ? font.base : font.japanese;
  // The pointer refers into font's own table, so it must not outlive font.
  if (auto it = first.find(code_point); it != first.end()) return &it->second;
  if (auto it = second.find(code_point); it != second.end()) return &it->second;
  return nullptr;
}

}  // namespace kumo::pictures
