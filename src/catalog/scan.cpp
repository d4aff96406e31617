#include "catalog/scan.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "console/dos_path_text.h"
#include "console/environment.h"
#include "console/text_mode_file.h"
#include "console/text_screen.h"
#include "core/selector.h"
#include "platform/kept_comments.h"
#include "platform/machine.h"
#include "platform/text_vram.h"

namespace kumo::catalog {

namespace {

constexpr std::size_t kFirstLineBytes = 1023;
// The slot past the last file must stay empty, so one slot is never filled.
constexpr std::size_t kMaxEntries = core::kCatalogSlots - 1;
constexpr std::uint16_t kInfoRow = 2;
constexpr std::uint16_t kCurrentColumn = 46;

bool begins_with_rem(std::string_view line) {
  if (line.size() < 3) return false;
  auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return fold(line[0]) == 'r' && fold(line[1]) == 'e' && fold(line[2]) == 'm';
}

// The comment a first line gives: after "rem" in any case, a blank and the
// rest after a label's colon, else the whole line; at most 62 bytes.
std::string comment_of(std::string_view line) {
  std::string comment;
  if (begins_with_rem(line)) {
    comment = line.substr(3);
  } else if (!line.empty() && line[0] == ':') {
    comment = " ";
    comment += line.substr(1);
  } else {
    comment = line;
  }
  if (comment.size() > core::kCommentBytes) comment.resize(core::kCommentBytes);
  return comment;
}

// A value that does not fit its place on row 2 keeps its end (the directory
// the user will recognise, and "*.bat"): the front is cut at a character
// boundary and marked with "..". Host paths are often longer than the row.
std::string fit_tail(std::string_view text, std::size_t room) {
  if (text.size() <= room) return std::string(text);
  const std::size_t cut = text.size() - (room - 2);
  std::size_t at = 0;
  while (at < cut) at += console::is_lead_byte(static_cast<std::uint8_t>(text[at])) ? 2 : 1;
  return ".." + std::string(text.substr(at));
}

void draw_labelled(core::Selector& sel, std::uint16_t column, std::string_view label,
                   std::string_view value, std::uint16_t last_column) {
  const auto& info = sel.colours[core::kInfoColor];
  const auto& data = sel.colours[core::kInfoDataColor];
  console::put_text(sel.console, column, kInfoRow, label, static_cast<std::uint16_t>(info.colour),
                    static_cast<std::uint16_t>(info.flags));
  const auto value_column = static_cast<std::uint16_t>(column + label.size() + 1);
  console::put_text(
      sel.console, value_column, kInfoRow, fit_tail(value, last_column + 1u - value_column),
      static_cast<std::uint16_t>(data.colour), static_cast<std::uint16_t>(data.flags));
}

// A comment from the last start, held to what a comment read here can be:
// it came from another process.
void take_kept_comment(core::CatalogEntry& entry, std::string_view found_name,
                       std::string_view comment) {
  entry.file_name = std::string(found_name.substr(0, core::kNameBytes));
  entry.comment = comment.substr(0, std::min(comment.find('\0'), core::kCommentBytes));
  entry.comment_waiting = false;
}

void list_waiting(core::CatalogEntry& entry, std::string_view found_name) {
  entry.file_name = std::string(found_name.substr(0, core::kNameBytes));
  entry.comment.clear();
  entry.comment_waiting = true;
}

}  // namespace

std::string copy_batch_directory(const core::Selector& sel) {
  return console::with_backslash(sel.batch_directory);
}

void read_comment(core::Selector& sel, std::size_t index, std::string_view found_name) {
  auto& entry = sel.catalog->entries[index];
  entry.file_name = std::string(found_name.substr(0, core::kNameBytes));
  entry.comment.clear();
  entry.comment_waiting = false;
  const std::string path = copy_batch_directory(sel) + entry.file_name;
  console::TextReader reader;
  if (!console::open_text(sel.console, reader, path)) return;
  std::string line = console::read_text_line(sel.console, reader, kFirstLineBytes);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  // The comment is a zero-terminated string: a NUL in the line ends it.
  line.erase(std::min(line.find('\0'), line.size()));
  entry.comment = comment_of(line);
  console::close_text(sel.console, reader);
}

void keep_catalog(core::Selector& sel) {
  platform::KeptComments* kept = sel.machine().kept;
  if (kept == nullptr) return;
  const auto count = static_cast<std::size_t>(
      std::clamp<std::int16_t>(sel.state.entry_count, 0, static_cast<std::int16_t>(kMaxEntries)));
  std::vector<platform::KeptComments::Entry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& entry = sel.catalog->entries[i];
    // A comment never read is read again by the next start, when shown.
    if (!entry.empty() && !entry.comment_waiting)
      entries.push_back({.name = entry.file_name, .comment = entry.comment});
  }
  kept->keep(copy_batch_directory(sel), entries);
}

std::string search_pattern(const core::Selector& sel) {
  return copy_batch_directory(sel) + "*.bat";
}

void draw_information_line(core::Selector& sel) {
  draw_labelled(sel, kCurrentColumn, "Current=", sel.paths.current_directory, platform::kColumns);
  // Up to the column before "Current=", so that neither covers the other.
  draw_labelled(sel, 3, "Batch=", search_pattern(sel), kCurrentColumn - 1);
}

void paginate(core::SelectorState& st, std::int16_t rows) {
  const std::int16_t count = st.entry_count;
  st.last_page = static_cast<std::int16_t>(count % rows ? count / rows : count / rows - 1);
  st.last_page_rows = static_cast<std::int16_t>(count % rows ? count % rows : rows);
}

void read_waiting_comments(core::Selector& sel, std::size_t first, std::size_t count) {
  const auto listed = static_cast<std::size_t>(
      std::clamp<std::int16_t>(sel.state.entry_count, 0, static_cast<std::int16_t>(kMaxEntries)));
  const std::size_t end = std::min(first + count, listed);
  for (std::size_t i = first; i < end; ++i) {
    auto& entry = sel.catalog->entries[i];
    // The name is copied first: read_comment fills the entry anew.
    if (entry.comment_waiting) read_comment(sel, i, std::string(entry.file_name));
  }
}

core::NextStep scan_catalog(core::Selector& sel, CommentReads reads) {
  if (!console::get_environment(sel.console, "KUMO", sel.batch_directory)) {
    sel.batch_directory = sel.paths.current_directory;
  }
  draw_information_line(sel);
  const std::string pattern = search_pattern(sel);

  auto& files = sel.machine().files;
  // Only the names are read here; their comments come from the files.
  dos::FindContext search{.names_only = true, .reads_each_found = reads == CommentReads::all};
  auto found = files.find_first(pattern, 0, search);
  if (!found.ok()) {
    // Whatever the error (no file, no path, no such drive): nothing to list.
    return core::leave_as(core::NextStep::Kind::no_batch_files);
  }

  platform::KeptComments* kept = sel.machine().kept;
  const std::string directory = kept != nullptr ? copy_batch_directory(sel) : std::string();
  std::size_t n = 0;
  while (found.ok() && n < kMaxEntries) {
    const auto comment =
        kept != nullptr ? kept->comment(directory + found.value.name) : std::nullopt;
    if (comment) {
      take_kept_comment(sel.catalog->entries[n], found.value.name, *comment);
    } else if (reads == CommentReads::when_shown) {
      list_waiting(sel.catalog->entries[n], found.value.name);
    } else {
      read_comment(sel, n, found.value.name);
    }
    ++n;
    found = files.find_next(search);
  }
  for (std::size_t i = n; i < core::kCatalogSlots; ++i)
    sel.catalog->entries[i] = core::CatalogEntry{};

  sel.state.entry_count = static_cast<std::int16_t>(n);
  paginate(sel.state, sel.geometry.rows_per_page);
  return core::stay();
}

}  // namespace kumo::catalog
