#include "actions/run_batch.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "actions/message_box.h"
#include "actions/selection.h"
#include "actions/view_edit.h"
#include "catalog/scan.h"
#include "console/console_kit.h"
#include "console/dos_memory_blocks.h"
#include "console/environment.h"
#include "console/line_editor.h"
#include "console/popup.h"
#include "console/scope_exit.h"
#include "console/text_screen.h"
#include "core/loader_link.h"
#include "core/selector.h"
#include "platform/command_words.h"

namespace kumo::actions {

namespace {

// "引き数を入力してください。"
constexpr std::string_view kArgumentPrompt =
    "\x88\xf8\x82\xab\x90\x94\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3"
    "\x82\xa2\x81\x42";
constexpr std::size_t kArgumentBytes = 62;
constexpr std::uint16_t kArgumentField = 61;
constexpr std::uint16_t kCopyBlockParagraphs = 4096;
constexpr std::uint16_t kSmallestCopyBlock = 512;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A work copy that must not run: nothing of it stays behind.
void discard_copy(platform::DosFiles& files, std::string_view copy) {
  (void)files.set_attributes(copy, 0);
  (void)files.remove(copy);
}

// cmd ends a batch file at `exit /b` and `goto :eof` as well as after its
// last line, and a pause appended to it would follow only the last. So a
// copy that ends with a pause runs the batch file's lines as a subroutine of
// its own: however they end, cmd comes back to the pause, with the batch
// file's errorlevel. The labels carry @, so that Wine's cmd, which echoes a
// label, shows none of them. In the lines %0 is the subroutine's label;
// %~f0, %~dp0 and the other forms of it still name the copy.
constexpr std::string_view kPauseLeadIn =
    "@call :$KUMO$RUN %*\r\n@goto $KUMO$END\r\n@:$KUMO$RUN\r\n";
// After the batch file's lines the subroutine returns; the pause lines
// follow the label the lead-in goes to once it has.
constexpr std::string_view kPauseEnding =
    "\r\n@goto :eof\r\n@:$KUMO$END"
    "\r\npause\r\n";

// false when the lines could not all be written: a run asked to pause must
// not run without them.
bool append_pause(core::Selector& sel) {
  auto& files = sel.machine().files;
  const auto opened = files.open(sel.paths.work_file_path, dos::kReadWrite);
  if (!opened.ok()) return false;
  const std::uint16_t h = opened.value;
  std::array<std::uint8_t, 1> last{};
  // A final end-of-file mark gives its place to the lines.
  if (files.seek(h, -1, dos::kFromEnd).ok()) {
    const auto got = files.read(h, last);
    if (got.ok() && got.value == 1 && last[0] == 0x1A) (void)files.seek(h, -1, dos::kFromEnd);
  }
  const auto put = files.write(h, bytes_of(kPauseEnding));
  (void)files.close(h);
  return put.ok() && put.value == kPauseEnding.size();
}

}  // namespace

core::NextStep act_on_selection(core::Selector& sel) {
  if (sel.state.command == core::CommandCode::new_batch) {
    return prompt_new_name(sel, catalog::copy_batch_directory(sel));
  }
  const std::string path = selected_path(sel);
  if (sel.state.action_window == core::ListWindow::file_name) return run_batch(sel, path);
  return view_or_edit(sel, path);
}

core::NextStep run_batch(core::Selector& sel, const std::string& path) {
  auto& con = sel.console;
  std::array<char, kArgumentBytes> arguments{};
  arguments[0] = ' ';

  std::string interpreter;
  if (!console::get_environment(con, "COMSPEC", interpreter)) {
    show_message(sel, kNoComspec);
    core::cursor_to_screen_row(sel.state);
    return core::stay();
  }
  std::string line = interpreter + " /c " + sel.paths.work_file_path;
  const bool ask = (sel.state.options & core::kOptionShift) != 0;
  // Never run or hand over a cut line: the field takes only what still fits,
  // and a line that does not fit even without arguments is refused.
  const std::size_t room =
      line.size() < core::kTailCommandBytes ? core::kTailCommandBytes - line.size() : 0;
  const bool pause = (sel.state.options & core::kOptionGrph) != 0;
  if (line.size() > core::kTailCommandBytes || (ask && room == 0) ||
      copy_file(sel, path, sel.paths.work_file_path, pause ? kPauseLeadIn : "") !=
          CopyResult::copied) {
    show_message(sel, kNoWorkFile);
    core::cursor_to_screen_row(sel.state);
    return core::stay();
  }

  if (pause && !append_pause(sel)) {
    discard_copy(sel.machine().files, sel.paths.work_file_path);
    show_message(sel, kNoWorkFile);
    core::cursor_to_screen_row(sel.state);
    return core::stay();
  }

  if (ask) {
    console::open_popup(con, {.left = 16, .top = 14, .right = 79, .bottom = 16});
    console::put_text(con, 16, 14, kArgumentPrompt, console::kGreen, console::kReverse);
    console::set_cursor_visible(con, true);
    // room counts the blank before the typed text; the field's last byte
    // is its terminator.
    const auto field = static_cast<std::uint16_t>(std::min<std::size_t>(kArgumentField, room));
    if (!console::edit_line(con, 18, 15, arguments.data() + 1, field, 0, false)) {
      core::cursor_to_screen_row(sel.state);
      console::close_popup(con);
      console::set_cursor_visible(con, false);
      return core::stay();
    }
    line += arguments.data();
  }

  if (sel.state.options & core::kOptionCtrl) {
    std::vector<std::string> argv = {"/c", sel.paths.work_file_path};
    // Typed as for cmd: quotes group words.
    for (auto& w : platform::command_words(arguments.data())) argv.push_back(std::move(w));
    return core::leave_as(core::NextStep::Kind::run_directly, interpreter, std::move(argv));
  }
  return core::leave_as(core::NextStep::Kind::run, line);
}

CopyResult copy_file(core::Selector& sel, std::string_view source, std::string_view destination,
                     std::string_view lead_in) {
  auto& con = sel.console;
  auto& files = sel.machine().files;
  const auto block = console::dos_alloc_up_to(con, kCopyBlockParagraphs);
  if (!block) return CopyResult::not_copied;
  const console::ScopeExit give_back{[&] { console::dos_free_segment(con, block->segment); }};
  if (block->paragraphs <= kSmallestCopyBlock) return CopyResult::not_copied;
  dos::FindContext search;
  const auto found =
      files.find_first(source, dos::kHidden | dos::kSystem | dos::kDirectory, search);
  if (!found.ok()) return CopyResult::not_copied;
  const auto in = files.open(source, dos::kRead);
  if (!in.ok()) return CopyResult::not_copied;
  const console::ScopeExit close_in{[&] { (void)files.close(in.value); }};
  // A read-only work copy could be neither extended nor replaced nor deleted
  // at the next start, so the copy never keeps that bit. The copy is made
  // anew for this user alone: in a shared TMP, a work copy someone else left
  // or holds open must never become what the interpreter runs.
  const auto attribute = static_cast<std::uint8_t>(found.value.attribute & ~dos::kReadOnly);
  const auto out = files.create_private(destination, attribute);
  if (!out.ok()) return CopyResult::not_copied;
  if (!lead_in.empty()) {
    const auto put = files.write(out.value, bytes_of(lead_in));
    if (!put.ok() || put.value < lead_in.size()) {
      // Whatever the reason, a copy without its whole lead-in must not run.
      (void)files.close(out.value);
      discard_copy(files, destination);
      return put.ok() ? CopyResult::short_and_removed : CopyResult::not_copied;
    }
  }
  auto bytes = con.machine.memory.bytes(block->segment);
  const std::size_t chunk = std::min<std::size_t>(block->paragraphs, bytes.size());
  for (;;) {
    const auto got = files.read(in.value, bytes.first(chunk));
    if (!got.ok()) {
      (void)files.close(out.value);
      return CopyResult::not_copied;
    }
    if (got.value == 0) {
      const auto stamp = files.get_file_time(in.value);
      if (stamp.ok()) (void)files.set_file_time(out.value, stamp.value);
      (void)files.close(out.value);
      return CopyResult::copied;
    }
    const auto put = files.write(out.value, bytes.first(got.value));
    if (!put.ok()) {
      (void)files.close(out.value);
      return CopyResult::not_copied;
    }
    if (put.value < got.value) {
      // A full disk: no partial copy may stay behind.
      (void)files.close(out.value);
      discard_copy(files, destination);
      return CopyResult::short_and_removed;
    }
  }
}

}  // namespace kumo::actions
