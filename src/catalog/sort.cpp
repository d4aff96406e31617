#include "catalog/sort.h"

#include <algorithm>

#include "catalog/scan.h"
#include "core/selector.h"

namespace kumo::catalog {

namespace {

unsigned char fold_letter(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Empty strings go last; otherwise bytes compare unsigned, a string that ends
// first sorts first.
template <class Fold>
std::weak_ordering compare_strings(const std::string& a, const std::string& b, Fold fold) {
  if (a.empty()) return std::weak_ordering::greater;
  if (b.empty()) return std::weak_ordering::less;
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int x = fold(static_cast<unsigned char>(a[i]));
    const int y = fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x <=> y;
  }
  return a.size() <=> b.size();
}

}  // namespace

std::weak_ordering compare_by_name(const core::CatalogEntry& a, const core::CatalogEntry& b) {
  return compare_strings(a.file_name, b.file_name, [](unsigned char c) { return c; });
}

std::weak_ordering compare_by_comment(const core::CatalogEntry& a, const core::CatalogEntry& b) {
  return compare_strings(a.comment, b.comment, fold_letter);
}

bool sorts_by_comment(core::SortMode mode) {
  return mode != core::SortMode::by_name;
}

void sort_listed(core::Selector& sel) {
  if (sorts_by_comment(sel.state.sort_mode)) read_waiting_comments(sel);
  sort_catalog(*sel.catalog, sel.state);
}

void sort_catalog(core::Catalog& catalog, core::SelectorState& state) {
  auto& entries = catalog.entries;
  const auto count = static_cast<std::size_t>(
      std::clamp<int>(state.entry_count, 0, static_cast<int>(core::kCatalogSlots)));
  std::weak_ordering (*compare)(const core::CatalogEntry&, const core::CatalogEntry&) =
      compare_by_name;
  if (sorts_by_comment(state.sort_mode)) {
    state.sort_mode = core::SortMode::by_comment;
    compare = compare_by_comment;
  }
  // Whole entries move; equal ones end in no defined order, as with any quicksort.
  std::sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(count),
            [compare](const core::CatalogEntry& a, const core::CatalogEntry& b) {
              return compare(a, b) < 0;
            });
}

}  // namespace kumo::catalog
