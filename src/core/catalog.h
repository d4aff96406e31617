#pragma once
// The catalogue: 1024 slots of file name and comment, filled by the scan.
// The slot just past the last file is always empty (no file name).

#include <array>
#include <string>

namespace kumo::core {

inline constexpr std::size_t kCatalogSlots = 1024;
inline constexpr std::size_t kNameBytes = 12;     // 8 + 1 + 3, without the terminator
inline constexpr std::size_t kCommentBytes = 62;  // without the terminator

struct CatalogEntry {
  std::string file_name;  // empty: the slot holds no file
  std::string comment;    // Shift_JIS bytes, at most kCommentBytes
  // Listed, its comment not read yet: it is read when its page is first shown.
  bool comment_waiting = false;
  bool empty() const { return file_name.empty(); }
};

struct Catalog {
  std::array<CatalogEntry, kCatalogSlots> entries;
};

}  // namespace kumo::core
