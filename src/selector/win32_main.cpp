// kumo-selector in a Windows console. Started by the loader `kumo`; started
// any other way it shows its no-loader message and ends.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/selector_main.h"
#include "platform/dos_types.h"
#include "platform/win32/direct_run.h"
#include "platform/win32/host_words.h"
#include "platform/win32/win32_dos_files.h"
#include "platform/win32/win32_machine.h"

namespace {

namespace win32 = kumo::platform::win32;

// The direct run of the DOS layer: the arguments come as the selector gave
// them, in Shift_JIS, its DOS paths among them.
kumo::dos::Error direct_run(const std::wstring& program,
                            const std::vector<std::string>& arguments) {
  std::vector<std::wstring> words;
  for (const auto& argument : arguments) {
    const auto word = win32::host_word(argument);
    if (!word) return kumo::dos::kFileNotFound;
    words.push_back(*word);
  }
  return win32::run_in_place(program, words);
}

}  // namespace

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
  win32::Win32DosFiles files(direct_run);
  win32::Win32Machine host(files);
  std::string message;
  if (!host.start(message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  kumo::app::selector_main(host.machine());
  return 0;
}
