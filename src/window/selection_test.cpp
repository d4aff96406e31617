/*
 * Checks the selection from the mouse point to the text, and the bytes of a paste. The text tests
 * feed a real libvterm screen through Screen and build selections with press and drag, as the
 * window does; the tests of cell ranges, points and paste need no terminal.
 */
#include "selection.h"

#include <gtest/gtest.h>

#include <string>

#include "screen_frame.h"

namespace kumo::window {
namespace {

// A screen with these rows written from its top-left corner.
struct Screen {
  // UTF-8 has to be on before the text is written, or the kanji would not arrive as single
  // characters. The reset prepares the screen and also comes before the input.
  explicit Screen(const std::string& text) : vt(vterm_new(kRows, kColumns)) {
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, text.data(), text.size());
  }
  // vterm_free releases the screen along with the terminal, so the screen needs no call of its
  // own. A copy would free both twice, which is why copying is deleted.
  ~Screen() { vterm_free(vt); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  VTerm* vt;
  VTermScreen* screen;
};

Selection dragged(VTermPos from, VTermPos to) {
  Selection selection = press(from);
  drag(selection, to);
  return selection;
}

TEST(WindowSelection, TakesTheCellsInReadingOrderAsUtf8) {
  // HELLO fills columns 0-4 and world 9-13. In row 1 the two kanji take columns 0-3, so the second
  // one starts at column 2 and the letter after the blank is at column 5.
  Screen screen("HELLO    world   \r\n漢字 and more\r\nthird line");
  struct Case {
    const char* name;
    VTermPos from, to;
    std::string text;
  };
  // Both ends are inclusive, so columns 1 to 3 of HELLO give ELL. Three blank rows give two line
  // feeds, because the last row gets none.
  const Case cases[] = {
      {"within a row", {0, 1}, {0, 3}, "ELL"},
      {"dragged backwards", {0, 3}, {0, 1}, "ELL"},
      {"blanks at a row's end dropped", {0, 9}, {0, 30}, "world"},
      {"over rows", {0, 9}, {2, 4}, "world\n漢字 and more\nthird"},
      {"upwards over rows", {2, 4}, {0, 9}, "world\n漢字 and more\nthird"},
      {"a full-width character from its left cell", {1, 2}, {1, 5}, "字 a"},
      {"blank rows", {3, 0}, {5, 79}, "\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(selection_text(dragged(c.from, c.to), screen.screen), c.text);
  }
  // A full-width character's right cell alone adds nothing.
  EXPECT_EQ(selection_text(Selection{{1, 1}, {1, 1}, true}, screen.screen), "");
}

TEST(WindowSelection, APressAloneSelectsNothing) {
  Screen screen("HELLO");
  // Anchor and head are the same cell here, but shown is still false, and that flag is what
  // counts.
  const Selection selection = press({0, 1});
  EXPECT_FALSE(selected(selection, {0, 1}));
  EXPECT_EQ(selection_text(selection, screen.screen), "");
  // Back on the anchor after a drag, the one cell stays selected.
  Selection back = dragged({0, 1}, {0, 3});
  drag(back, {0, 1});
  EXPECT_EQ(selection_text(back, screen.screen), "E");
}

TEST(WindowSelection, SelectedCellsRunFromTheFirstToTheLast) {
  // The drag runs upwards, so the head comes first in reading order: row 1 from column 10, all of
  // row 2, and row 3 up to column 70.
  const Selection selection = dragged({3, 70}, {1, 10});
  struct Case {
    VTermPos cell;
    bool in;
  };
  const Case cases[] = {{{1, 9}, false}, {{1, 10}, true},  {{1, 79}, true},  {{2, 0}, true},
                        {{3, 70}, true}, {{3, 71}, false}, {{0, 50}, false}, {{4, 0}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(selected(selection, c.cell), c.in) << c.cell.row << "," << c.cell.col;
  }
}

TEST(WindowSelection, PointsOfTheScreenAreItsCellsClamped) {
  struct Case {
    int x, y;
    VTermPos cell;
  };
  // Cells are 8 x 16 pixels: 639 / 8 is 79 and 399 / 16 is 24, the last cell. The point (-3, 900)
  // lies outside on both axes and lands in the first column of the last row.
  const Case cases[] = {
      {0, 0, {0, 0}}, {7, 15, {0, 0}}, {8, 16, {1, 1}}, {639, 399, {24, 79}}, {-3, 900, {24, 0}}};
  for (const Case& c : cases) {
    const VTermPos cell = cell_at(c.x, c.y);
    EXPECT_EQ(cell.row, c.cell.row) << c.x << "," << c.y;
    EXPECT_EQ(cell.col, c.cell.col) << c.x << "," << c.y;
  }
}

TEST(WindowPaste, SendsTheTextAsTypedAndBracketedWhenAskedFor) {
  struct Case {
    const char* name;
    std::string clipboard;
    bool bracketed;
    std::string bytes;
  };
  // Without its ESC the pasted end of the bracket is plain text, so the real one at the end closes
  // the paste. C2 9B is a C1 control and goes as a pair, while C2 A0, the no-break space, stays.
  // That literal is split after \x9b because the 2 would otherwise be read as a further hex digit.
  const Case cases[] = {
      {"plain", "dir /w", false, "dir /w"},
      {"bracketed", "dir /w", true, "\x1b[200~dir /w\x1b[201~"},
      {"line ends as RETURN", "a\nb\r\nc\rd", false, "a\rb\rc\rd"},
      {"UTF-8 and TAB kept", "漢\tx", true, "\x1b[200~漢\tx\x1b[201~"},
      {"the bracket's end cannot be pasted", "x\x1b[201~rm *\n", true,
       "\x1b[200~x[201~rm *\r\x1b[201~"},
      {"C0, DEL and C1 controls dropped",
       "a\x03\x7f\xc2\x9b"
       "2Jb\xc2\xa0",
       false, "a2Jb\xc2\xa0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paste_bytes(c.clipboard, c.bracketed), c.bytes);
  }
}

}  // namespace
}  // namespace kumo::window
