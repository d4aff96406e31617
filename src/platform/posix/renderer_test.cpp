#include "platform/posix/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kumo::platform::posix {
namespace {

constexpr int kColumns = 80;
constexpr char32_t kCovered = 0xFFFF;  // the column a wide glyph spills into

// How a terminal cell should look.
struct Look {
  int fg = 7;  // ANSI colour index
  bool reverse = false;
  bool underline = false;
  bool blink = false;
};

// The attributes these tests use, with what they must look like, written
// out rather than computed.
Look look_of(std::uint8_t attr) {
  struct Known {
    std::uint8_t attr;
    Look look;
  };
  static constexpr Known kKnown[] = {
      {0xE1, {7}},
      {0xF1, {7}},
      {0xE5, {7, true}},
      {0xA5, {6, true}},
      {0x85, {2, true}},
      {0xA1, {6}},
      {0xC1, {3}},
      {0x00, {0}},
      {0xE0, {7}},
      {0xF0, {7}},
      {0x01, {0}},
      {0x21, {4}},
      {0x41, {1}},
      {0x61, {5}},
      {0x81, {2}},
      {0xE3, {7, false, false, true}},
      {0xE9, {7, false, true}},
      {0xEF, {7, true, true, true}},
      {0x3F, {4, true, true, true}},
  };
  for (const Known& known : kKnown) {
    if (known.attr == attr) return known.look;
  }
  ADD_FAILURE() << "no look listed for attribute " << int{attr};
  return {};
}

struct Seen {
  char32_t ch = U' ';
  Look look;
};

std::uint16_t left_half(std::uint16_t jis) {
  return static_cast<std::uint16_t>((jis & 0xFF) << 8 | ((jis >> 8) - 0x20));
}
std::uint16_t right_half(std::uint16_t jis) {
  return static_cast<std::uint16_t>(left_half(jis) | 0x8000);
}

// A frame built cell by cell, with what each terminal column must show.
class Screen {
 public:
  explicit Screen(std::uint16_t lines) {
    frame.lines = lines;
    frame.chars.assign(std::size_t{kColumns} * lines, 0x0020);
    frame.attrs.assign(std::size_t{kColumns} * lines, 0xE1);
    expected.assign(std::size_t{kColumns} * lines, Seen{});
  }

  // Single-byte cell codes and the glyph each must show.
  Screen& bytes(int row, int column, std::string_view codes, std::uint8_t attr,
                std::u32string_view shown) {
    EXPECT_EQ(codes.size(), shown.size()) << "bad fixture at row " << row;
    for (std::size_t i = 0; i < codes.size() && i < shown.size(); ++i) {
      set(index(row, column) + i, static_cast<std::uint8_t>(codes[i]), attr, shown[i]);
    }
    return *this;
  }

  // Full-width JIS characters, two cells each, shown as one wide glyph.
  Screen& full(int row, int column, std::initializer_list<std::uint16_t> jis, std::uint8_t attr,
               std::u32string_view shown) {
    EXPECT_EQ(jis.size(), shown.size()) << "bad fixture at row " << row;
    std::size_t i = index(row, column);
    std::size_t k = 0;
    for (const std::uint16_t code : jis) {
      set(i, left_half(code), attr, shown[k++]);
      set(i + 1, right_half(code), attr, kCovered);
      i += 2;
    }
    return *this;
  }

  // Colours cells and keeps their characters, as a highlight bar does.
  Screen& paint(int row, int column, int count, std::uint8_t attr) {
    for (std::size_t i = index(row, column); count-- > 0; ++i) {
      frame.attrs[i] = attr;
      expected[i].look = look_of(attr);
    }
    return *this;
  }

  Screen& cursor(bool visible, int row, int column, CursorForm form) {
    frame.cursor_visible = visible;
    frame.cursor_offset = static_cast<std::uint16_t>(row * 160 + column * 2);
    frame.cursor_form = form;
    return *this;
  }

  // A column whose glyph a change elsewhere takes away.
  Screen& expect(int row, int column, char32_t shown) {
    expected[index(row, column)].ch = shown;
    return *this;
  }

  void set(std::size_t i, std::uint16_t code, std::uint8_t attr, char32_t shown) {
    frame.chars[i] = code;
    frame.attrs[i] = attr;
    expected[i] = Seen{shown, look_of(attr)};
  }

  static std::size_t index(int row, int column) {
    return static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column);
  }

  Frame frame;
  std::vector<Seen> expected;
};

// libvterm as the terminal the bytes go to.
class Terminal {
 public:
  explicit Terminal(int lines) : vt_(vterm_new(lines, kColumns)), lines_(lines) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks callbacks = [] {
      VTermScreenCallbacks c{};
      c.settermprop = &Terminal::on_property;
      return c;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Terminal() { vterm_free(vt_); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // Every cell that differs from what the screen expects, one per line.
  std::string differences(const Screen& screen) const {
    std::string report;
    int count = 0;
    for (int row = 0; row < lines_; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        const Seen& want = screen.expected[Screen::index(row, column)];
        const char32_t ch = cell.chars[0] == 0xFFFFFFFFu ? kCovered
                            : cell.chars[0] == 0         ? U' '
                                                         : static_cast<char32_t>(cell.chars[0]);
        const int fg = VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)
                           ? cell.fg.indexed.idx
                           : -1;
        const Look got{fg, cell.attrs.reverse != 0, cell.attrs.underline != 0,
                       cell.attrs.blink != 0};
        bool same = ch == want.ch;
        if (same && want.ch == U' ' && !want.look.reverse && !want.look.underline) {
          same = !got.reverse && !got.underline;  // a plain blank has no colour to see
        } else if (same && want.ch != kCovered) {
          same = got.fg == want.look.fg && got.reverse == want.look.reverse &&
                 got.underline == want.look.underline && got.blink == want.look.blink;
        }
        if (!same && ++count <= 12) {
          char line[160];
          std::snprintf(line, sizeof line,
                        "row %d column %d: got U+%04X fg %d rev %d ul %d blink %d, "
                        "want U+%04X fg %d rev %d ul %d blink %d\n",
                        row, column, unsigned{ch}, got.fg, got.reverse, got.underline, got.blink,
                        unsigned{want.ch}, want.look.fg, want.look.reverse, want.look.underline,
                        want.look.blink);
          report += line;
        }
      }
    }
    if (count > 12) report += std::to_string(count - 12) + " more\n";
    return report;
  }

  VTermPos cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  bool cursor_visible() const { return cursor_visible_; }
  bool cursor_blinks() const { return cursor_blink_; }
  int cursor_shape() const { return cursor_shape_; }

 private:
  static int on_property(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Terminal*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        self->cursor_visible_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORBLINK:
        self->cursor_blink_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        self->cursor_shape_ = value->number;
        break;
      default:
        break;
    }
    return 1;
  }

  VTerm* vt_;
  VTermScreen* screen_ = nullptr;
  int lines_;
  bool cursor_visible_ = true;
  bool cursor_blink_ = false;
  int cursor_shape_ = 0;
};

// The list screen as the selector draws it on 25 lines: title with date and
// clock, two framed windows, 20 list rows with the cursor bar on one, the
// key legend.
struct ListState {
  int page = 0;
  int highlight = 0;  // list row of the cursor bar
  int second = 56;
};

void comment(Screen& s, int row, int entry) {
  const int column = 15;
  const std::string number = std::to_string(entry);
  switch ((entry + entry / 20) % 4) {  // each page shows other kinds of text on the same rows
    case 0:
      s.bytes(row, column, "Backup of the work tree, part " + number, 0xE1,
              U"Backup of the work tree, part " + std::u32string(number.begin(), number.end()));
      break;
    case 1:
      // バックアップ (テスト)
      s.full(row, column, {0x2550, 0x2543, 0x252F, 0x2522, 0x2543, 0x2557}, 0xE1, U"バックアップ")
          .bytes(row, column + 12, " (\xC3\xBD\xC4) #" + number, 0xE1,
                 U" (ﾃｽﾄ) #" + std::u32string(number.begin(), number.end()));
      break;
    case 2:
      // 日本語 漢字 表示
      s.full(row, column, {0x467C, 0x4B5C, 0x386C}, 0xE1, U"日本語")
          .bytes(row, column + 6, " ", 0xE1, U" ")
          .full(row, column + 7, {0x3441, 0x3B7A}, 0xE1, U"漢字")
          .bytes(row, column + 11, " ", 0xE1, U" ")
          .full(row, column + 12, {0x493D, 0x3C28}, 0xE1, U"表示")
          .bytes(row, column + 16, " of entry " + number, 0xE1,
                 U" of entry " + std::u32string(number.begin(), number.end()));
      break;
    default:
      // ｼｽﾃﾑ ｾｯﾄｱｯﾌﾟ
      s.bytes(row, column, "\xBC\xBD\xC3\xD1 \xBE\xAF\xC4\xB1\xAF\xCC\xDF " + number, 0xE1,
              U"ｼｽﾃﾑ ｾｯﾄｱｯﾌﾟ " + std::u32string(number.begin(), number.end()));
      break;
  }
}

Screen list_screen(const ListState& state) {
  Screen s(25);
  // Title row in green reverse: <<ＫＵＭＯ Ver 1.0>>, the date, the clock.
  s.paint(0, 0, kColumns, 0x85);
  s.bytes(0, 2, "<<", 0x85, U"<<")
      .full(0, 4, {0x234B, 0x2355, 0x234D, 0x234F}, 0x85, U"ＫＵＭＯ")
      .bytes(0, 12, " Ver 1.0>>", 0x85, U" Ver 1.0>>");
  // 2024年 1月15日 12:34:ss: 年 and 日 take the blank after them, 月 has none.
  const std::string clock = "12:34:" + std::to_string(state.second);
  s.bytes(0, 59,
          "2024\xF2 1\xF3"
          "15\xF4 " +
              clock,
          0x85, U"2024年\uFFFF1 15日\uFFFF" + std::u32string(clock.begin(), clock.end()));
  // A word in secret cells on the empty row.
  s.bytes(1, 30, "SECRET", 0x00, U"      ");

  // The two windows, edges drawn with the vertical-line bit.
  for (const auto& [left, right] : {std::pair{0, 13}, std::pair{14, 79}}) {
    s.bytes(2, left, "\x98", 0xF1, U"┌").bytes(2, right, "\x99", 0xF1, U"┐");
    s.bytes(23, left, "\x9A", 0xF1, U"└").bytes(23, right, "\x9B", 0xF1, U"┘");
    for (int column = left + 1; column < right; ++column) {
      s.bytes(2, column, "\x95", 0xF1, U"─").bytes(23, column, "\x95", 0xF1, U"─");
    }
    for (int row = 3; row < 23; ++row) {
      s.bytes(row, left, " ", 0xF1, U"│").bytes(row, right, " ", 0xF1, U"│");
    }
  }
  // [ファイル名] and [コメント] over the top edges, the page indicator.
  s.bytes(2, 1, "[", 0xA1, U"[")
      .full(2, 2, {0x2555, 0x2521, 0x2524, 0x256B, 0x4C3E}, 0xA1, U"ファイル名")
      .bytes(2, 12, "]", 0xA1, U"]");
  s.bytes(2, 40, "[", 0xA1, U"[")
      .full(2, 41, {0x2533, 0x2561, 0x2573, 0x2548}, 0xA1, U"コメント")
      .bytes(2, 49, "]", 0xA1, U"]");
  const char page = static_cast<char>('1' + state.page);
  s.bytes(2, 69, std::string(1, page), 0xA1, std::u32string(1, static_cast<char32_t>(page)))
      .bytes(2, 70, "/", 0xC1, U"/")
      .bytes(2, 71, "3", 0xA1, U"3");

  for (int i = 0; i < 20; ++i) {
    const int entry = state.page * 20 + i;
    char name[9];
    std::snprintf(name, sizeof name, "%c%02dFILE%c", 'A' + state.page, entry, 'K' + i % 8);
    s.bytes(3 + i, 1, name, 0xE1, std::u32string(name, name + 8));
    comment(s, 3 + i, entry);
  }
  s.paint(3 + state.highlight, 1, 12, 0xE5);

  // The key legend: ten labels in cyan reverse.
  static constexpr std::string_view kLabels[] = {"Run   ", "View  ", "Edit  ", "New   ", "Del   ",
                                                 "Ren   ", "Sort  ", "Check ", "Shell ", "Quit  "};
  for (int i = 0; i < 10; ++i) {
    const std::string_view label = kLabels[i];
    s.bytes(24, 1 + 8 * i, label, 0xA5, std::u32string(label.begin(), label.end()));
  }
  return s;
}

class RendererTest : public ::testing::Test {
 protected:
  // Renders, replays on the terminal, and checks every cell.
  std::string show(Terminal& terminal, const Screen& screen) {
    std::string bytes = render(view_, screen.frame, decoder_);
    terminal.feed(bytes);
    EXPECT_EQ(terminal.differences(screen), "");
    return bytes;
  }

  CellDecoder decoder_;
  TerminalView view_;
};

using RendererListScreenTest = RendererTest;

TEST_F(RendererListScreenTest, DiffsReplayToTheFrameWithinTheirBudgets) {
  Terminal terminal(25);
  auto with_cursor = [](ListState state, int row, int column, CursorForm form) {
    Screen s = list_screen(state);
    s.cursor(true, row, column, form);
    return s;
  };
  auto wide_to_narrow = [](ListState state) {
    // Entry 21 (page 1, row 4) shows 漢字 at columns 22-25; 漢 becomes "ab".
    Screen s = list_screen(state);
    EXPECT_EQ(s.frame.chars[Screen::index(4, 22)], left_half(0x3441));
    s.bytes(4, 22, "ab", 0xE1, U"ab");
    return s;
  };

  struct Step {
    const char* name;
    std::function<Screen()> screen;
    std::size_t budget;  // 0: no budget
    bool synchronized;
  };
  const std::vector<Step> steps = {
      {"first frame",
       [] {
         return list_screen({0, 0, 56});
       },
       6 * 1024, true},
      {"highlight one row down",
       [] {
         return list_screen({0, 1, 56});
       },
       80, true},
      {"clock tick",
       [] {
         return list_screen({0, 1, 57});
       },
       24, false},
      {"page turn",
       [] {
         return list_screen({1, 1, 57});
       },
       3 * 1024, true},
      {"wide glyph to two narrow",
       [&] {
         return wide_to_narrow({1, 1, 57});
       },
       0, false},
      {"two narrow back to wide",
       [] {
         return list_screen({1, 1, 57});
       },
       0, false},
      {"cursor shown as block",
       [&] {
         return with_cursor({1, 1, 57}, 12, 30, CursorForm::block);
       },
       0, false},
      {"clock tick under the cursor",
       [&] {
         return with_cursor({1, 1, 58}, 12, 30, CursorForm::block);
       },
       24, false},
      {"cursor moved, underline",
       [&] {
         return with_cursor({1, 1, 58}, 20, 5, CursorForm::underline);
       },
       0, false},
      {"cursor hidden",
       [] {
         return list_screen({1, 1, 58});
       },
       0, false},
  };

  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const Screen screen = step.screen();
    const std::string bytes = show(terminal, screen);
    RecordProperty(step.name, static_cast<int>(bytes.size()));
    if (step.budget != 0) {
      EXPECT_LE(bytes.size(), step.budget);
    }
    EXPECT_EQ(bytes.starts_with("\x1b[?2026h"), step.synchronized);
    EXPECT_EQ(bytes.ends_with("\x1b[?2026l"), step.synchronized);

    EXPECT_EQ(terminal.cursor_visible(), screen.frame.cursor_visible);
    if (screen.frame.cursor_visible) {
      const int row = screen.frame.cursor_offset / 160;
      const int column = screen.frame.cursor_offset % 160 / 2;
      EXPECT_EQ(terminal.cursor().row, row);
      EXPECT_EQ(terminal.cursor().col, column);
      EXPECT_TRUE(terminal.cursor_blinks());
      EXPECT_EQ(terminal.cursor_shape(), screen.frame.cursor_form == CursorForm::block
                                             ? VTERM_PROP_CURSORSHAPE_BLOCK
                                             : VTERM_PROP_CURSORSHAPE_UNDERLINE);
    }

    // Nothing more to send for the same frame.
    EXPECT_EQ(render(view_, screen.frame, decoder_), "");
  }
}

TEST_F(RendererListScreenTest, InvalidViewClearsAndDrawsEverything) {
  Terminal terminal(25);
  Screen before = list_screen({0, 0, 56});
  show(terminal, before.cursor(true, 7, 7, CursorForm::block));
  // What some other program left: text, a pen, another cursor shape, no cursor.
  terminal.feed("\x1b[7mgarbage\x1b[10;10Hmore garbage\x1b[3 q\x1b[?25l");

  view_.valid = false;
  Screen after = list_screen({0, 3, 57});
  const std::string bytes = show(terminal, after.cursor(true, 7, 7, CursorForm::block));
  EXPECT_NE(bytes.find("\x1b[H\x1b[2J"), std::string::npos);
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(terminal.cursor().row, 7);
  EXPECT_EQ(terminal.cursor().col, 7);
}

TEST_F(RendererListScreenTest, FirstFrameResetsAnUnknownPenBeforeClearing) {
  Terminal terminal(25);
  terminal.feed("\x1b[7;4m");  // a reversed, underlined pen would fill the clear
  show(terminal, list_screen({0, 0, 56}));
}

TEST_F(RendererListScreenTest, FrameOfAnotherLineCountIsDrawnAfresh) {
  Terminal small(25);
  show(small, list_screen({0, 0, 56}));

  Terminal tall(30);
  Screen s(30);
  s.bytes(29, 70, "bottom row", 0xE5, U"bottom row").cursor(true, 29, 0, CursorForm::underline);
  const std::string bytes = show(tall, s);
  EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(tall.cursor().row, 29);
  EXPECT_EQ(tall.cursor().col, 0);
}

// Each case puts cells from a start column on, running on into the next row
// past column 79, and says what each column must show.
struct GlyphCase {
  const char* name;
  int column;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> cells;  // cell code, attribute
  std::u32string shown;
};

using RendererGlyphTest = RendererTest;

TEST_F(RendererGlyphTest, CellsShowTheirGlyphs) {
  const std::uint16_t kan = 0x3441;    // 漢
  const std::uint16_t alpha = 0x2641;  // α, full-width but drawn narrow
  const std::vector<GlyphCase> cases = {
      {"full-width kanji", 0, {{left_half(kan), 0xE1}, {right_half(kan), 0xE1}}, U"漢\uFFFF"},
      {"narrow glyph of a full-width character is padded",
       0,
       {{left_half(alpha), 0xE1}, {right_half(alpha), 0xE1}, {'x', 0xE1}},
       U"α x"},
      {"left half without its right half", 0, {{left_half(kan), 0xE1}, {'B', 0xE1}}, U" B"},
      {"right half of another character",
       0,
       {{left_half(kan), 0xE1}, {right_half(alpha), 0xE1}},
       U"  "},
      {"lone right half", 0, {{'A', 0xE1}, {right_half(kan), 0xE1}, {'C', 0xE1}}, U"A C"},
      {"left half in the last column",
       79,
       {{left_half(kan), 0xE1}, {right_half(kan), 0xE1}},
       U"  "},
      {"円 before a blank", 0, {{0xF1, 0xE1}, {0x20, 0xE1}, {'z', 0xE1}}, U"円\uFFFFz"},
      {"円 before a code-0 blank", 0, {{0xF1, 0xE1}, {0x00, 0xE1}}, U"円\uFFFF"},
      {"円 before a secret letter", 0, {{0xF1, 0xE1}, {'Q', 0x00}}, U"円\uFFFF"},
      {"秒 before a letter", 0, {{0xF7, 0xE1}, {'A', 0xE1}}, U" A"},
      {"時 before a vertical line", 0, {{0xF5, 0xE1}, {0x20, 0xF1}}, U" │"},
      {"年 before 月", 0, {{0xF2, 0xE1}, {0xF3, 0xE1}, {0x20, 0xE1}}, U" 月\uFFFF"},
      {"分 in the last column", 79, {{0xF6, 0xE1}, {0x20, 0xE1}}, U"  "},
      {"row-10 kana before a blank", 0, {{0x600A, 0xE1}, {0x20, 0xE1}}, U"ヰ\uFFFF"},
      {"row-10 kana before a letter", 0, {{0x600A, 0xE1}, {'k', 0xE1}}, U" k"},
      {"row-10 half-width katakana", 0, {{0x360A, 0xE1}, {'k', 0xE1}}, U"ｶk"},
      {"row-9 yen and overline", 0, {{0x5C09, 0xE1}, {0x7E09, 0xE1}}, U"¥‾"},
      {"half-width katakana", 0, {{0xA1, 0xE1}, {0xCC, 0xE1}, {0xDF, 0xE1}}, U"｡ﾌﾟ"},
      {"box pieces", 0, {{0x98, 0xE1}, {0x95, 0xE1}, {0x99, 0xE1}, {0x96, 0xE1}}, U"┌─┐│"},
      {"vertical line on a blank", 0, {{0x20, 0xF1}, {0x00, 0xF1}, {0xA0, 0xF1}}, U"│││"},
      {"vertical line keeps a glyph", 0, {{'A', 0xF1}, {0x98, 0xF1}}, U"A┌"},
      {"secret cells show blanks", 0, {{'X', 0x00}, {'Y', 0xE0}, {0x20, 0xF0}}, U"   "},
      {"secret full-width character", 0, {{left_half(kan), 0xE0}, {right_half(kan), 0xE1}}, U"  "},
  };

  for (const GlyphCase& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal(2);
    Screen screen(2);
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      const auto [code, attr] = c.cells[i];
      const std::size_t at = Screen::index(0, c.column) + i;
      screen.set(at, code, attr, i < c.shown.size() ? c.shown[i] : U'?');
    }
    ASSERT_EQ(c.shown.size(), c.cells.size());
    view_ = TerminalView{};
    show(terminal, screen);
  }
}

using RendererAttributeTest = RendererTest;

TEST_F(RendererAttributeTest, AttributesShowAsColoursAndFlags) {
  // Colour bits: 20h blue, 40h red, 80h green; flags: 02h blink, 04h
  // reverse, 08h underline, 10h vertical line.
  const std::vector<std::pair<std::uint8_t, char32_t>> cases = {
      {0x01, U'A'}, {0x21, U'A'}, {0x41, U'A'}, {0x61, U'A'}, {0x81, U'A'},
      {0xA1, U'A'}, {0xC1, U'A'}, {0xE1, U'A'}, {0xE3, U'A'}, {0xE5, U'A'},
      {0xE9, U'A'}, {0xEF, U'A'}, {0x3F, U'A'}, {0xE5, U' '}, {0xE9, U' '},
  };
  for (const auto& [attr, ch] : cases) {
    SCOPED_TRACE(::testing::Message() << "attribute " << std::hex << int{attr});
    Terminal terminal(2);
    Screen screen(2);
    screen.set(Screen::index(1, 40), static_cast<std::uint16_t>(ch), attr, ch);
    view_ = TerminalView{};
    show(terminal, screen);
  }

  // All in one row, so that every pen change shows.
  Terminal terminal(2);
  Screen screen(2);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto [attr, ch] = cases[i];
    screen.set(Screen::index(0, 3) + 2 * i, static_cast<std::uint16_t>(ch), attr, ch);
    screen.set(Screen::index(0, 4) + 2 * i, ' ', 0xE1, U' ');
  }
  view_ = TerminalView{};
  show(terminal, screen);
}

// Changes against a base screen of mixed glyphs and pens, each replayed on a
// terminal that shows the base: where the cursor goes between changes,
// across row ends, around wide glyphs and over unchanged cells.
using RendererDiffTest = RendererTest;

Screen diff_base() {
  Screen s(4);
  for (int row = 0; row < 4; ++row) {
    s.bytes(row, 0, "abcdefghijklmnopqrstuvwxyz0123456789", 0xE1,
            U"abcdefghijklmnopqrstuvwxyz0123456789");
    s.paint(row, 10, 3, 0xE5);
    s.full(row, 40, {0x3441, 0x3B7A, 0x467C}, 0xE1, U"漢字日");
    s.bytes(row, 46, "\xF1 ", 0xE1, U"円\uFFFF");
    s.bytes(row, 70, "0123456789", 0xC1, U"0123456789");
  }
  return s;
}

TEST_F(RendererDiffTest, ChangesReplayOverTheBase) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> change;
  };
  const std::vector<Case> cases = {
      {"last column and first of the next row",
       [](Screen& s) { s.bytes(0, 79, "X", 0xE1, U"X").bytes(1, 0, "Y", 0xE1, U"Y"); }},
      {"last column of the last row", [](Screen& s) { s.bytes(3, 79, "Z", 0xE5, U"Z"); }},
      {"last columns of two rows",
       [](Screen& s) { s.bytes(1, 79, "P", 0xE1, U"P").bytes(2, 78, "QR", 0xE1, U"QR"); }},
      {"gaps of one to five cells",
       [](Screen& s) {
         for (const int column : {0, 2, 5, 9, 14, 20}) s.bytes(2, column, "#", 0xE1, U"#");
       }},
      {"gap over reversed cells",
       [](Screen& s) { s.bytes(1, 9, "#", 0xE1, U"#").bytes(1, 13, "#", 0xE1, U"#"); }},
      {"gap over a wide glyph",
       [](Screen& s) { s.bytes(0, 39, "#", 0xE1, U"#").bytes(0, 42, "#!", 0xE1, U"#!"); }},
      {"narrow over the left of a wide glyph",
       [](Screen& s) { s.bytes(1, 40, "ab", 0xE1, U"ab"); }},
      {"narrow over the right of a wide glyph",
       [](Screen& s) { s.bytes(1, 41, "x", 0xE1, U"x").expect(1, 40, U' '); }},
      {"wide glyph shifted by one",
       [](Screen& s) {
         s.bytes(2, 40, "-", 0xE1, U"-").full(2, 41, {0x3441}, 0xE1, U"漢").expect(2, 43, U' ');
       }},
      {"円 loses its blank",
       [](Screen& s) { s.bytes(3, 47, "!", 0xE1, U"!").expect(3, 46, U' '); }},
      {"blank after a reversed letter",
       [](Screen& s) { s.bytes(0, 30, "R", 0xE5, U"R").bytes(0, 31, " ", 0xE1, U" "); }},
      {"colour only", [](Screen& s) { s.paint(0, 70, 10, 0xA1); }},
      {"highlight off", [](Screen& s) { s.paint(2, 10, 3, 0xE1); }},
      {"blank reversed", [](Screen& s) { s.paint(3, 50, 4, 0xE5); }},
      {"cursor back from the last column",
       [](Screen& s) { s.cursor(true, 1, 75, CursorForm::block).bytes(1, 79, "L", 0xE1, U"L"); }},
      {"cursor inside a run",
       [](Screen& s) {
         s.cursor(true, 2, 5, CursorForm::underline).bytes(2, 3, "ABCDEF", 0xE1, U"ABCDEF");
       }},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal(4);
    view_ = TerminalView{};
    show(terminal, diff_base());
    Screen changed = diff_base();
    c.change(changed);
    show(terminal, changed);
    EXPECT_EQ(render(view_, changed.frame, decoder_), "");
    if (changed.frame.cursor_visible) {
      EXPECT_EQ(terminal.cursor().row, changed.frame.cursor_offset / 160);
      EXPECT_EQ(terminal.cursor().col, changed.frame.cursor_offset % 160 / 2);
    }
  }
}

TEST_F(RendererDiffTest, CursorOnTheSpilledColumnOfAWideGlyph) {
  // The line editor's cursor may stand on the right half of a character.
  Terminal terminal(4);
  Screen screen = diff_base();
  screen.cursor(true, 0, 41, CursorForm::block);
  show(terminal, screen);
  screen.bytes(0, 46, "Z", 0xE1, U"Z").expect(0, 47, U' ');
  show(terminal, screen);
  EXPECT_EQ(terminal.cursor().col, 41);
}

TEST_F(RendererDiffTest, BlanksThatOnlyChangeColourSendNothing) {
  Screen screen(2);
  render(view_, screen.frame, decoder_);
  screen.paint(0, 0, kColumns, 0x41);  // red blanks look like white ones
  EXPECT_EQ(render(view_, screen.frame, decoder_), "");
}

}  // namespace
}  // namespace kumo::platform::posix

namespace kumo::platform::posix {
namespace {

// NO_COLOR: the frame in the terminal's own colours, but the bar, underline
// and blink as ever; and nothing sent again when only colours change.
TEST_F(RendererAttributeTest, WithoutColoursOnlyTheFlagsShow) {
  Screen screen(2);
  screen.bytes(0, 2, "NAME", 0x85, U"NAME");    // green reverse: the bar
  screen.bytes(0, 16, "text", 0xC1, U"text");   // yellow
  screen.bytes(1, 2, "under", 0xE9, U"under");  // underline
  screen.frame.colours = false;
  const std::string bytes = render(view_, screen.frame, decoder_);
  EXPECT_EQ(bytes.find("\x1b[0;3"), std::string::npos) << "a colour was sent";
  EXPECT_NE(bytes.find("\x1b[0;7mNAME"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[0;4munder"), std::string::npos);

  Screen recoloured = screen;
  recoloured.paint(0, 16, 4, 0x41);  // red now: the same without colours
  EXPECT_EQ(render(view_, recoloured.frame, decoder_), "");
}

// kumo-window draws the vertical line itself, over the glyph: there it goes
// as SGR 11 with the cell's own character, and a hidden cell hides it too;
// every other terminal gets │ on a blank, as ever.
TEST(RendererVerticalLine, GoesToKumoWindowAsTheFirstAlternativeFont) {
  struct Case {
    bool in_kumo_window;
    std::string row;  // what the first row's cells are written as
  };
  const Case cases[] = {
      {true, "\x1b[0;37;11mA \x1b[C\x1b[0;37mB"},
      {false, "\x1b[0;37mA\u2502 B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in_kumo_window ? "kumo-window" : "other terminals");
    Frame frame;
    frame.lines = 2;
    frame.chars.assign(2 * kColumns, 0x20);
    frame.attrs.assign(2 * kColumns, 0xE1);
    frame.in_kumo_window = c.in_kumo_window;
    const std::pair<std::uint16_t, std::uint8_t> cells[] = {
        {'A', 0xF1}, {' ', 0xF1}, {'S', 0xF0}, {'B', 0xE1}};
    for (std::size_t i = 0; i < std::size(cells); ++i) {
      frame.chars[i] = cells[i].first;
      frame.attrs[i] = cells[i].second;
    }
    TerminalView view;
    const std::string bytes = render(view, frame, CellDecoder{});
    EXPECT_NE(bytes.find("\x1b[H\x1b[2J" + c.row), std::string::npos) << bytes;
  }
}

// The characters that the PC-98 draws in one cell but Unicode has only
// wide go to kumo-window in their one-column form (U+F0000 + the code
// point), each in its own cell; every other terminal gets them as ever, wide
// where two cells are free and a blank elsewhere.
TEST(RendererOneCellCharacters, GoToKumoWindowInTheirOneColumnForm) {
  struct Case {
    bool in_kumo_window;
    std::string row;  // what the first row's cells are written as
  };
  const Case cases[] = {
      {true, "\x1b[0;37m\U000F5186 \U000F79D2A\U000F5E74\U000F6708\x1b["},
      {false, "\x1b[0;37m\u5186 A \u6708\x1b["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in_kumo_window ? "kumo-window" : "other terminals");
    Frame frame;
    frame.lines = 2;
    frame.chars.assign(2 * kColumns, 0x20);
    frame.attrs.assign(2 * kColumns, 0xE1);
    frame.in_kumo_window = c.in_kumo_window;
    // 円 before a blank, 秒 before a letter, 年月 side by side.
    const std::uint16_t cells[] = {0xF1, ' ', 0xF7, 'A', 0xF2, 0xF3, ' '};
    std::copy(std::begin(cells), std::end(cells), frame.chars.begin());
    TerminalView view;
    const std::string bytes = render(view, frame, CellDecoder{});
    EXPECT_NE(bytes.find("\x1b[H\x1b[2J" + c.row), std::string::npos) << bytes;
  }
}

}  // namespace
}  // namespace kumo::platform::posix
