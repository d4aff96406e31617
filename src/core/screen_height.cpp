#include "core/screen_height.h"

#include <algorithm>

#include "catalog/list_screen.h"
#include "catalog/scan.h"
#include "console/console_kit.h"
#include "core/console_setup.h"
#include "core/selector.h"

namespace kumo::core {

void follow_new_height(Selector& sel) {
  SelectorState& state = sel.state;
  const std::int32_t rows = sel.geometry.rows_per_page;
  // The entry under the cursor, or the end marker's slot at the most.
  const std::int32_t index = std::clamp<std::int32_t>(
      std::int32_t{state.page} * rows + state.cursor_row - kFirstListRow, 0, state.entry_count);

  measure_screen(sel);
  console::clear_screen(sel.console);
  catalog::draw_frame(sel);
  catalog::draw_information_line(sel);
  catalog::paginate(sel);

  const std::int32_t new_rows = sel.geometry.rows_per_page;
  const auto page =
      static_cast<std::int16_t>(std::min<std::int32_t>(index / new_rows, state.last_page));
  sel.current_page = page;
  state.page = page;
  state.cursor_row = static_cast<std::int16_t>(
      std::min<std::int32_t>(index - page * new_rows, new_rows - 1) + kFirstListRow);
  static_cast<void>(catalog::draw_page(sel, 0));
}

}  // namespace kumo::core
