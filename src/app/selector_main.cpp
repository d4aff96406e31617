#include "app/selector_main.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/function_key.h"
#include "app/main_loop.h"
#include "app/start_up.h"
#include "app/take_step.h"
#include "catalog/list_screen.h"
#include "catalog/scan.h"
#include "catalog/sort.h"
#include "console/key_access.h"
#include "console/palette.h"
#include "console/text_screen.h"
#include "core/loader_link.h"
#include "core/selector.h"

namespace kumo::app {

namespace {

// kumo.comから起動してくださいね(^^。Hit any key!
constexpr std::string_view kNoLoaderText =
    "kumo.com\x82\xA9\x82\xE7\x8B\x4E\x93\xAE\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
    "\x82\xCB(^^\x81\x42Hit any key!";
constexpr std::uint16_t kNoLoaderColumn = 10;
constexpr std::uint16_t kNoLoaderRow = 10;

[[noreturn]] void no_loader(core::Selector& sel) {
  // Nothing of the console is taken over: the message stands on whatever the
  // screen showed, and the program ends after one key.
  console::put_text(sel.console, kNoLoaderColumn, kNoLoaderRow, kNoLoaderText, console::kYellow,
                    console::kReverse);
  static_cast<void>(console::wait_key(sel.console));
  end_process(sel, 0);
}

}  // namespace

void selector_main(platform::Machine& machine) {
  core::Selector sel(machine);
  const std::optional<std::uint8_t> status = core::open_loader_block(sel);
  if (!status) no_loader(sel);

  start_up(sel);
  core::SelectorState& state = sel.state;
  // A block with the signature but a status other than 1 or 2 holds no record
  // worth loading: such a start is a first start.
  const bool restart = *status == core::kStatusHandedOver;
  if (restart) {
    static_cast<void>(core::load_state(sel, core::kStateBytes));
    if (state.command == core::CommandCode::shell) {
      function_key(sel, state.saved_function_key, kExitKey, FunctionKeyAccess::set);
    }
    // The row index comes from another process, maybe over a terminal of
    // another height: the cursor stays on a row of this list.
    state.cursor_row = std::clamp<std::int16_t>(
        state.cursor_row, 0, static_cast<std::int16_t>(sel.geometry.rows_per_page - 1));
    core::cursor_to_screen_row(state);
  } else {
    state.window = core::ListWindow::file_name;
    state.cursor_row = core::kFirstListRow;
    state.page = 0;
    state.sort_mode = core::SortMode::directory_order;
  }

  catalog::draw_frame(sel);
  // Only the comments of the pages shown are read, each page's when it is
  // first drawn; a sort by comment needs every comment at once.
  const bool by_comment = state.sort_mode != core::SortMode::directory_order &&
                          catalog::sorts_by_comment(state.sort_mode);
  take_step(sel, catalog::scan_catalog(sel, by_comment ? catalog::CommentReads::all
                                                       : catalog::CommentReads::when_shown));
  if (state.sort_mode != core::SortMode::directory_order) catalog::sort_listed(sel);
  // The stored page is a step from page 0. When it no longer exists (files
  // were deleted while the selector was away) the step is refused with its
  // beep, and page 0 is shown instead of an empty list.
  const std::int16_t wanted = restart ? state.page : std::int16_t{0};
  state.page = catalog::draw_page(sel, wanted);
  if (state.page != wanted) state.page = catalog::draw_page(sel, 0);
  console::beep(sel.console);

  run_main_loop(sel);
}

}  // namespace kumo::app
