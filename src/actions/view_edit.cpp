#include "actions/view_edit.h"

#include <algorithm>
#include <array>

#include "actions/message_box.h"
#include "catalog/list_screen.h"
#include "catalog/reread.h"
#include "catalog/scan.h"
#include "catalog/sort.h"
#include "console/console_kit.h"
#include "console/environment.h"
#include "console/key_access.h"
#include "console/line_editor.h"
#include "console/popup.h"
#include "console/text_mode_file.h"
#include "console/text_screen.h"
#include "core/loader_link.h"
#include "core/selector.h"
#include "platform/short_names.h"

namespace kumo::actions {

namespace {

// "rem KUMOが勝手に作りました(^^"
constexpr std::string_view kEmptySlotTemplate =
    "rem KUMO\x82\xaa\x8f\x9f\x8e\xe8\x82\xc9\x8d\xec\x82\xe8\x82\xdc\x82\xb5\x82\xbd(^^\n"
    "echo off\n"
    "cls\n"
    "echo KUMO\x82\xaa\x8f\x9f\x8e\xe8\x82\xc9\x8d\xec\x82\xe8\x82\xdc\x82\xb5\x82\xbd(^^\n";
constexpr std::string_view kNewFileTemplate = "rem \necho off\ncls\n";
constexpr std::string_view kNewNamePrompt = "Creat New! What's Name?";
constexpr std::uint16_t kNameField = 13;
constexpr std::uint16_t kNewNameBoxRight = 38;  // as wide as the prompt

// After a message over the new-file pop-up only that pop-up's cells come
// back; the list is read and drawn again, so the new file shows too. A
// refusal without a message still holds the pop-up's region: give it back,
// or every later pop-up would find a region saved and save nothing.
core::NextStep redraw_list(core::Selector& sel) {
  console::close_popup(sel.console);
  catalog::draw_frame(sel);
  return catalog::reread_catalog(sel);
}

// What a refusal leaves: the list drawn again after the new-file pop-up, the
// cursor a screen row again.
core::NextStep refused(core::Selector& sel) {
  if (sel.state.command == core::CommandCode::new_batch) {
    if (auto step = redraw_list(sel); step.leaves()) return step;
  }
  core::cursor_to_screen_row(sel.state);
  return core::stay();
}

}  // namespace

core::NextStep view_or_edit(core::Selector& sel, const std::string& path) {
  const bool edit = (sel.state.options & core::kOptionShift) != 0 ||
                    sel.state.command == core::CommandCode::new_batch;
  std::string program;
  if (!console::get_environment(sel.console, edit ? "EDITOR" : "PAGER", program)) {
    show_message(sel, edit ? kNoEditor : kNoPager);
    return refused(sel);
  }
  const std::string line = program + " " + path;
  // A cut line would name another file, and the loader reads a path with a
  // blank or a quote as other words than the path: such a line is never
  // handed over.
  if (line.size() > core::kTailCommandBytes || path.find_first_of(" \"") != std::string::npos) {
    console::beep(sel.console);
    return refused(sel);
  }
  return core::leave_as(core::NextStep::Kind::view_or_edit, line);
}

core::NextStep prompt_new_name(core::Selector& sel, const std::string& directory) {
  auto& con = sel.console;
  std::array<char, kNameField + 1> name{};
  std::copy_n("BatTmp.bat", 10, name.begin());
  console::open_popup(con, console::prompt_box(kNewNameBoxRight));
  console::put_text(con, console::kPromptBoxLeft, console::kPromptRow, kNewNamePrompt,
                    console::kGreen, console::kReverse);
  std::string typed;
  for (;;) {
    const auto accepted =
        console::edit_line(con, console::kPromptTextColumn, console::kPromptFieldRow, name.data(),
                           kNameField, 0, false);
    typed = name.data();
    // An empty name would name the directory itself: taken as a cancel.
    if (!accepted || typed.find_first_not_of(' ') == std::string::npos) {
      console::close_popup(con);
      console::set_cursor_visible(con, false);
      return core::stay();
    }
    // Anything but one file's name (a blank, a separator, a byte DOS
    // refuses) is refused with a beep, the prompt kept for a correction: a
    // blank would make the editor's line name other files, or other programs.
    if (platform::is_dos_file_name(typed)) break;
    console::beep(con);
  }
  const std::string path = directory + typed;
  write_template(sel, path);
  core::cursor_to_row_index(sel.state);
  return view_or_edit(sel, path);
}

void write_template(core::Selector& sel, const std::string& path) {
  auto& files = sel.machine().files;
  // Created only when no such file exists: a file of the user's under this
  // name, kumotmp.bat included, is never written over.
  const auto created = files.create_new(path, 0);
  if (!created.ok()) return;
  const bool new_file = sel.state.command == core::CommandCode::new_batch;
  (void)console::write_text(sel.console, created.value,
                            new_file ? kNewFileTemplate : kEmptySlotTemplate);
  (void)files.close(created.value);
}

}  // namespace kumo::actions
