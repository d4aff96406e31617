#include "platform/posix/terminal_dos_files.h"

namespace kumo::platform::posix {

dos::Result<void> TerminalDosFiles::exec_overlay(std::string_view program,
                                                 const std::vector<std::string>& arguments) {
  // The program takes the selector's place and the terminal with it.
  p.present();
  leave_terminal_for_command(p.term);
  return inner().exec_overlay(program, arguments);
}

}  // namespace kumo::platform::posix
