#include "actions/delete_rename.h"

#include <algorithm>
#include <array>

#include "actions/run_batch.h"
#include "actions/selection.h"
#include "actions/view_edit.h"
#include "catalog/list_screen.h"
#include "catalog/reread.h"
#include "catalog/scan.h"
#include "catalog/sort.h"
#include "console/console_kit.h"
#include "console/dos_path_text.h"
#include "console/key_access.h"
#include "console/line_editor.h"
#include "console/popup.h"
#include "console/text_screen.h"
#include "core/selector.h"
#include "platform/key_codes.h"
#include "platform/short_names.h"

namespace kumo::actions {

namespace {

constexpr std::string_view kDeletePrompt = "DELETE FILE OK ? (Y/N)";
constexpr std::uint16_t kNameField = 13;

std::string name_part(const std::string& path) {
  const auto slash = console::last_backslash(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string directory_part(const std::string& path) {
  const auto slash = console::last_backslash(path);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

using console::kPromptRow;
constexpr std::uint16_t kFieldRow = console::kPromptFieldRow;
constexpr std::uint16_t kTextColumn = console::kPromptTextColumn;
// Each box is as wide as its longest text.
constexpr std::uint16_t kDeleteBoxRight = 40;
constexpr std::uint16_t kRenameBoxRight = 30;

}  // namespace

core::NextStep delete_or_rename(core::Selector& sel) {
  const std::string path = selected_path(sel);
  const bool changed = sel.state.command == core::CommandCode::delete_batch
                           ? confirm_delete(sel, path)
                           : rename_batch(sel, path);
  if (changed) {
    if (auto step = catalog::reread_catalog(sel); step.leaves()) return step;
  }
  core::cursor_to_screen_row(sel.state);
  return core::stay();
}

bool confirm_delete(core::Selector& sel, const std::string& path) {
  auto& con = sel.console;
  console::open_popup(con, console::prompt_box(kDeleteBoxRight));
  console::put_text(con, kTextColumn, kPromptRow, kDeletePrompt, console::kGreen,
                    console::kReverse);
  console::put_text(con, kTextColumn, kFieldRow, name_part(path), console::kCyan, console::kPlain);
  for (;;) {
    const std::optional<std::uint16_t> k = console::poll_key(con);
    if (!k) {
      // Nothing waits: give the processor back instead of spinning.
      sel.machine().clock.idle();
      continue;
    }
    switch (*k) {
      case platform::kReturn:
      case platform::typed_code('Y'):
      case platform::typed_code('y'):
        (void)sel.machine().files.remove(path);
        console::close_popup(con);
        return true;
      case platform::kEsc:
      case platform::typed_code('N'):
      case platform::typed_code('n'):
        console::close_popup(con);
        return false;
      default:
        break;
    }
  }
}

bool rename_batch(core::Selector& sel, const std::string& path) {
  auto& con = sel.console;
  const std::string directory = directory_part(path);
  std::array<char, kNameField + 1> name{};
  const std::string current = name_part(path).substr(0, kNameField - 1);
  std::copy(current.begin(), current.end(), name.begin());

  console::open_popup(con, console::prompt_box(kRenameBoxRight));
  console::put_text(con, kTextColumn, kPromptRow, "New Name?", console::kGreen, console::kReverse);
  if (!console::edit_line(con, kTextColumn, kFieldRow, name.data(), kNameField, 0, false)) {
    console::set_cursor_visible(con, false);
    console::close_popup(con);
    return false;
  }
  const std::string target = directory + name.data();
  // What is not one file's name fails as DOS fails it, also where a host
  // would take it (a blank).
  if (!platform::is_dos_file_name(name.data()) || !sel.machine().files.rename(path, target).ok()) {
    console::beep(con);
    console::put_text(con, kTextColumn, kPromptRow, "Can't Change", console::kRed,
                      console::kReverse);
    console::put_text(con, kTextColumn, kFieldRow, "Hit Any Key!", console::kGreen,
                      console::kPlain);
    (void)console::wait_key(con);
  }
  console::set_cursor_visible(con, false);
  console::close_popup(con);
  return true;
}

}  // namespace kumo::actions
