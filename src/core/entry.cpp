#include "core/entry.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "actions/delete_rename.h"
#include "actions/errorlevel_check.h"
#include "actions/run_batch.h"
#include "catalog/list_screen.h"
#include "catalog/scan.h"
#include "catalog/sort.h"
#include "console/key_access.h"
#include "console/palette.h"
#include "console/text_screen.h"
#include "core/console_setup.h"
#include "core/loader_link.h"
#include "core/selector.h"
#include "input/key_map.h"

namespace kumo::core {

namespace {

// kumo.comから起動してくださいね(^^。Hit any key!
constexpr std::string_view kNoLoaderText =
    "kumo.com\x82\xA9\x82\xE7\x8B\x4E\x93\xAE\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
    "\x82\xCB(^^\x81\x42Hit any key!";
constexpr std::uint16_t kNoLoaderColumn = 10;
constexpr std::uint16_t kNoLoaderRow = 10;

constexpr std::uint16_t kExitKey = 10;  // f·10
constexpr int kReadKey = 0;
constexpr int kSetKey = 1;

// The process service never returns; the loop only lets the compiler see that
// through the virtual call.
[[noreturn]] void end_process(Selector& sel, int status) {
  for (;;) sel.machine().process.end(status);
}

[[noreturn]] void no_loader(Selector& sel) {
  // Nothing of the console is taken over: the message stands on whatever the
  // screen showed, and the program ends after one key.
  console::put_text(sel.console, kNoLoaderColumn, kNoLoaderRow, kNoLoaderText, console::kYellow,
                    console::kReverse);
  static_cast<void>(console::wait_key(sel.console));
  end_process(sel, 0);
}

}  // namespace

void function_key(Selector& sel, std::span<std::uint8_t, 16> buffer, std::uint16_t key, int flag) {
  platform::FunctionKeys& keys = sel.machine().function_keys;
  if (flag == 0) {
    keys.read_definition(key, buffer);
  } else {
    keys.set_definition(key, buffer);
  }
}

void selector_main(platform::Machine& machine) {
  Selector sel(machine);
  const std::uint8_t status = open_loader_block(sel);
  if (status == 0) no_loader(sel);

  console_setup(sel);
  SelectorState& state = sel.state;
  // A block with the signature but a status other than 1 or 2 holds no record
  // worth loading: such a start is a first start.
  const bool restart = status == kStatusHandedOver;
  if (restart) {
    static_cast<void>(load_state(sel, kStateBytes));
    if (state.command == kShell) function_key(sel, state.saved_function_key, kExitKey, kSetKey);
    // The row index comes from another process, maybe over a terminal of
    // another height: the cursor stays on a row of this list.
    state.cursor_row = std::clamp<std::int16_t>(
        state.cursor_row, 0, static_cast<std::int16_t>(sel.geometry.rows_per_page - 1));
    cursor_to_screen_row(state);
  } else {
    state.window = kFileNameWindow;
    state.cursor_row = kFirstListRow;
    state.page = 0;
    state.sort_mode = kDirectoryOrder;
  }

  catalog::draw_frame(sel);
  static_cast<void>(catalog::scan_catalog(sel));
  if (state.sort_mode != kDirectoryOrder) catalog::sort_catalog(sel);
  // The stored page is a step from page 0. When it no longer exists (files
  // were deleted while the selector was away) the step is refused with its
  // beep, and page 0 is shown instead of an empty list.
  const std::int16_t wanted = restart ? state.page : std::int16_t{0};
  state.page = catalog::draw_page(sel, wanted);
  if (state.page != wanted) state.page = catalog::draw_page(sel, 0);
  console::beep(sel.console);

  run_main_loop(sel);
}

void run_main_loop(Selector& sel) {
  SelectorState& state = sel.state;
  for (;;) {
    input::read_command(sel);
    switch (state.command) {
      case kQuit:
        delete_work_file(sel);
        console_teardown(sel);
        end_process(sel, 0);
      case kPreviousPage:
      case kNextPage:
        state.page = catalog::draw_page(sel, state.command == kPreviousPage ? -1 : 1);
        console::click(sel.console);
        break;
      case kActOnSelection:
      case kNewBatch:
        actions::act_on_selection(sel);
        break;
      case kSort:
        catalog::sort_catalog(sel);
        static_cast<void>(catalog::draw_page(sel, 0));
        break;
      case kRescan:
        static_cast<void>(catalog::scan_catalog(sel));
        static_cast<void>(catalog::draw_page(sel, 0));
        break;
      case kCheckErrorlevels:
        actions::errorlevel_command(sel);
        break;
      case kDelete:
      case kRename:
        actions::delete_or_rename(sel);
        break;
      default:
        // 5 is never chosen, kVzConsole, kShell and kVz leave inside the key
        // map; the rest are no commands.
        break;
    }
  }
}

void leave_selector(Selector& sel) {
  SelectorState& state = sel.state;
  cursor_to_row_index(state);
  console_teardown(sel);
  function_key(sel, state.saved_function_key, kExitKey, kReadKey);
  static_cast<void>(store_state(sel, kStateBytes));

  std::string_view command;
  if (state.command == kVzConsole) {
    command = "vz console";
  } else if (state.command == kVz) {
    command = "vz";
  } else {
    // The empty tail starts an interactive command interpreter; f·10 then
    // types the command that leaves it and brings the selector back.
    std::array<std::uint8_t, 16> exit_key{'E', 'X', 'I', 'T', ' ', '\r', '\n'};
    function_key(sel, exit_key, kExitKey, kSetKey);
  }
  static_cast<void>(hand_over(sel, command));
  // Unlike the quit, this way out keeps the work file.
  end_process(sel, 0);
}

}  // namespace kumo::core
