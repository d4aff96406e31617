#include "core/console_setup.h"

#include <algorithm>

#include "console/console_kit.h"
#include "console/dos_path_text.h"
#include "console/environment.h"
#include "console/text_screen.h"
#include "platform/console_hooks.h"
#include "platform/crt_bios.h"

namespace kumo::core {

namespace {

constexpr std::uint8_t kCtrlCVector = 0x23;
constexpr std::uint8_t kStopVector = 0x06;
constexpr std::uint8_t kCriticalErrorVector = 0x24;

using platform::kC0A3Interface;
using platform::kC0A3Lines;
using platform::kC0A3Present;
using platform::kExt5454Interface;
using platform::kExt5454Lines;
using platform::kExt5454Probe;
using platform::kModeByteCall;

constexpr std::uint8_t kC0A3Candidates = 0x10;   // the extension knows the counts
constexpr std::uint8_t kC0A3CountsExact = 0x20;  // clear: each count is one short
constexpr std::uint8_t kHighResolution31 = 0x10;
constexpr std::uint8_t kNormal20 = 0x01;

std::uint8_t mode_byte(platform::TextVram& crt) {
  return static_cast<std::uint8_t>(crt.crt_bios(kModeByteCall, 0) & 0xFF);
}

// The line count of a CRT BIOS with the C0A3h interface, as DOS chose it.
std::uint16_t c0a3_lines(platform::TextVram& crt) {
  const std::uint8_t mode = mode_byte(crt);
  std::uint16_t first = 20;
  std::uint16_t second = 25;
  if ((mode & kC0A3Candidates) != 0) {
    const std::uint16_t answer = crt.crt_bios(kC0A3Lines, 0);
    first = static_cast<std::uint16_t>(answer >> 8);
    second = static_cast<std::uint16_t>(answer & 0xFF);
    if ((mode & kC0A3CountsExact) == 0) {
      ++first;
      ++second;
    }
  }
  return crt.bios_byte(platform::kDosLineModeSegment, platform::kDosLineModeOffset) == 0 ? first
                                                                                         : second;
}

}  // namespace

ScreenGeometry geometry_for(std::int16_t screen_lines) {
  return {screen_lines, static_cast<std::int16_t>(screen_lines - 2),
          static_cast<std::int16_t>(screen_lines - 5)};
}

std::uint16_t count_screen_lines(Selector& sel) {
  platform::TextVram& crt = sel.machine().screen;
  std::uint16_t lines = 0;
  if ((crt.crt_bios(kModeByteCall, kC0A3Interface) & kC0A3Present) != 0) {
    lines = c0a3_lines(crt);
  } else if (crt.crt_bios(kExt5454Probe, kExt5454Interface) == kExt5454Interface) {
    lines = crt.crt_bios(kExt5454Lines, kExt5454Interface);
  } else {
    const std::uint8_t mode = mode_byte(crt);
    if (sel.console.screen.high_resolution) {
      lines = (mode & kHighResolution31) != 0 ? 31 : 30;
    } else {
      lines = (mode & kNormal20) != 0 ? 20 : 25;
    }
  }
  return static_cast<std::uint16_t>(lines & 0xFF);
}

void hook_break_keys(Selector& sel) {
  if (sel.vectors.ctrl_c != 0) return;
  platform::ConsoleHooks& hooks = sel.machine().hooks;
  hooks.set_break_check(false);
  sel.vectors.ctrl_c = hooks.get_vector(kCtrlCVector);
  sel.vectors.stop = hooks.get_vector(kStopVector);
  hooks.set_vector(kCtrlCVector, platform::kHandlerReturnAtOnce);
  hooks.set_vector(kStopVector, platform::kHandlerReturnAtOnce);
}

void unhook_break_keys(Selector& sel) {
  if (sel.vectors.ctrl_c == 0) return;
  platform::ConsoleHooks& hooks = sel.machine().hooks;
  hooks.set_vector(kCtrlCVector, sel.vectors.ctrl_c);
  hooks.set_vector(kStopVector, sel.vectors.stop);
  sel.vectors.ctrl_c = 0;
  sel.vectors.stop = 0;
}

void hook_critical_error(Selector& sel) {
  if (sel.vectors.critical_error != 0) return;
  platform::ConsoleHooks& hooks = sel.machine().hooks;
  sel.vectors.critical_error = hooks.get_vector(kCriticalErrorVector);
  hooks.set_vector(kCriticalErrorVector, platform::kHandlerAnswerFail);
}

void unhook_critical_error(Selector& sel) {
  if (sel.vectors.critical_error == 0) return;
  sel.machine().hooks.set_vector(kCriticalErrorVector, sel.vectors.critical_error);
  sel.vectors.critical_error = 0;
}

void delete_work_file(Selector& sel) {
  // A missing work file is the usual case; nothing to report.
  static_cast<void>(sel.machine().files.remove(sel.paths.work_file_path));
}

void measure_screen(Selector& sel) {
  // The list needs its 20 lines, and the text planes hold no more than 51:
  // an extension's answer outside that would leave no page to show.
  const auto lines = std::clamp<std::uint16_t>(count_screen_lines(sel), platform::kMinimumLines,
                                               platform::kMaximumLines);
  sel.geometry = geometry_for(static_cast<std::int16_t>(lines));
  // Writes below the last line would land in memory the display never shows.
  sel.console.screen.cell_limit =
      static_cast<std::uint16_t>(platform::kColumns * sel.geometry.screen_lines);
}

void console_setup(Selector& sel) {
  console::Console& con = sel.console;
  console::select_text_planes(con);
  measure_screen(sel);
  console::set_cursor_visible(con, false);
  hook_break_keys(sel);
  hook_critical_error(sel);
  console::hide_key_line(con);
  console::select_box_segment(con);
  console::clear_screen(con);

  WorkPaths& paths = sel.paths;
  const auto current = sel.machine().files.current_directory();
  paths.current_directory = current.ok() ? current.value : std::string();
  if (!console::get_environment(con, "TMP", paths.work_directory)) {
    paths.work_directory = paths.current_directory;
  }
  paths.work_directory = console::with_backslash(paths.work_directory);
  paths.work_file_path = paths.work_directory + kWorkFileName;
  delete_work_file(sel);
}

void console_teardown(Selector& sel) {
  console::show_key_line(sel.console);
  console::set_cursor_visible(sel.console, true);
  unhook_break_keys(sel);
  unhook_critical_error(sel);
  console::clear_screen(sel.console);
}

}  // namespace kumo::core
