#include "catalog/reread.h"

#include "catalog/list_screen.h"
#include "catalog/scan.h"
#include "catalog/sort.h"
#include "core/selector.h"

namespace kumo::catalog {

void reread_catalog(core::Selector& sel) {
  static_cast<void>(scan_catalog(sel));
  if (sel.state.sort_mode != core::kDirectoryOrder) sort_catalog(sel);
  static_cast<void>(draw_page(sel, 0));
}

}  // namespace kumo::catalog
