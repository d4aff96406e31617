#include "platform/win32/console_cells.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace kumo::platform::win32 {
namespace {

constexpr std::uint16_t kWhite = 0xE1;
constexpr std::uint16_t kBright =
    FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY;

TEST(ConsoleCells, AttributeBytes) {
  struct Case {
    std::uint8_t attribute;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {0xE1, kBright},
      {0x21, FOREGROUND_BLUE | FOREGROUND_INTENSITY},
      {0x41, FOREGROUND_RED | FOREGROUND_INTENSITY},
      {0x81, FOREGROUND_GREEN | FOREGROUND_INTENSITY},
      {0x01, 0},  // black stays black, not the grey of intensity alone
      {0xC5, BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_INTENSITY},  // yellow bar
      {0xE9, kBright | COMMON_LVB_UNDERSCORE},
      {0xE3, kBright},  // blink has no console form
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console_attributes(c.attribute), c.expected) << std::hex << int{c.attribute};
  }
}

// One row of cells: words placed from column 0, the rest blanks.
struct Row {
  std::vector<std::uint16_t> chars = std::vector<std::uint16_t>(80, 0x20);
  std::vector<std::uint16_t> attrs = std::vector<std::uint16_t>(80, kWhite);
  Row& put(int column, std::uint16_t code, std::uint16_t attr = kWhite) {
    chars[static_cast<std::size_t>(column)] = code;
    attrs[static_cast<std::size_t>(column)] = attr;
    return *this;
  }
  // The full-width JIS character (j1, j2) as its two halves.
  Row& kanji(int column, unsigned jis) {
    const auto left = static_cast<std::uint16_t>((jis & 0xFF) << 8 | ((jis >> 8) - 0x20));
    put(column, left);
    return put(column + 1, static_cast<std::uint16_t>(left | 0x8000));
  }
};

// The first columns of a row as glyphs, and as halves marks: L leading,
// T trailing, . neither.
std::pair<std::wstring, std::string> dump(const std::vector<ConsoleCell>& cells, int columns) {
  std::wstring glyphs;
  std::string halves;
  for (int c = 0; c < columns; ++c) {
    const ConsoleCell& cell = cells[static_cast<std::size_t>(c)];
    glyphs += cell.glyph;
    halves += (cell.attributes & COMMON_LVB_LEADING_BYTE) != 0    ? 'L'
              : (cell.attributes & COMMON_LVB_TRAILING_BYTE) != 0 ? 'T'
                                                                  : '.';
  }
  return {glyphs, halves};
}

TEST(ConsoleCells, GlyphsOfARow) {
  struct Case {
    const char* name;
    Row row;
    std::wstring glyphs;
    std::string halves;
  };
  const Case cases[] = {
      {"ascii", Row().put(0, 'A').put(1, 'b'), L"Ab  ", "...."},
      {"kanji over two cells", Row().kanji(1, 0x3441), L" \u6F22\u6F22 ", ".LT."},
      {"right half alone", Row().put(1, 0xC114), L"    ", "...."},
      {"left half alone", Row().put(1, 0x4114).put(2, 'x'), L"  x ", "...."},
      // Greek is full-width on the PC-98 but one column in the console's font.
      {"narrow full-width", Row().kanji(0, 0x2641), L"\u03B1   ", "...."},
      {"yen sign before a blank", Row().put(0, 0xF1), L"\u5186\u5186  ", "LT.."},
      {"yen sign before a character", Row().put(0, 0xF1).put(1, 'x'), L" x  ", "...."},
      {"box drawing", Row().put(0, 0x98).put(1, 0x95).put(2, 0x99), L"\u250C\u2500\u2510 ", "...."},
      {"half-width katakana", Row().put(0, 0xB1), L"\uFF71   ", "...."},
      {"secret", Row().put(0, 'S', 0xE0), L"    ", "...."},
      {"vertical line on a blank", Row().put(2, ' ', kWhite | 0x10), L"  \u2502 ", "...."},
      // The bit draws a line only where nothing else is.
      {"vertical line on a character", Row().put(2, 'v', kWhite | 0x10), L"  v ", "...."},
  };
  const CellDecoder decoder;
  for (const Case& c : cases) {
    const auto cells = console_cells(c.row.chars, c.row.attrs, 1, decoder);
    ASSERT_EQ(cells.size(), 80u);
    const auto [glyphs, halves] = dump(cells, 4);
    EXPECT_EQ(glyphs, c.glyphs) << c.name;
    EXPECT_EQ(halves, c.halves) << c.name;
  }
}

TEST(ConsoleCells, AttributesFollowTheCell) {
  const CellDecoder decoder;
  Row row;
  row.put(0, 'R', 0xC5).kanji(78, 0x3441);
  row.attrs[78] = 0x21;
  const auto cells = console_cells(row.chars, row.attrs, 1, decoder);
  EXPECT_EQ(cells[0].attributes, BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_INTENSITY);
  // Both halves take the left half's attribute, as the PC-98 draws them.
  EXPECT_EQ(cells[78].attributes, FOREGROUND_BLUE | FOREGROUND_INTENSITY | COMMON_LVB_LEADING_BYTE);
  EXPECT_EQ(cells[79].attributes,
            FOREGROUND_BLUE | FOREGROUND_INTENSITY | COMMON_LVB_TRAILING_BYTE);
}

TEST(ConsoleCells, ShortPlanesReadAsBlanks) {
  const CellDecoder decoder;
  const std::vector<std::uint16_t> chars = {'x'};
  const auto cells = console_cells(chars, {}, 2, decoder);
  ASSERT_EQ(cells.size(), 160u);
  EXPECT_EQ(cells[0], (ConsoleCell{L'x', kBright}));
  EXPECT_EQ(cells[159], (ConsoleCell{L' ', kBright}));
}

TEST(ConsoleCells, ChangedRectangles) {
  constexpr int kLines = 6;
  const std::vector<ConsoleCell> blank(80 * kLines, ConsoleCell{L' ', kBright});
  const auto at = [](int row, int column) { return static_cast<std::size_t>(row * 80 + column); };
  const auto with = [&](std::vector<std::pair<int, int>> cells) {
    auto out = blank;
    for (auto [row, column] : cells) out[at(row, column)].glyph = L'x';
    return out;
  };
  // A kanji in cells 10-11 of row 3.
  auto kanji = blank;
  kanji[at(3, 10)] = {L'\u6F22', kBright | COMMON_LVB_LEADING_BYTE};
  kanji[at(3, 11)] = {L'\u6F22', kBright | COMMON_LVB_TRAILING_BYTE};
  auto kanji_changed = kanji;
  kanji_changed[at(3, 11)].attributes |= BACKGROUND_BLUE;
  auto kanji_below = kanji;
  kanji_below[at(2, 11)].glyph = L'x';
  kanji_below[at(3, 40)].glyph = L'x';

  struct Case {
    const char* name;
    std::vector<ConsoleCell> shown, next;
    std::vector<CellRect> expected;
  };
  const Case cases[] = {
      {"nothing changed", blank, blank, {}},
      {"one cell", blank, with({{2, 10}}), {{10, 2, 10, 2}}},
      {"adjacent rows merge", blank, with({{1, 5}, {2, 70}}), {{5, 1, 70, 2}}},
      {"a gap row splits", blank, with({{1, 5}, {3, 7}}), {{5, 1, 5, 1}, {7, 3, 7, 3}}},
      {"trailing half takes its leading half", kanji, kanji_changed, {{10, 3, 11, 3}}},
      {"a kanji that goes", kanji, blank, {{10, 3, 11, 3}}},
      // Rows 2 and 3 merge into columns 11-40, and row 3 holds half a kanji in 11.
      {"merged edge widens for another row", kanji, kanji_below, {{10, 2, 40, 3}}},
      {"nothing shown yet", {}, blank, {{0, 0, 79, kLines - 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(changed_rects(c.shown, c.next), c.expected) << c.name;
}

}  // namespace
}  // namespace kumo::platform::win32
