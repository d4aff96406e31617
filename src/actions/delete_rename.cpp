#include "actions/delete_rename.h"

#include <algorithm>
#include <array>

#include "actions/run_batch.h"
#include "actions/selection.h"
#include "actions/view_edit.h"
#include "catalog/list_screen.h"
#include "catalog/scan.h"
#include "catalog/sort.h"
#include "console/console_kit.h"
#include "console/key_access.h"
#include "console/line_editor.h"
#include "console/region.h"
#include "console/text_screen.h"
#include "core/selector.h"

namespace kumo::actions {

namespace {

constexpr std::string_view kDeletePrompt = "DELETE FILE OK ? (Y/N)";
constexpr std::uint16_t kNameField = 13;

std::string name_part(const std::string& path) {
  const auto slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string directory_part(const std::string& path) {
  const auto slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void delete_or_rename(core::Selector& sel) {
  std::string path = catalog::copy_batch_directory(sel);
  if (const auto* entry = selected_entry(sel)) {
    path += entry->file_name;
  } else {
    path += kEmptySlotFile;
    write_template(sel, path);
  }
  const int changed = sel.state.command == core::kDelete ? confirm_delete(sel, path)
                                                          : rename_batch(sel, path);
  if (changed != 0) {
    catalog::scan_catalog(sel);
    if (sel.state.sort_mode != core::kDirectoryOrder) catalog::sort_catalog(sel);
    catalog::draw_page(sel, 0);
  }
  sel.state.cursor_row = static_cast<std::int16_t>(sel.state.cursor_row + 4);
}

int confirm_delete(core::Selector& sel, const std::string& path) {
  auto& con = sel.console;
  console::save_region(con, 16, 14, 40, 16);
  console::draw_box(con, 15, 13, 39, 15, 0x81, 0xA1, 0);
  console::put_text(con, 17, 14, kDeletePrompt, 4, 4);
  console::put_text(con, 17, 15, name_part(path), 5, 0);
  for (;;) {
    const std::uint16_t k = console::poll_key(con);
    switch (k) {
      case 0x1C0D:  // RETURN
      case 0x1559:  // Y
      case 0x1579:  // y
        (void)sel.machine().files.remove(path);
        console::restore_region(con);
        return 1;
      case 0x001B:  // ESC
      case 0x2E4E:  // N
      case 0x2E6E:  // n
        console::restore_region(con);
        return 0;
      case 0:
        // Nothing waits: give the processor back instead of spinning.
        sel.machine().clock.idle();
        break;
      default:
        break;
    }
  }
}

int rename_batch(core::Selector& sel, const std::string& path) {
  auto& con = sel.console;
  const std::string directory = directory_part(path);
  std::array<char, kNameField + 1> name{};
  const std::string current = name_part(path).substr(0, kNameField - 1);
  std::copy(current.begin(), current.end(), name.begin());

  console::save_region(con, 16, 14, 30, 16);
  console::draw_box(con, 15, 13, 29, 15, 0x81, 0xA1, 0);
  console::put_text(con, 17, 14, "New Name?", 4, 4);
  if (console::edit_line(con, 17, 15, name.data(), kNameField, 0, 0) == 0) {
    console::set_cursor_visible(con, 0);
    console::restore_region(con);
    return 0;
  }
  const std::string target = directory + name.data();
  if (sel.machine().files.rename(path, target) != dos::kOk) {
    console::beep(con);
    console::put_text(con, 17, 14, "Can't Change", 2, 4);
    console::put_text(con, 17, 15, "Hit Any Key!", 4, 0);
    (void)console::wait_key(con);
  }
  console::set_cursor_visible(con, 0);
  console::restore_region(con);
  return 1;
}

}  // namespace kumo::actions
