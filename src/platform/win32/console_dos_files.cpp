#include "platform/win32/console_dos_files.h"

namespace kumo::platform::win32 {

std::uint16_t ConsoleDosFiles::exec_overlay(std::string_view program,
                                            const std::vector<std::string>& arguments) {
  // The program gets the console as the user left it.
  p.present();
  p.leave();
  const std::uint16_t error = inner().exec_overlay(program, arguments);
  // It did not start: the selector takes the console back.
  p.enter_console();
  return error;
}

}  // namespace kumo::platform::win32
