#include "platform/posix/renderer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/posix/window_one_cell.h"

namespace kumo::platform::posix {
namespace {

// What a terminal cell is drawn with: the PC-98 colour index (bits 0-2),
// blink (3), reverse (4), underline (5), and in kumo-window the vertical
// line (7). A blank without reverse, underline or line looks the same in
// every pen, so it takes whatever pen is set.
constexpr std::uint8_t kBlink = 0x08;
constexpr std::uint8_t kReverse = 0x10;
constexpr std::uint8_t kUnderline = 0x20;
constexpr std::uint8_t kNoColour = 0x40;  // the terminal's own colours
constexpr std::uint8_t kVerticalLine = 0x80;
constexpr std::uint8_t kColourBits = 0x07;
constexpr std::uint8_t kShowsOnBlank = kReverse | kUnderline | kVerticalLine;
constexpr int kPens = 256;
constexpr int kAnyPen = 0x100;
constexpr int kResetPen = 0x101;    // after SGR 0: no reverse, no underline
constexpr int kUnknownPen = 0x102;  // nothing known: the terminal may show anything

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";

std::uint8_t pen_of(std::uint8_t attr, bool in_kumo_window) {
  std::uint8_t pen = static_cast<std::uint8_t>(attr >> 5);
  if ((attr & 0x02) != 0) pen |= kBlink;
  if ((attr & 0x04) != 0) pen |= kReverse;
  if ((attr & 0x08) != 0) pen |= kUnderline;
  if ((attr & 0x10) != 0 && in_kumo_window) pen |= kVerticalLine;
  return pen;
}

bool blank_safe(int pen) {
  return pen == kResetPen || (pen < kPens && (pen & kShowsOnBlank) == 0);
}

std::string sgr_of(int pen) {
  // Colour index bits: 1 blue, 2 red, 4 green; ANSI: 1 red, 2 green, 4 blue.
  const int ansi = ((pen & 2) != 0 ? 1 : 0) + ((pen & 4) != 0 ? 2 : 0) + ((pen & 1) != 0 ? 4 : 0);
  std::string sgr = "\x1b[0";
  if ((pen & kNoColour) == 0) {
    sgr += ";3";
    sgr += static_cast<char>('0' + ansi);
  }
  if ((pen & kUnderline) != 0) sgr += ";4";
  if ((pen & kBlink) != 0) sgr += ";5";
  if ((pen & kReverse) != 0) sgr += ";7";
  if ((pen & kVerticalLine) != 0) sgr += ";11";
  sgr += 'm';
  return sgr;
}

int pen_of_sgr(const std::string& sgr) {
  if (sgr == "\x1b[0m") return kResetPen;
  for (int pen = 0; pen < kPens; ++pen) {
    if (sgr_of(pen) == sgr) return pen;
  }
  return kUnknownPen;
}

// One terminal column of a row as drawn.
struct Unit {
  std::array<char, 4> bytes{' '};
  std::uint8_t size = 1;
  std::uint8_t width = 1;  // 2 for a wide glyph, 0 for the column it covers
  int pen = kAnyPen;

  friend bool operator==(const Unit&, const Unit&) = default;
};
using Row = std::array<Unit, kColumns>;

Unit make_unit(const Frame& frame, std::string_view utf8, std::uint8_t width, std::uint8_t attr) {
  Unit unit;
  unit.size = static_cast<std::uint8_t>(std::min<std::size_t>(utf8.size(), unit.bytes.size()));
  std::copy_n(utf8.begin(), unit.size, unit.bytes.begin());
  unit.width = width;
  std::uint8_t pen = pen_of(attr, frame.in_kumo_window);
  if (!frame.colours) pen = static_cast<std::uint8_t>((pen & ~kColourBits) | kNoColour);
  const bool plain_blank = utf8 == " " && (pen & kShowsOnBlank) == 0;
  unit.pen = plain_blank ? kAnyPen : pen;
  return unit;
}

constexpr Unit kCovered{{}, 0, 0, kAnyPen};

// Cells past the end of short planes read as blanks.
std::uint16_t char_at(const Frame& frame, int row, int column) {
  const std::size_t i = static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column);
  return i < frame.chars.size() ? frame.chars[i] : std::uint16_t{0x0020};
}
std::uint8_t attr_at(const Frame& frame, int row, int column) {
  const std::size_t i = static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column);
  return i < frame.attrs.size() ? frame.attrs[i] : std::uint8_t{0xE1};
}

bool same_row(const Frame& a, const Frame& b, int row) {
  for (int column = 0; column < kColumns; ++column) {
    if (char_at(a, row, column) != char_at(b, row, column) ||
        attr_at(a, row, column) != attr_at(b, row, column)) {
      return false;
    }
  }
  return true;
}

// A row's cells as terminal columns. A row stands alone: a full-width
// character cannot wrap, so a left half in the last column is as lost as
// the right half that starts the next row.
void lay_out(const Frame& frame, int row, const CellDecoder& decoder, Row& out) {
  auto glyph_at = [&](int column) { return decoder.decode(char_at(frame, row, column)); };
  // A hidden cell hides its vertical line too.
  auto blank = [&](int column) {
    const std::uint8_t attr = attr_at(frame, row, column);
    out[column] = make_unit(frame, " ", 1,
                            (attr & 0x01) != 0 ? attr : static_cast<std::uint8_t>(attr & ~0x10));
  };
  // A cell that shows nothing but a blank, so a wide glyph may take it.
  auto free_cell = [&](int column) {
    if (column >= kColumns) return false;
    const std::uint8_t attr = attr_at(frame, row, column);
    if ((attr & 0x01) == 0) return true;
    const Glyph glyph = glyph_at(column);
    return glyph.cells == 1 && glyph.utf8 == " " && (attr & 0x10) == 0;
  };

  int column = 0;
  while (column < kColumns) {
    const std::uint8_t attr = attr_at(frame, row, column);
    const Glyph glyph = glyph_at(column);
    if ((attr & 0x01) == 0 || glyph.cells == 0) {
      blank(column++);
    } else if (glyph.cells == 2) {
      const bool whole = column + 1 < kColumns &&
                         char_at(frame, row, column + 1) == (char_at(frame, row, column) | 0x8000);
      if (!whole) {
        blank(column++);
      } else if (glyph.columns == 2) {
        out[column] = make_unit(frame, glyph.utf8, 2, attr);
        out[column + 1] = kCovered;
        column += 2;
      } else {
        out[column] = make_unit(frame, glyph.utf8, 1, attr);
        blank(column + 1);
        column += 2;
      }
    } else if (glyph.columns == 2) {
      if (frame.in_kumo_window) {
        out[column++] = make_unit(frame, one_cell_form(glyph.utf8), 1, attr);
      } else if (free_cell(column + 1)) {
        out[column] = make_unit(frame, glyph.utf8, 2, attr);
        out[column + 1] = kCovered;
        column += 2;
      } else {
        blank(column++);
      }
    } else if ((attr & 0x10) != 0 && glyph.utf8 == " " && !frame.in_kumo_window) {
      out[column++] = make_unit(frame, "\u2502", 1, attr);  // │
    } else {
      out[column++] = make_unit(frame, glyph.utf8, 1, attr);
    }
  }
}

void blank_row(Row& out) {
  out.fill(Unit{});
}

void append_number(std::string& out, int n) {
  out += std::to_string(n);
}

// The shortest sequence that takes the cursor from (row0, column0) to
// (row, column). row0 < 0: position unknown; column0 == 80: after the last
// column with a wrap pending, where only absolute column moves are sure.
std::string cursor_move(int row0, int column0, int row, int column) {
  std::string best = "\x1b[";
  if (row > 0) append_number(best, row + 1);
  if (column > 0) {
    best += ';';
    append_number(best, column + 1);
  }
  best += 'H';
  if (row0 < 0 || column0 < 0) return best;

  auto consider = [&](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  auto csi = [](int n, char final) {
    std::string s = "\x1b[";
    if (n != 1) append_number(s, n);
    s += final;
    return s;
  };
  if (row0 == row) {
    if (column == 0) consider("\r");
    consider(csi(column + 1, 'G'));
    if (column0 < kColumns) {
      if (column > column0) consider(csi(column - column0, 'C'));
      if (column < column0) {
        consider(csi(column0 - column, 'D'));
        consider(std::string(static_cast<std::size_t>(column0 - column), '\b'));
      }
    }
  } else if (column0 == column) {
    consider(csi(row + 1, 'd'));
    consider(row > row0 ? csi(row - row0, 'B') : csi(row0 - row, 'A'));
  }
  return best;
}

// Writes the changed parts of the rows and keeps the view's cursor and pen.
class Painter {
 public:
  Painter(TerminalView& view, std::string& out, bool colours)
      : view_(view), out_(out), pen_(pen_of_sgr(view.sgr)), blank_pen_(colours ? 7 : kResetPen) {}

  int runs() const { return runs_; }
  int pen() const { return pen_; }

  void set_reset_pen() {
    out_ += "\x1b[0m";
    view_.sgr = "\x1b[0m";
    pen_ = kResetPen;
  }

  void paint_row(int row, const Row& old_row, const Row& new_row) {
    for (int column = 0; column < kColumns;) {
      const Unit& unit = new_row[column];
      const int width = std::max<int>(unit.width, 1);
      if (unit == old_row[column]) {
        column += width;
        continue;
      }
      if ((view_.cursor_row != row || view_.cursor_column != column) &&
          !bridge(row, column, new_row)) {
        out_ += cursor_move(view_.cursor_row, view_.cursor_column, row, column);
        view_.cursor_row = row;
        view_.cursor_column = column;
        ++runs_;
      } else if (runs_ == 0) {
        runs_ = 1;  // where the cursor already was
      }
      write(unit);
      column += width;
    }
  }

 private:
  void write(const Unit& unit) {
    const bool pen_fits = unit.pen == pen_ || (unit.pen == kAnyPen && blank_safe(pen_));
    if (!pen_fits) {
      const int pen = unit.pen == kAnyPen ? blank_pen_ : unit.pen;
      view_.sgr = pen == kResetPen ? "\x1b[0m" : sgr_of(pen);
      out_ += view_.sgr;
      pen_ = pen;
    }
    out_.append(unit.bytes.data(), unit.size);
    view_.cursor_column += unit.width;
  }

  // Rewrites the unchanged cells between the cursor and the next change on
  // the same row when that is shorter than moving over them and needs no
  // pen change; the two runs become one.
  bool bridge(int row, int column, const Row& new_row) {
    const int from = view_.cursor_column;
    if (view_.cursor_row != row || from >= column || from < 0) return false;
    std::size_t bytes = 0;
    for (int c = from; c < column; ++c) {
      const Unit& unit = new_row[c];
      if (unit.width == 0) return false;  // a cursor inside a wide glyph
      if (!(unit.pen == pen_ || (unit.pen == kAnyPen && blank_safe(pen_)))) return false;
      bytes += unit.size;
      c += unit.width - 1;
    }
    if (bytes >= cursor_move(row, from, row, column).size()) return false;
    for (int c = from; c < column; c += new_row[c].width) write(new_row[c]);
    return true;
  }

  TerminalView& view_;
  std::string& out_;
  int pen_;
  const int blank_pen_;  // what a blank that may take any pen is drawn with
  int runs_ = 0;
};

}  // namespace

std::string render(TerminalView& view, const Frame& frame, const CellDecoder& decoder) {
  const bool fresh = !view.valid || view.shown.lines != frame.lines;
  const bool was_visible = !fresh && view.shown.cursor_visible;

  std::string cursor_off;
  if (!frame.cursor_visible && (fresh || view.shown.cursor_visible)) cursor_off = "\x1b[?25l";

  std::string body;
  Painter painter(view, body, frame.colours);
  if (fresh) {
    // The clear fills with the current pen; a reversed one would show.
    if (!blank_safe(painter.pen())) painter.set_reset_pen();
    body += "\x1b[H\x1b[2J";
    view.cursor_row = 0;
    view.cursor_column = 0;
  }

  Row old_row;
  Row new_row;
  for (int row = 0; row < frame.lines; ++row) {
    if (!fresh && same_row(view.shown, frame, row)) continue;
    if (fresh) {
      blank_row(old_row);
    } else {
      lay_out(view.shown, row, decoder, old_row);
    }
    lay_out(frame, row, decoder, new_row);
    painter.paint_row(row, old_row, new_row);
  }

  std::string cursor_on;
  if (fresh || frame.cursor_form != view.shown.cursor_form) {
    cursor_on += frame.cursor_form == CursorForm::block ? "\x1b[1 q" : "\x1b[3 q";
  }
  if (frame.cursor_visible) {
    const int row =
        std::clamp<int>(frame.cursor_offset / kRowBytes, 0, std::max(frame.lines - 1, 0));
    const int column = frame.cursor_offset % kRowBytes / 2;
    if (view.cursor_row != row || view.cursor_column != column) {
      cursor_on += cursor_move(view.cursor_row, view.cursor_column, row, column);
      view.cursor_row = row;
      view.cursor_column = column;
    }
    if (!was_visible) cursor_on += "\x1b[?25h";
  }

  std::string out;
  const bool sync = painter.runs() > 1;
  if (sync) out += kSyncBegin;
  out += cursor_off;
  out += body;
  out += cursor_on;
  if (sync) out += kSyncEnd;

  view.valid = true;
  view.shown = frame;
  return out;
}

}  // namespace kumo::platform::posix
