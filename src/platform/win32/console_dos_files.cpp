#include "platform/win32/console_dos_files.h"

namespace kumo::platform::win32 {

dos::Result<void> ConsoleDosFiles::exec_overlay(std::string_view program,
                                                const std::vector<std::string>& arguments) {
  // The program gets the console as the user left it.
  p.present();
  p.leave();
  const dos::Result<void> failed = inner().exec_overlay(program, arguments);
  // It did not start: the selector takes the console back.
  p.enter_console();
  return failed;
}

}  // namespace kumo::platform::win32
