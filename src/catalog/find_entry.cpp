#include "catalog/find_entry.h"

#include <algorithm>
#include <cstddef>

#include "console/text_screen.h"

namespace kumo::catalog {

namespace {

constexpr std::size_t kExtensionBytes = 4;  // ".BAT"

// Bytes of the character at i: two for a lead byte with a byte after it.
std::size_t char_bytes(std::string_view text, std::size_t i) {
  return console::is_lead_byte(static_cast<std::uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

char folded(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether needle stands in text from the character that begins at `at`.
bool holds_at(std::string_view text, std::size_t at, std::string_view needle) {
  std::size_t t = at;
  std::size_t n = 0;
  while (n < needle.size()) {
    if (t >= text.size()) return false;
    const std::size_t width = char_bytes(needle, n);
    if (char_bytes(text, t) != width) return false;
    if (width == 1) {
      if (folded(text[t]) != folded(needle[n])) return false;
    } else if (text.substr(t, 2) != needle.substr(n, 2)) {
      return false;
    }
    t += width;
    n += width;
  }
  return true;
}

std::string_view field_of(const core::CatalogEntry& entry, FindField field) {
  if (field == FindField::comment)
    return std::string_view(entry.comment).substr(0, core::kCommentBytes);
  const std::string_view name = entry.file_name;
  return name.substr(0, name.size() > kExtensionBytes ? name.size() - kExtensionBytes : 0);
}

}  // namespace

bool holds_text(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  for (std::size_t at = 0; at < text.size(); at += char_bytes(text, at)) {
    if (holds_at(text, at, needle)) return true;
  }
  return false;
}

std::optional<std::int32_t> find_entry(const core::Catalog& catalog, std::int32_t entry_count,
                                       FindField field, std::string_view needle,
                                       std::int32_t from) {
  const std::int32_t count =
      std::clamp<std::int32_t>(entry_count, 0, static_cast<std::int32_t>(core::kCatalogSlots));
  if (count == 0) return std::nullopt;
  const std::int32_t first = ((from % count) + count) % count;
  for (std::int32_t step = 0; step < count; ++step) {
    const std::int32_t index = (first + step) % count;
    const core::CatalogEntry& entry = catalog.entries[static_cast<std::size_t>(index)];
    if (!entry.empty() && holds_text(field_of(entry, field), needle)) return index;
  }
  return std::nullopt;
}

}  // namespace kumo::catalog
