#pragma once
// Reading the batch directory into the catalogue, with each file's comment:
// from the file, or from what the host kept of the last start's catalogue
// while the file is as it was then.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/catalog.h"
#include "core/next_step.h"
#include "core/selector_state.h"

namespace kumo::core {
struct Selector;
}

namespace kumo::catalog {

// Which comments a scan reads from the files as it finds them: all, or none,
// each entry then waiting until read_waiting_comments reads it (the list
// reads a page's when it first draws the page). Comments kept from the last
// start are taken either way.
enum class CommentReads { all, when_shown };

// Draws the information line, fills the catalogue and entry_count, last_page
// and last_page_rows. When no batch file is found nothing is filled and the
// step is no_batch_files.
core::NextStep scan_catalog(core::Selector& sel, CommentReads reads = CommentReads::all);
// Reads the waiting comments of the `count` entries from `first` on (within
// entry_count).
void read_waiting_comments(core::Selector& sel, std::size_t first = 0,
                           std::size_t count = core::kCatalogSlots);
// Hands the catalogue's names and comments to the host, which keeps them for
// the next start's scan when it can.
void keep_catalog(core::Selector& sel);
// Row 2: the search pattern and the start-up directory.
void draw_information_line(core::Selector& sel);
// last_page and last_page_rows of entry_count at `rows` rows a page.
void paginate(core::SelectorState& state, std::int16_t rows);
// Fills slot `index` from one found file.
void read_comment(core::Selector& sel, std::size_t index, std::string_view found_name);
// batch_directory with a backslash appended unless its last character is one.
std::string copy_batch_directory(const core::Selector& sel);

}  // namespace kumo::catalog
