#include "app/main_loop.h"

#include "actions/delete_rename.h"
#include "actions/errorlevel_check.h"
#include "actions/run_batch.h"
#include "app/take_step.h"
#include "catalog/list_screen.h"
#include "catalog/scan.h"
#include "catalog/sort.h"
#include "console/key_access.h"
#include "core/selector.h"
#include "input/key_map.h"

namespace kumo::app {

using core::NextStep;

NextStep run_command(core::Selector& sel, core::CommandCode command) {
  core::SelectorState& state = sel.state;
  switch (command) {
    case core::CommandCode::quit:
      return core::leave_as(NextStep::Kind::quit);
    case core::CommandCode::previous_page:
    case core::CommandCode::next_page:
      state.page = catalog::draw_page(sel, command == core::CommandCode::previous_page ? -1 : 1);
      console::click(sel.console);
      return core::stay();
    case core::CommandCode::act_on_selection:
    case core::CommandCode::new_batch:
      return actions::act_on_selection(sel);
    case core::CommandCode::sort:
      catalog::sort_listed(sel);
      static_cast<void>(catalog::draw_page(sel, 0));
      return core::stay();
    case core::CommandCode::rescan:
      if (auto step = catalog::scan_catalog(sel, catalog::CommentReads::when_shown);
          step.leaves()) {
        return step;
      }
      static_cast<void>(catalog::draw_page(sel, 0));
      return core::stay();
    case core::CommandCode::check_errorlevels:
      actions::errorlevel_command(sel);
      return core::stay();
    case core::CommandCode::delete_batch:
    case core::CommandCode::rename_batch:
      return actions::delete_or_rename(sel);
    case core::CommandCode::vz_console:
    case core::CommandCode::shell:
    case core::CommandCode::vz:
      return core::leave_as(NextStep::Kind::shell_or_vz);
    case core::CommandCode::none:
      break;
  }
  // Neither none nor 5 is ever chosen.
  return core::stay();
}

void run_main_loop(core::Selector& sel) {
  for (;;) take_step(sel, run_command(sel, input::read_command(sel)));
}

}  // namespace kumo::app
