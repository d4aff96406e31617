#include "console/popup.h"

#include "console/console.h"
#include "console/console_kit.h"
#include "console/region.h"
#include "console/text_screen.h"

namespace kumo::console {

void open_popup(Console& con, const PopupBox& box) {
  const bool outermost = con.region.block == 0;
  save_region(con, box.left, box.top, box.right, box.bottom);
  // Only a region of its own can be given back with its cut halves.
  if (outermost && con.region.block != 0) {
    con.popup_cut_halves.clear();
    for (const std::int64_t cell : cut_half_cells(con, box.left, box.top, box.right, box.bottom)) {
      con.popup_cut_halves.push_back({cell, load_cell(con, con.box_segment, cell)});
    }
  }
  draw_box(con, box.left, box.top, box.right, box.bottom, box.frame, box.interior, 0);
}

void close_popup(Console& con) {
  const bool saved = con.region.block != 0;
  restore_region(con);
  if (saved) {
    for (const SavedCell& cell : con.popup_cut_halves) {
      store_cell(con, con.box_segment, cell.offset, cell.word);
    }
  }
  con.popup_cut_halves.clear();
}

}  // namespace kumo::console
