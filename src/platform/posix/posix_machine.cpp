#include "platform/posix/posix_machine.h"

#include <sys/prctl.h>

#include "platform/host_machine.h"
#include "platform/host_start.h"
#include "platform/kept_vectors.h"
#include "platform/posix/terminal_clock.h"
#include "platform/posix/terminal_dos_files.h"
#include "platform/posix/terminal_host.h"
#include "platform/posix/terminal_kept_comments.h"

namespace kumo::platform::posix {

// The terminal host with the services every host shares. The host comes
// first: the services hold it, and it gives the terminal back when it goes,
// after them.
struct TerminalMachine {
  explicit TerminalMachine(const PosixOptions& options) : host(options) {
    services.machine.kept = &kept;
  }
  TerminalHost host;
  TerminalKeptComments kept{host};
  HostMachine<TerminalHost, TerminalDosFiles, KeptVectors, TerminalClock> services{host};
};

void keep_from_other_processes() {
  ::prctl(PR_SET_DUMPABLE, 0);
}

PosixMachine::PosixMachine(const PosixOptions& options)
    : machine_(std::make_unique<TerminalMachine>(options)) {}
PosixMachine::~PosixMachine() = default;

Machine& PosixMachine::machine() {
  return machine_->services.machine;
}

bool PosixMachine::start(std::string& message) {
  return start_host(machine_->host, message);
}

}  // namespace kumo::platform::posix
