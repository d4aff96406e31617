#pragma once
#include <compare>

#include "core/catalog.h"
#include "core/selector_state.h"

namespace kumo::core {
struct Selector;
}

namespace kumo::catalog {

// By name when sort_mode is 2; otherwise sort_mode becomes 3, by comment.
void sort_catalog(core::Catalog& catalog, core::SelectorState& state);
// Whether sort_catalog in this mode compares comments: in every mode but by
// name.
bool sorts_by_comment(core::SortMode mode);
// sort_catalog on the selector's catalogue, every comment read first when
// the sort is by comment.
void sort_listed(core::Selector& sel);
// An empty string sorts after every other, another empty one included.
std::weak_ordering compare_by_name(const core::CatalogEntry& a, const core::CatalogEntry& b);
std::weak_ordering compare_by_comment(const core::CatalogEntry& a, const core::CatalogEntry& b);

}  // namespace kumo::catalog
