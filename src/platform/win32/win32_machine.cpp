#include "platform/win32/win32_machine.h"

#include "platform/host_machine.h"
#include "platform/host_start.h"
#include "platform/win32/console_clock.h"
#include "platform/win32/console_dos_files.h"
#include "platform/win32/console_host.h"
#include "platform/win32/error_mode_hooks.h"

namespace kumo::platform::win32 {

// The console host with the services every host shares. The host comes
// first: the services hold it, and it gives the console back when it goes,
// after them.
struct ConsoleMachine {
  explicit ConsoleMachine(DosFiles& files) : host(files) {}
  ConsoleHost host;
  HostMachine<ConsoleHost, ConsoleDosFiles, ErrorModeHooks, ConsoleClock> services{host};
};

Win32Machine::Win32Machine(DosFiles& files) : machine_(std::make_unique<ConsoleMachine>(files)) {}
Win32Machine::~Win32Machine() = default;

Machine& Win32Machine::machine() {
  return machine_->services.machine;
}

bool Win32Machine::start(std::string& message) {
  return start_host(machine_->host, message);
}

}  // namespace kumo::platform::win32
