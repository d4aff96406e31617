#include "platform/cell_glyph.h"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "platform/code_page.h"

namespace kumo::platform {
namespace {

constexpr std::size_t kRowCells = 94;  // JIS cells 21h-7Eh of a row
constexpr std::size_t kSingleBase = 0;
constexpr std::size_t kHalfBase = 256;  // JIS rows 9-11, one cell each
constexpr std::size_t kFullBase = kHalfBase + 3 * kRowCells;
constexpr std::size_t kRightHalf = kFullBase + kRowCells * kRowCells;
constexpr std::size_t kUnknownHalf = kRightHalf + 1;
constexpr std::size_t kUnknownFull = kUnknownHalf + 1;
constexpr std::size_t kEntryCount = kUnknownFull + 1;

constexpr char32_t kBlank = U' ';
constexpr char32_t kUnknownWide = U'\uFF1F';  // ？

// The PC-98's own glyphs at 80h-9Fh and E0h-FFh.
constexpr std::array<char32_t, 32> kGraphic80{
    U'\u2581', U'\u2582', U'\u2583', U'\u2584', U'\u2585', U'\u2586', U'\u2587', U'\u2588',  // ▁-█
    U'\u258F', U'\u258E', U'\u258D', U'\u258C', U'\u258B', U'\u258A', U'\u2589',  // ▏-▉
    U'\u253C', U'\u2534', U'\u252C', U'\u2524', U'\u251C',                        // ┼┴┬┤├
    U'\u2594', U'\u2500', U'\u2502', U'\u2595',                                   // ▔─│▕
    U'\u250C', U'\u2510', U'\u2514', U'\u2518',                                   // ┌┐└┘
    U'\u256D', U'\u256E', U'\u2570', U'\u256F',                                   // ╭╮╰╯
};
constexpr std::array<char32_t, 32> kGraphicE0{
    U'\u2550', U'\u255E', U'\u256A', U'\u2561',                                   // ═╞╪╡
    U'\u25E2', U'\u25E3', U'\u25E5', U'\u25E4',                                   // ◢◣◥◤
    U'\u2660', U'\u2665', U'\u2666', U'\u2663',                                   // ♠♥♦♣
    U'\u25CF', U'\u25CB', U'\u2571', U'\u2572', U'\u2573',                        // ●○╱╲╳
    U'\u5186', U'\u5E74', U'\u6708', U'\u65E5', U'\u6642', U'\u5206', U'\u79D2',  // 円年月日時分秒
    kBlank,    kBlank,    kBlank,    kBlank,    U'\\',     kBlank,    kBlank,    kBlank,
};

// Row 10 from 2A60h: kana that JIS X 0201 lacks, drawn half-width by the
// PC-98; Unicode has only their full-width forms.
constexpr std::array<char32_t, 31> kRow10Kana{
    U'ヰ', U'ヱ', U'ヮ', U'ヵ', U'ヶ', U'ヴ', U'ガ', U'ギ', U'グ', U'ゲ', U'ゴ',
    U'ザ', U'ジ', U'ズ', U'ゼ', U'ゾ', U'ダ', U'ヂ', U'ヅ', U'デ', U'ド', U'バ',
    U'パ', U'ビ', U'ピ', U'ブ', U'プ', U'ベ', U'ペ', U'ボ', U'ポ',
};

// Row 11 from 2B70h, after its box-drawing pieces. Narrow forms where
// Unicode has them: ´ ¨ ‘ “, ( ), ‹ ›, « », ｢ ｣; the black lenticular
// brackets 【】 exist only wide; 2B7Eh is a bar nearly the cell's width, ―.
constexpr std::array<char32_t, 15> kRow11Marks{
    U'\u00B4', U'\u00A8', U'\u2018', U'\u201C', U'(',      U')',      U'\u2039', U'\u203A',
    U'\u00AB', U'\u00BB', U'\uFF62', U'\uFF63', U'\u3010', U'\u3011', U'\u2015',
};

// Code points that terminals draw two columns wide (East Asian Wide and
// Fullwidth); ambiguous ones count as narrow, as in wcwidth and libvterm.
struct Range {
  char32_t first;
  char32_t last;
};
constexpr std::array<Range, 20> kWideRanges{{
    {0x1100, 0x115F},   {0x2329, 0x232A},   {0x2E80, 0x303E},   {0x3041, 0x33FF},
    {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},
    {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}, {0x16FE0, 0x18AFF}, {0x1B000, 0x1B2FF},
}};

std::uint8_t terminal_columns(char32_t cp) {
  for (const Range& range : kWideRanges) {
    if (cp >= range.first && cp <= range.last) return 2;
  }
  return 1;
}

bool is_private_use(char32_t cp) {
  return cp >= 0xE000 && cp <= 0xF8FF;
}

// JIS (j1, j2) as the Shift_JIS pair that code page 932 indexes.
std::pair<std::uint8_t, std::uint8_t> shift_jis_pair(unsigned j1, unsigned j2) {
  const unsigned s1 = (j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0);
  const unsigned s2 = (j1 & 1) != 0 ? j2 + (j2 < 0x60 ? 0x1F : 0x20) : j2 + 0x7E;
  return {static_cast<std::uint8_t>(s1), static_cast<std::uint8_t>(s2)};
}

template <typename Entry>
Entry make_entry(char32_t cp, std::uint8_t cells) {
  Entry entry{};
  unsigned char* out = reinterpret_cast<unsigned char*>(entry.bytes);
  if (cp < 0x80) {
    out[0] = static_cast<unsigned char>(cp);
    entry.size = 1;
  } else if (cp < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
    out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    entry.size = 2;
  } else if (cp < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
    out[1] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    entry.size = 3;
  } else {
    out[0] = static_cast<unsigned char>(0xF0 | cp >> 18);
    out[1] = static_cast<unsigned char>(0x80 | (cp >> 12 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    entry.size = 4;
  }
  entry.cells = cells;
  entry.columns = terminal_columns(cp);
  return entry;
}

char32_t single_byte_glyph(unsigned byte) {
  if (byte >= 0x20 && byte <= 0x7E) return static_cast<char32_t>(byte);
  if (byte >= 0x80 && byte <= 0x9F) return kGraphic80[byte - 0x80];
  if (byte >= 0xA1 && byte <= 0xDF) return static_cast<char32_t>(0xFF61 + (byte - 0xA1));
  if (byte >= 0xE0) return kGraphicE0[byte - 0xE0];
  return kBlank;  // control codes, 7Fh, A0h; the list screen writes 00h for a blank
}

char32_t half_width_glyph(unsigned row, unsigned cell) {
  switch (row) {
    case 9:                                // ASCII in the JIS X 0201 Roman forms
      if (cell == 0x5C) return U'\u00A5';  // ¥
      if (cell == 0x7E) return U'\u203E';  // ‾
      return static_cast<char32_t>(cell);
    case 10:
      if (cell <= 0x5F) return static_cast<char32_t>(0xFF61 + (cell - 0x21));
      return kRow10Kana[cell - 0x60];
    default:  // 11
      if (cell == 0x21) return kBlank;
      if (cell == 0x22) return U'\u301D';  // 〝
      if (cell == 0x23) return U'\u301F';  // 〟
      if (cell <= 0x6F) return static_cast<char32_t>(0x2500 + (cell - 0x24));
      return kRow11Marks[cell - 0x70];
  }
}

}  // namespace

CellDecoder::~CellDecoder() = default;

// Code page 932 holds JIS X 0208 with the NEC row 13 and the NEC-selected IBM
// rows 89-92 in one table, indexed by the Shift_JIS pair.
void CellDecoder::convert_row(unsigned row) const {
  if (!code_page_) code_page_ = std::make_unique<CodePage932>();
  const unsigned j1 = row + 0x20;
  for (unsigned j2 = 0x21; j2 <= 0x7E; ++j2) {
    Entry& entry = entries_[kFullBase + (row - 1) * kRowCells + (j2 - 0x21)];
    const auto [s1, s2] = shift_jis_pair(j1, j2);
    const char pair[2] = {static_cast<char>(s1), static_cast<char>(s2)};
    std::optional<char32_t> cp = code_page_->code_point(std::string_view(pair, 2));
    // Private use is where converters put user-defined and reserved rows;
    // the glyph would be nothing like the PC-98's.
    if (cp && is_private_use(*cp)) cp.reset();
    entry = make_entry<Entry>(cp.value_or(kUnknownWide), 2);
  }
  row_ready_[row] = true;
}

CellDecoder::CellDecoder() : entries_(kEntryCount), row_ready_(kRowCells + 1, false) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    entries_[kSingleBase + byte] = make_entry<Entry>(single_byte_glyph(byte), 1);
  }
  for (unsigned row = 9; row <= 11; ++row) {
    for (unsigned cell = 0x21; cell <= 0x7E; ++cell) {
      entries_[kHalfBase + (row - 9) * kRowCells + (cell - 0x21)] =
          make_entry<Entry>(half_width_glyph(row, cell), 1);
    }
  }

  entries_[kRightHalf] = Entry{{}, 0, 0, 0};
  entries_[kUnknownHalf] = make_entry<Entry>(U'?', 1);
  entries_[kUnknownFull] = make_entry<Entry>(kUnknownWide, 2);
}

Glyph CellDecoder::decode(std::uint16_t cell_code) const {
  const unsigned low = cell_code & 0xFFu;
  const unsigned high = cell_code >> 8;
  std::size_t index = kUnknownFull;
  if (high == 0) {
    index = kSingleBase + low;
  } else if ((high & 0x80) != 0) {
    index = kRightHalf;
  } else {
    const bool cell_valid = high >= 0x21 && high <= 0x7E;
    if (low >= 9 && low <= 11) {
      index = cell_valid ? kHalfBase + (low - 9) * kRowCells + (high - 0x21) : kUnknownHalf;
    } else if (cell_valid && low >= 1 && low <= kRowCells) {
      if (!row_ready_[low]) convert_row(low);
      index = kFullBase + (low - 1) * kRowCells + (high - 0x21);
    }
  }
  const Entry& entry = entries_[index];
  return Glyph{std::string(entry.bytes, entry.size), entry.cells, entry.columns};
}

std::string decode_row(const CellDecoder& decoder, std::span<const std::uint16_t> cells) {
  std::string text;
  for (const std::uint16_t cell : cells) {
    const Glyph glyph = decoder.decode(cell);
    if (glyph.cells != 0) text += glyph.utf8;
  }
  return text;
}

}  // namespace kumo::platform
