#include "app/take_step.h"

#include <array>
#include <string_view>

#include "actions/message_box.h"
#include "app/function_key.h"
#include "catalog/scan.h"
#include "core/console_setup.h"
#include "core/loader_link.h"
#include "core/selector.h"

namespace kumo::app {

namespace {

using Kind = core::NextStep::Kind;

// A run, handed over or direct, ends with 1; every other way out with 0.
constexpr int kStatusAfterRun = 1;

[[noreturn]] void leave_for_shell_or_vz(core::Selector& sel) {
  core::SelectorState& state = sel.state;
  core::cursor_to_row_index(state);
  core::console_teardown(sel);
  function_key(sel, state.saved_function_key, kExitKey, FunctionKeyAccess::read);
  static_cast<void>(core::store_state(sel, core::kStateBytes));

  std::string_view command;
  if (state.command == core::CommandCode::vz_console) {
    command = "vz console";
  } else if (state.command == core::CommandCode::vz) {
    command = "vz";
  } else {
    // The empty tail starts an interactive command interpreter; f·10 then
    // types the command that leaves it and brings the selector back.
    std::array<std::uint8_t, 16> exit_key{'E', 'X', 'I', 'T', ' ', '\r', '\n'};
    function_key(sel, exit_key, kExitKey, FunctionKeyAccess::set);
  }
  static_cast<void>(core::hand_over(sel, command));
  catalog::keep_catalog(sel);
  // Unlike the quit, this way out keeps the work file.
  end_process(sel, 0);
}

}  // namespace

void end_process(core::Selector& sel, int status) {
  for (;;) sel.machine().process.end(status);
}

void take_step(core::Selector& sel, const core::NextStep& step) {
  switch (step.kind) {
    case Kind::stay:
      return;
    case Kind::quit:
      core::delete_work_file(sel);
      core::console_teardown(sel);
      end_process(sel, 0);
    case Kind::no_batch_files:
      actions::show_message(sel, actions::kNoBatchFiles);
      core::console_teardown(sel);
      end_process(sel, 0);
    case Kind::shell_or_vz:
      leave_for_shell_or_vz(sel);
    case Kind::run:
      core::console_teardown(sel);
      static_cast<void>(core::store_state(sel, core::kStateBytes));
      static_cast<void>(core::hand_over(sel, step.line));
      catalog::keep_catalog(sel);
      end_process(sel, kStatusAfterRun);
    case Kind::run_directly:
      // Returns only when the program could not take the selector's place.
      core::console_teardown(sel);
      static_cast<void>(sel.machine().files.exec_overlay(step.line, step.arguments));
      end_process(sel, kStatusAfterRun);
    case Kind::view_or_edit:
      static_cast<void>(core::store_state(sel, core::kStateBytes));
      core::console_teardown(sel);
      static_cast<void>(core::hand_over(sel, step.line));
      catalog::keep_catalog(sel);
      end_process(sel, 0);
  }
}

}  // namespace kumo::app
