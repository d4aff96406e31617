#include "input/help_screen.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "console/console_kit.h"
#include "console/key_access.h"
#include "console/palette.h"
#include "console/popup.h"
#include "console/text_screen.h"
#include "core/selector.h"

namespace kumo::input {

namespace {

using console::kCyan;
using console::kReverse;
using console::kYellow;

// The pop-up covers the comment window's text area exactly.
constexpr std::uint16_t kLeft = 16;
constexpr std::uint16_t kTop = 4;
constexpr std::uint16_t kRight = 79;

// The fixed rows end at 22, so the full layout needs the box's bottom edge on
// row 23 or lower.
constexpr std::int16_t kFullLayoutLastRow = 23;

// One line of the key summary. On screens shorter than 25 lines the compact
// place is used: a heading and its items share rows, the items in one column
// at 38 beside it, and the last two entries share a row, so every line fits
// in the 13 rows inside a 20-line screen's box.
struct HelpLine {
  std::uint16_t row;
  std::uint16_t column;
  std::uint16_t compact_row;
  std::uint16_t compact_column;
  std::uint16_t colour;
  std::string_view text;
};

// "Help Message!" on the top edge, at the box's left corner.
constexpr std::string_view kTitle = "Help Message!";
constexpr std::string_view kClosing = "Hit any key!";
constexpr std::uint16_t kClosingColumn = 17;

constexpr HelpLine kTopLines[] = {
    // <カーソル移動>
    {5, 17, 5, 17, kYellow, "<\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x88\xDA\x93\xAE>"},
    // カーソルキー＋ダイヤモンドキー
    {6, 18, 5, 38, kYellow,
     "\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x83\x4C\x81\x5B\x81\x7B\x83\x5F\x83\x43\x83\x84\x83\x82"
     "\x83\x93\x83\x68\x83\x4C\x81\x5B"},
    // <ページ>
    {7, 17, 6, 17, kYellow, "<\x83\x79\x81\x5B\x83\x57>"},
    // 次ページ=ROLLUP,^C,SHIFT+カーソル
    {8, 18, 6, 38, kYellow,
     "\x8E\x9F\x83\x79\x81\x5B\x83\x57=ROLLUP,^C,SHIFT+\x83\x4A\x81\x5B\x83\x5C\x83\x8B"},
    // 前ページ=ROLLDOWN,^R,SHIFT+カーソル
    {9, 18, 7, 38, kYellow,
     "\x91\x4F\x83\x79\x81\x5B\x83\x57=ROLLDOWN,^R,SHIFT+\x83\x4A\x81\x5B\x83\x5C\x83\x8B"},
};

constexpr HelpLine kFileNameBlock[] = {
    // <ファイル名窓・実行>
    {10, 17, 8, 17, kCyan,
     "<\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x91\x8B\x81\x45\x8E\xC0\x8D\x73>"},
    // [ファイル名]+[RET]=実行
    {11, 18, 8, 38, kCyan, "[\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC]+[RET]=\x8E\xC0\x8D\x73"},
    // [ファイル名]+[GRAPH･RET]=実行+一時停止 (･ is the one-byte A5h)
    {12, 18, 9, 38, kCyan,
     "[\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC]+[GRAPH\xA5RET]=\x8E\xC0\x8D\x73+"
     "\x88\xEA\x8E\x9E\x92\xE2\x8E\x7E"},
    // [ファイル名]+[SHIFT･RET]=引き数入力+実行
    {13, 18, 10, 38, kCyan,
     "[\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC]+[SHIFT\xA5RET]=\x88\xF8\x82\xAB\x90\x94\x93\xFC"
     "\x97\xCD+\x8E\xC0\x8D\x73"},
    // [ファイル名]+[CNTRL･RET]=実行+終了
    {14, 18, 11, 38, kCyan,
     "[\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC]+[CNTRL\xA5RET]=\x8E\xC0\x8D\x73+\x8F\x49\x97\xB9"},
};

// Its rows 13 and 14 (compact: 10 and 11) stay empty.
constexpr HelpLine kCommentBlock[] = {
    // <コメント窓>
    {10, 17, 8, 17, kCyan, "<\x83\x52\x83\x81\x83\x93\x83\x67\x91\x8B>"},
    // [コメント]+[RET or V ]=閲覧
    {11, 18, 8, 38, kCyan, "[\x83\x52\x83\x81\x83\x93\x83\x67]+[RET or V ]=\x89\x7B\x97\x97"},
    // [コメント]+[SHIFT･RET or E ]=編集
    {12, 18, 9, 38, kCyan,
     "[\x83\x52\x83\x81\x83\x93\x83\x67]+[SHIFT\xA5RET or E ]=\x95\xD2\x8F\x57"},
};

constexpr HelpLine kBottomLines[] = {
    // <ソート>
    {15, 17, 12, 17, kYellow, "<\x83\x5C\x81\x5B\x83\x67>"},
    // [F01]or[G]=ディレクトリ再読み込み
    {16, 18, 12, 38, kYellow,
     "[F01]or[G]=\x83\x66\x83\x42\x83\x8C\x83\x4E\x83\x67\x83\x8A\x8D\xC4\x93\xC7\x82\xDD\x8D\x9E"
     "\x82\xDD"},
    // [F02]or[F]=ファイル名ソート
    {17, 18, 13, 38, kYellow,
     "[F02]or[F]=\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x83\x5C\x81\x5B\x83\x67"},
    // [F03]or[C]=コメントソート
    {18, 18, 14, 38, kYellow,
     "[F03]or[C]=\x83\x52\x83\x81\x83\x93\x83\x67\x83\x5C\x81\x5B\x83\x67"},
    // <デリートバッチ>=[F04]or[D]
    {19, 17, 15, 17, kYellow,
     "<\x83\x66\x83\x8A\x81\x5B\x83\x67\x83\x6F\x83\x62\x83\x60>=[F04]or[D]"},
    // <リネームバッチ>=[F05]or[R]
    {20, 17, 16, 17, kYellow,
     "<\x83\x8A\x83\x6C\x81\x5B\x83\x80\x83\x6F\x83\x62\x83\x60>=[F05]or[R]"},
    // <新規バッチ>=[F06]or[N]
    {21, 17, 17, 17, kYellow, "<\x90\x56\x8B\x4B\x83\x6F\x83\x62\x83\x60>=[F06]or[N]"},
    // <終了>=[ESC],[Q]
    {22, 17, 17, 42, kYellow, "<\x8F\x49\x97\xB9>=[ESC],[Q]"},
};

void put_lines(console::Console& con, std::span<const HelpLine> lines, bool compact,
               std::int16_t last_list_row) {
  for (const HelpLine& line : lines) {
    const std::uint16_t row = compact ? line.compact_row : line.row;
    const std::uint16_t column = compact ? line.compact_column : line.column;
    // Only inside the box: the bottom edge belongs to the closing prompt.
    if (row >= last_list_row) continue;
    console::put_text(con, column, row, line.text, line.colour, 0);
  }
}

}  // namespace

void show_help(core::Selector& sel) {
  console::Console& con = sel.console;
  const std::int16_t last_row = sel.geometry.last_list_row;
  const auto bottom = static_cast<std::uint16_t>(last_row);
  const bool compact = last_row < kFullLayoutLastRow;

  console::open_popup(con, {.left = kLeft,
                            .top = kTop,
                            .right = kRight,
                            .bottom = bottom,
                            .frame = console::attribute_of(console::kBlue, kReverse),
                            .interior = console::attribute_of(kCyan)});
  console::put_text(con, kLeft, kTop, kTitle, kYellow, kReverse);
  put_lines(con, kTopLines, compact, last_row);
  if (sel.state.window == core::ListWindow::file_name) {
    put_lines(con, kFileNameBlock, compact, last_row);
  } else {
    put_lines(con, kCommentBlock, compact, last_row);
  }
  put_lines(con, kBottomLines, compact, last_row);
  console::put_text(con, kClosingColumn, bottom, kClosing, kYellow, kReverse);

  // The key only closes the help.
  static_cast<void>(console::wait_key(con));
  console::close_popup(con);
}

}  // namespace kumo::input
