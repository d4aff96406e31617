#pragma once
// PC-98 text-screen cell codes as Unicode glyphs, decoded in one place so that
// the simulated machine's screen dumps and the terminal renderer agree.
//
// A cell code is the 16-bit word of the character plane: a single-byte
// character c is 00h:c (high:low); the left half of a full-width JIS
// character (j1, j2) is j2:(j1 - 20h) and its right half (j2 + 80h):(j1 - 20h).
// JIS rows 9, 10 and 11 (low byte 09h-0Bh) take one cell only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kumo::platform {

class CodePage932;

struct Glyph {
  std::string utf8;          // the glyph's UTF-8 bytes ("" for a right half)
  std::uint8_t cells = 1;    // PC-98 cells: 1, 2 for a left half, 0 for a right half (skip it)
  std::uint8_t columns = 1;  // terminal columns the UTF-8 takes: 1 or 2 (0 for a right half)

  friend bool operator==(const Glyph&, const Glyph&) = default;
};

// `columns` is the width a terminal gives the code point (East Asian wide
// and fullwidth: 2; everything else, ambiguous included, 1), so it can differ
// from `cells` both ways:
//   cells 1, columns 2: a single-cell character with only a wide form
//     (F1h-F7h 円年月日時分秒, row-10 kana that lack a half-width form,
//     〝〟 and 【】 of row 11). Draw it only where two cells are free
//     (kumo-window draws it in one: platform/posix/window_one_cell.h).
//   cells 2, columns 1: a full-width character whose code point terminals
//     draw narrow (Greek, Cyrillic, box drawing, ①, §, ...). Draw it and
//     pad with one blank.
class CellDecoder {
 public:
  // Builds the single-byte and half-width tables here; a row of full-width
  // characters is converted through code page 932 the first time one of its codes
  // is decoded, so a start pays only for the rows its screen shows. Codes
  // that no converter knows decode as "？".
  CellDecoder();
  ~CellDecoder();
  CellDecoder(const CellDecoder&) = delete;
  CellDecoder& operator=(const CellDecoder&) = delete;

  // A table look-up: no allocation beyond the short string.
  Glyph decode(std::uint16_t cell_code) const;

 private:
  struct Entry {
    char bytes[4];
    std::uint8_t size;
    std::uint8_t cells;
    std::uint8_t columns;
  };
  void convert_row(unsigned row) const;

  // Filled as rows are first needed: the decoder stays a value to callers.
  mutable std::vector<Entry> entries_;
  mutable std::vector<bool> row_ready_;
  mutable std::unique_ptr<CodePage932> code_page_;
};

// A row of cells as UTF-8 text: right halves are skipped, every other glyph
// is appended as it is, whatever its column count.
std::string decode_row(const CellDecoder& decoder, std::span<const std::uint16_t> cells);

}  // namespace kumo::platform
