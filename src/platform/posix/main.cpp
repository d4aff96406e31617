// kumo-selector on a POSIX terminal. Started by the loader `kumo`; started
// any other way it shows its no-loader message and ends.

#include <sys/prctl.h>

#include <cstdio>
#include <string>

#include "core/entry.h"
#include "platform/posix/posix_machine.h"

int main() {
  // Like the loader: the block this process holds decides what the loader
  // runs next, so no other process may reach it through /proc/PID/fd or
  // /proc/PID/mem, nor trace this one. First, before the block is mapped.
  ::prctl(PR_SET_DUMPABLE, 0);
  kumo::platform::posix::PosixMachine host(kumo::platform::posix::options_from_environment());
  std::string message;
  if (!host.start(message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  kumo::core::selector_main(host.machine());
  return 0;
}
