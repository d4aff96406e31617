#pragma once
// The selector's machine in a Windows console: the console host
// (console_host.h) with the services every host shares.

#include <memory>
#include <string>

#include "platform/machine.h"

namespace kumo::platform::win32 {

struct ConsoleMachine;

class Win32Machine {
 public:
  // files: the DOS layer over Win32 files, whose direct run ends the
  // process through run_in_place (direct_run.h). The machine gives the
  // console back before that run and takes it again if the run fails.
  explicit Win32Machine(DosFiles& files);
  ~Win32Machine();
  Win32Machine(const Win32Machine&) = delete;
  Win32Machine& operator=(const Win32Machine&) = delete;

  // Takes the console over; false with a message when there is no console
  // or its window is smaller than 80 columns by 20 lines.
  bool start(std::string& message);
  Machine& machine();

 private:
  std::unique_ptr<ConsoleMachine> machine_;
};

}  // namespace kumo::platform::win32
