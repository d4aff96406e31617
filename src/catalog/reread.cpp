#include "catalog/reread.h"

#include "catalog/list_screen.h"
#include "catalog/scan.h"
#include "catalog/sort.h"
#include "core/selector.h"

namespace kumo::catalog {

core::NextStep reread_catalog(core::Selector& sel) {
  if (auto step = scan_catalog(sel, CommentReads::when_shown); step.leaves()) return step;
  if (sel.state.sort_mode != core::SortMode::directory_order) sort_listed(sel);
  static_cast<void>(draw_page(sel, 0));
  return core::stay();
}

}  // namespace kumo::catalog
