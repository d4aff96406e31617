// kumo-selector on a POSIX terminal. Started by the loader `kumo`; started
// any other way it shows its no-loader message and ends.

#include <cstdio>
#include <string>

#include "core/entry.h"
#include "platform/posix/posix_machine.h"

int main() {
  kumo::platform::posix::PosixMachine host(kumo::platform::posix::options_from_environment());
  std::string message;
  if (!host.start(message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  kumo::core::selector_main(host.machine());
  return 0;
}
