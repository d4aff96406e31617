// kumo-selector in a Windows console. Started by the loader `kumo`; started
// any other way it shows its no-loader message and ends.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/entry.h"
#include "platform/dos_files.h"
#include "platform/win32/win32_machine.h"

namespace kumo::platform::win32 {

// The DOS layer over Win32 files (win32_dos_files), whose direct run calls
// run_in_place. Defined with that layer.
std::unique_ptr<DosFiles> make_dos_files();

}  // namespace kumo::platform::win32

int main(int argc, char** argv) {
  // Only what a user who finds it beside the loader may ask; the loader
  // starts it without arguments.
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
  // TO CONNECT: the one line that needs the Win32 DOS layer.
  const auto files = kumo::platform::win32::make_dos_files();
  kumo::platform::win32::Win32Machine host(*files);
  std::string message;
  if (!host.start(message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  kumo::core::selector_main(host.machine());
  return 0;
}
