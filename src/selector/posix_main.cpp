// kumo-selector on a POSIX terminal. Started by the loader `kumo`; started
// any other way it shows its no-loader message and ends.

#include <cstdio>
#include <cstring>
#include <string>

#include "app/selector_main.h"
#include "platform/posix/posix_machine.h"

int main(int argc, char** argv) {
  // Only what a user who finds it in libexec may ask; the loader starts it
  // without arguments.
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::puts(
        "usage: kumo-selector [--help] [--version]\n"
        "The batch-file selector of kumo. The loader `kumo` starts it and runs the\n"
        "commands it hands over; started any other way it says so and ends. Run kumo.");
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("kumo-selector " KUMO_VERSION);
    return 0;
  }
  // Like the loader, before the block is asked for.
  kumo::platform::posix::keep_from_other_processes();
  kumo::platform::posix::PosixMachine host(kumo::platform::posix::options_from_environment());
  std::string message;
  if (!host.start(message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  kumo::app::selector_main(host.machine());
  return 0;
}
