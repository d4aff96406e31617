#include "catalog/list_screen.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "catalog/scan.h"
#include "console/clock_display.h"
#include "console/console_kit.h"
#include "console/key_access.h"
#include "console/text_screen.h"
#include "core/selector.h"
#include "platform/text_vram.h"

namespace kumo::catalog {

namespace {

constexpr std::uint16_t kTitleRow = 1;
constexpr std::uint16_t kHeadRow = 3;
constexpr std::uint16_t kNameColumn = 2;
constexpr std::uint16_t kNameLastColumn = 13;
constexpr std::uint16_t kCommentColumn = 16;
constexpr std::uint16_t kCommentLastColumn = 79;
constexpr std::uint8_t kListInterior = 0xE1;
constexpr std::uint8_t kHorizontalLine = 0x95;
constexpr std::size_t kExtensionBytes = 4;  // ".BAT"

// <<ＫＵＭＯ Ver 1.0>>
constexpr std::string_view kTitle = "<<\x82\x6a\x82\x74\x82\x6c\x82\x6e Ver 1.0>>";
// [ファイル名]
constexpr std::string_view kNameHead = "[\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc]";
// [コメント]
constexpr std::string_view kCommentHead = "[\x83\x52\x83\x81\x83\x93\x83\x67]";

constexpr std::string_view kEndMarker = "***************End of List****************";
constexpr std::string_view kEndMarkerName = "************";

constexpr std::uint16_t kLabelWidth = 6;
constexpr std::array<std::string_view, 10> kKeyLabels = {
    "Getdir", " File ", " Cmnt ", " Del  ", "Rename", " New  ", " ", " ", " ", " sHell "};

// Where the page indicator may reach: "n/m" begins at column 70 and moves
// left only as far as it must to end by column 79, so the widest one (two
// five-digit numbers) begins at 69.
constexpr std::uint16_t kIndicatorColumn = 70;
constexpr std::uint16_t kIndicatorFirstColumn = 69;
constexpr std::uint16_t kIndicatorLastColumn = 79;

std::uint16_t u16(std::int64_t value) {
  return static_cast<std::uint16_t>(value);
}

void put_in(core::Selector& sel, std::uint16_t column, std::uint16_t row, std::string_view text,
            const core::ColourSetting& setting) {
  console::put_text(sel.console, column, row, text, u16(setting.colour), u16(setting.flags));
}

void fill_row(core::Selector& sel, std::uint16_t row, const core::ColourSetting& setting) {
  console::fill_attribute(sel.console, 1, row, platform::kColumns, row, u16(setting.colour),
                          u16(setting.flags));
}

// The frame's top edge over the indicator's cells, so that a shorter
// indicator leaves no digit of a longer one behind.
void restore_indicator_edge(core::Selector& sel) {
  const std::int16_t line_colour = sel.colours[core::kLineColor].colour;
  for (std::uint16_t column = kIndicatorFirstColumn; column <= kIndicatorLastColumn; ++column) {
    console::put_char(sel.console, column, kHeadRow, kHorizontalLine);
  }
  // frame_attribute as a composed colour: the white of indexes 8 and 9 is 7.
  const std::uint16_t colour = line_colour >= 0 && line_colour <= 7 ? u16(line_colour) : 7;
  console::fill_attribute(sel.console, kIndicatorFirstColumn, kHeadRow, kIndicatorLastColumn,
                          kHeadRow, colour, 0);
}

void draw_indicator(core::Selector& sel) {
  const std::string page = std::to_string(sel.current_page + 1);
  const std::string count = std::to_string(sel.state.last_page + 1);
  const std::size_t width = page.size() + 1 + count.size();
  const auto column =
      u16(std::min<std::size_t>(kIndicatorColumn, kIndicatorLastColumn + 1u - width));
  restore_indicator_edge(sel);
  put_in(sel, column, kHeadRow, page, sel.colours[core::kInfoDataColor]);
  put_in(sel, u16(column + page.size()), kHeadRow, "/", sel.colours[core::kInfoColor]);
  put_in(sel, u16(column + page.size() + 1), kHeadRow, count, sel.colours[core::kInfoDataColor]);
}

// The entry shown at an index of the list, or none past the last file.
const core::CatalogEntry* entry_at(const core::Selector& sel, std::int32_t index) {
  if (index < 0 || index >= sel.state.entry_count || index >= std::int32_t{core::kCatalogSlots}) {
    return nullptr;
  }
  return &sel.catalog->entries[static_cast<std::size_t>(index)];
}

void draw_entry(core::Selector& sel, std::uint16_t row, const core::CatalogEntry& entry) {
  const std::string_view name = entry.file_name;
  const std::size_t shown = name.size() > kExtensionBytes ? name.size() - kExtensionBytes : 0;
  console::put_string(sel.console, kNameColumn, row, name.substr(0, shown));
  const std::string_view comment = std::string_view(entry.comment).substr(0, core::kCommentBytes);
  console::put_string(sel.console, kCommentColumn, row, comment);
  if (comment.size() < core::kCommentBytes) {
    // Code 0 shows blank, like the blanks before it; the gap of one blank
    // after the comment is kept as it is.
    for (auto column = u16(kCommentColumn + 1 + comment.size()); column <= kCommentLastColumn;
         ++column) {
      console::put_char(sel.console, column, row, 0);
    }
  }
}

void draw_end_marker(core::Selector& sel, std::uint16_t row) {
  console::put_string(sel.console, kCommentColumn, row, kEndMarker);
  console::put_string(sel.console, kNameColumn, row, kEndMarkerName);
  const auto last = u16(sel.geometry.last_list_row);
  if (row < last) {
    console::clear_box(sel.console, kCommentColumn, u16(row + 1), kCommentLastColumn, last);
    console::clear_box(sel.console, kNameColumn, u16(row + 1), kNameLastColumn, last);
  }
}

}  // namespace

std::uint8_t frame_attribute(std::int16_t colour) {
  if (colour < 0 || colour > 7) return 0xE1;
  return static_cast<std::uint8_t>(colour * 32 + 1);
}

void draw_key_legend(core::Selector& sel) {
  const auto row = u16(sel.geometry.screen_lines);
  const core::ColourSetting& setting = sel.colours[core::kFuncCommand];
  for (std::size_t i = 0; i < kKeyLabels.size(); ++i) {
    const auto column = u16(5 + 7 * i + (i >= 5 ? 3 : 0));
    console::put_string(sel.console, column, row, kKeyLabels[i]);
    console::fill_attribute(sel.console, column, row, u16(column + kLabelWidth - 1), row,
                            u16(setting.colour), u16(setting.flags));
  }
}

void draw_frame(core::Selector& sel) {
  const auto lines = u16(sel.geometry.screen_lines);
  fill_row(sel, kTitleRow, sel.colours[core::kTitleColor]);
  fill_row(sel, lines, sel.colours[core::kUnderTitle]);
  draw_key_legend(sel);

  const std::uint8_t frame = frame_attribute(sel.colours[core::kLineColor].colour);
  const auto bottom = u16(lines - 1);
  console::draw_box(sel.console, 1, 3, 14, bottom, frame, kListInterior, 0);
  console::draw_box(sel.console, 15, 3, 80, bottom, frame, kListInterior, 0);

  console::put_string(sel.console, 3, kTitleRow, kTitle);
  put_in(sel, 2, kHeadRow, kNameHead, sel.colours[core::kInfoDataColor]);
  put_in(sel, 41, kHeadRow, kCommentHead, sel.colours[core::kInfoDataColor]);
  console::show_date(sel.console, 60, kTitleRow);
}

std::int16_t draw_page(core::Selector& sel, std::int16_t step) {
  const std::string name_blanks(core::kNameBytes, ' ');
  const std::string comment_blanks(core::kCommentBytes, ' ');
  const std::int16_t last_page = sel.state.last_page;

  if (step != 0) {
    const std::int32_t wanted = std::int32_t{sel.current_page} + step;
    if (wanted > last_page || wanted < 0) {
      console::beep(sel.console);
      return sel.current_page;
    }
    sel.current_page = static_cast<std::int16_t>(wanted);
  } else if (sel.current_page > last_page) {
    // The list lost files under the page shown (a rescan, a delete): the
    // last page is shown instead of an empty one.
    sel.current_page = last_page;
  }
  // Whatever the caller does with the result, the entries acted on are the
  // ones on the screen.
  sel.state.page = sel.current_page;

  std::int32_t index = std::int32_t{sel.current_page} * sel.geometry.rows_per_page;
  // A comment is read when its page is first shown.
  if (index >= 0) {
    read_waiting_comments(sel, static_cast<std::size_t>(index),
                          static_cast<std::size_t>(sel.geometry.rows_per_page));
  }
  const auto last_row = u16(sel.geometry.last_list_row);
  for (auto row = static_cast<std::uint16_t>(core::kFirstListRow); row <= last_row;
       ++row, ++index) {
    console::put_string(sel.console, kNameColumn, row, name_blanks);
    console::put_string(sel.console, kCommentColumn, row, comment_blanks);
    const core::CatalogEntry* entry = entry_at(sel, index);
    if (entry == nullptr) {
      draw_end_marker(sel, row);
      break;
    }
    draw_entry(sel, row, *entry);
  }

  draw_indicator(sel);
  return sel.current_page;
}

}  // namespace kumo::catalog
