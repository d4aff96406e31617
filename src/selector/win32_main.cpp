// kumo-selector in a Windows console. Started by the loader `kumo`; started
// any other way it shows its no-loader message and ends.

#include <memory>
#include <string>
#include <vector>

#include "platform/dos_types.h"
#include "platform/win32/direct_run.h"
#include "platform/win32/host_words.h"
#include "platform/win32/win32_dos_files.h"
#include "platform/win32/win32_machine.h"
#include "selector_program.h"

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
  if (const auto status = kumo::selector::answer_call(argc, argv)) return *status;
  win32::Win32DosFiles files(direct_run);
  win32::Win32Machine host(files);
  return kumo::selector::run_selector(host);
}
