#include "actions/selection.h"

#include "core/selector.h"

namespace kumo::actions {

const catalog::CatalogEntry* selected_entry(const core::Selector& sel) {
  const long slot = long{sel.state.page} * sel.geometry.rows_per_page + sel.state.cursor_row;
  if (slot < 0 || slot >= static_cast<long>(catalog::kCatalogSlots)) return nullptr;
  const auto& entry = sel.catalog->entries[static_cast<std::size_t>(slot)];
  return entry.empty() ? nullptr : &entry;
}

}  // namespace kumo::actions
