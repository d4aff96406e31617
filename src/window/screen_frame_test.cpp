// The window's frame of a selector screen against the pictures' painting of
// the same planes: the planes go through the POSIX renderer as it writes to
// kumo-window, into libvterm, and out through the cell painter.

#include "screen_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cell_glyph.h"
#include "platform/posix/renderer.h"
#include "screen_image.h"

namespace kumo::window {
namespace {

const pictures::FontLoad& debian_unifont() {
  static const pictures::FontLoad load = pictures::load_unifont(pictures::kDebianUnifontDir);
  return load;
}

struct Cell {
  int row;
  int column;
  std::uint16_t code;
  std::uint8_t attr;
};

// Attribute bytes: bit 0 visible, 1 blink, 2 reverse, 3 underline, 4 the
// vertical line, 5-7 the colour.
constexpr Cell kCells[] = {
    {3, 2, 'A', 0xE1},     {3, 4, 'S', 0xE0},      // secret
    {3, 5, 'S', 0xE4},                             // secret, reversed: the colour shows
    {3, 6, ' ', 0xF0},                             // secret with the line: neither shows
    {3, 7, 'B', 0xE3},                             // blink
    {3, 8, 'b', 0x47},                             // blink, reversed, red
    {3, 10, 'C', 0xF1},                            // the line over a glyph
    {3, 11, ' ', 0xF1},                            // the line alone
    {3, 12, 0x98, 0xB1},                           // the line over a box corner, cyan
    {3, 13, 'D', 0x35},                            // the line, reversed, magenta
    {3, 14, 'd', 0x3D},                            // the line, reversed and underlined
    {3, 15, 'E', 0x89},                            // underline, green
    {3, 17, 0x421C, 0xC1},                         // 実 over two cells, yellow
    {3, 18, 0xC21C, 0xC1}, {3, 20, 0x421C, 0xD1},  // 実 at a box's edge
    {3, 21, 0xC21C, 0xD1}, {3, 23, 0x421C, 0xC3},  // 実 blinking
    {3, 24, 0xC21C, 0xC3}, {5, 0, 0x96, 0xE1},     // the terminal's │ and the line beside it
    {5, 1, ' ', 0xF1},     {5, 79, ' ', 0xF1},
};

pictures::TextScreen screen_of(bool hide_blinking) {
  pictures::TextScreen screen;
  screen.lines = kRows;
  screen.chars.assign(kColumns * kRows, 0x0020);
  screen.attrs.assign(kColumns * kRows, 0xE1);
  for (const Cell& cell : kCells) {
    const auto i = static_cast<std::size_t>(cell.row * kColumns + cell.column);
    screen.chars[i] = cell.code;
    screen.attrs[i] = cell.attr;
    if (hide_blinking && (cell.attr & 0x02) != 0) screen.attrs[i] &= 0xFE;
  }
  for (int colour = 0; colour < 8; ++colour) {
    const auto i = static_cast<std::size_t>(7 * kColumns + 40 + colour);
    screen.chars[i] = static_cast<std::uint16_t>('a' + colour);
    screen.attrs[i] = static_cast<std::uint8_t>(colour << 5 | 0x01);
    screen.chars[i + 10] = static_cast<std::uint16_t>('a' + colour);
    screen.attrs[i + 10] = static_cast<std::uint8_t>(colour << 5 | 0x05);
  }
  return screen;
}

int on_move_cursor(VTermPos pos, VTermPos, int visible, void* user) {
  auto& cursor = *static_cast<CursorState*>(user);
  cursor.pos = pos;
  cursor.visible = visible != 0;
  return 1;
}

int on_property(VTermProp prop, VTermValue* value, void* user) {
  return cursor_property(*static_cast<CursorState*>(user), prop, *value) ? 1 : 0;
}

// What kumo-window shows of the screen as the selector sends it there.
pictures::Image window_frame(const pictures::TextScreen& text, bool blink_on,
                             const Selection& selection = {}) {
  platform::posix::Frame frame;
  frame.lines = kRows;
  frame.chars = text.chars;
  frame.attrs = text.attrs;
  frame.in_kumo_window = true;
  if (text.cursor) {
    frame.cursor_visible = true;
    frame.cursor_offset =
        static_cast<std::uint16_t>((text.cursor->row * 80 + text.cursor->column) * 2);
    frame.cursor_form = text.cursor->form;
  }
  platform::posix::TerminalView view;
  const std::string bytes = platform::posix::render(view, frame, platform::CellDecoder{});

  VTerm* vt = vterm_new(kRows, kColumns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  CursorState cursor;
  VTermScreenCallbacks callbacks{};
  callbacks.movecursor = on_move_cursor;
  callbacks.settermprop = on_property;
  vterm_screen_set_callbacks(screen, &callbacks, &cursor);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, bytes.data(), bytes.size());
  pictures::Image image = paint_frame(screen, cursor, *debian_unifont().font, blink_on, selection);
  vterm_free(vt);
  return image;
}

// The first differing pixel, for the failure message.
std::string first_difference(const pictures::Image& a, const pictures::Image& b) {
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.at(x, y) != b.at(x, y)) {
        return "cell " + std::to_string(x / 8) + "," + std::to_string(y / 16) + " pixel " +
               std::to_string(x % 8) + "," + std::to_string(y % 16);
      }
    }
  }
  return "none";
}

TEST(WindowFrame, DrawsEveryAttributeAsThePicturesPaintTheMachine) {
  if (!debian_unifont().font) GTEST_SKIP() << debian_unifont().error;
  const platform::CellDecoder decoder;
  struct Case {
    const char* name;
    std::optional<pictures::Cursor> cursor;
  };
  const Case cases[] = {
      {"no cursor", std::nullopt},
      {"insert mode's block", pictures::Cursor{30, 7, platform::CursorForm::block}},
      {"overwrite mode's bar", pictures::Cursor{2, 3, platform::CursorForm::underline}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pictures::TextScreen shown = screen_of(false);
    shown.cursor = c.cursor;
    pictures::TextScreen hidden = screen_of(true);  // the blinking half that hides
    const pictures::Image expected_shown = pictures::paint_screen(
        shown, decoder, *debian_unifont().font, 1, pictures::LineForm::left_edge);
    const pictures::Image expected_hidden = pictures::paint_screen(
        hidden, decoder, *debian_unifont().font, 1, pictures::LineForm::left_edge);
    const pictures::Image on = window_frame(shown, true);
    const pictures::Image off = window_frame(shown, false);
    EXPECT_TRUE(on == expected_shown) << first_difference(on, expected_shown);
    EXPECT_TRUE(off == expected_hidden) << first_difference(off, expected_hidden);
  }
}

// The characters that the PC-98 draws in one cell but Unicode has only wide
// (円年月日時分秒, JIS row 10's further kana, 〝〟 of row 11) take one cell in
// the window too, narrowed, whatever their neighbours: beside a letter, each
// other, a blank they would spread over in a terminal, the last column.
TEST(WindowFrame, DrawsThePc98sOneCellCharactersInOneCell) {
  if (!debian_unifont().font) GTEST_SKIP() << debian_unifont().error;
  constexpr Cell kOneCell[] = {
      {4, 0, 0xF1, 0xE1},    {4, 1, ' ', 0xE1},    // 円 before a blank
      {4, 3, 0xF2, 0xE1},    {4, 4, 0xF3, 0xE1},   // 年月
      {4, 6, 0xF7, 0xE1},    {4, 7, 'A', 0xE1},    // 秒 before a letter
      {4, 9, 0xF5, 0xF1},    {4, 10, 0xF6, 0xC5},  // 時 with the line; 分 reversed
      {4, 12, 0xF4, 0xE3},                         // 日 blinking
      {4, 14, 0x600A, 0xE1}, {4, 15, 'k', 0xE1},   // row-10 kana ヰ
      {4, 17, 0x7E0A, 0xE1}, {4, 18, 0x220B, 0xA1}, {4, 19, 0x230B, 0xA1},  // the last kana, 〝〟
      {4, 79, 0xF6, 0xE1},  // 分 in the last column
  };
  pictures::TextScreen screen;
  screen.lines = kRows;
  screen.chars.assign(kColumns * kRows, 0x0020);
  screen.attrs.assign(kColumns * kRows, 0xE1);
  for (const Cell& cell : kOneCell) {
    const auto i = static_cast<std::size_t>(cell.row * kColumns + cell.column);
    screen.chars[i] = cell.code;
    screen.attrs[i] = cell.attr;
  }
  const pictures::Image painted = pictures::paint_screen(
      screen, platform::CellDecoder{}, *debian_unifont().font, 1, pictures::LineForm::left_edge);
  const pictures::Image shown = window_frame(screen, true);
  EXPECT_TRUE(shown == painted) << first_difference(shown, painted);
}

// The selection shows as the cells reversed, from the cell pressed to the
// cell under the pointer in reading order.
TEST(WindowFrame, SelectedCellsShowReversed) {
  if (!debian_unifont().font) GTEST_SKIP() << debian_unifont().error;
  Selection selection = press({3, 12});
  drag(selection, {2, 70});
  pictures::TextScreen expected = screen_of(false);
  for (int i = 2 * kColumns + 70; i <= 3 * kColumns + 12; ++i)
    expected.attrs[static_cast<std::size_t>(i)] ^= 0x04;
  const pictures::Image painted = pictures::paint_screen(
      expected, platform::CellDecoder{}, *debian_unifont().font, 1, pictures::LineForm::left_edge);
  const pictures::Image shown = window_frame(screen_of(false), true, selection);
  EXPECT_TRUE(shown == painted) << first_difference(shown, painted);
}

}  // namespace
}  // namespace kumo::window
