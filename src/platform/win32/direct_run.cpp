#include "platform/win32/direct_run.h"

#include <windows.h>

#include "platform/win32/argument_quoting.h"
#include "platform/win32/dos_error.h"
#include "platform/win32/loader_protocol.h"

namespace kumo::platform::win32 {

namespace {

// The program decides what Ctrl-C and Ctrl+Break do; the selector stays
// to hand its status on.
BOOL WINAPI wait_for_program(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

}  // namespace

std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& arguments) {
  std::wstring line;
  // The program name is read up to the next quote, without escapes: a
  // quote in it cannot be written, and no file name holds one.
  if (program.find_first_of(L" \t") != std::wstring_view::npos || program.empty()) {
    line += L'"';
    line += program;
    line += L'"';
  } else {
    line += program;
  }
  for (const std::wstring& word : arguments) {
    line += L' ';
    append_quoted(line, word);
  }
  return line;
}

std::wstring without_loader_variables(const wchar_t* block) {
  std::wstring out;
  for (const wchar_t* p = block; p != nullptr && *p != L'\0'; p += std::wcslen(p) + 1) {
    const std::wstring_view entry(p);
    if (is_loader_variable(entry)) continue;
    out += entry;
    out += L'\0';
  }
  out += L'\0';
  // A block with no strings still ends in two zeros.
  if (out.size() == 1) out += L'\0';
  return out;
}

dos::Error run_in_place(const std::wstring& program, const std::vector<std::wstring>& arguments) {
  std::wstring line = command_line(program, arguments);
  wchar_t* strings = GetEnvironmentStringsW();
  std::wstring environment = without_loader_variables(strings);
  if (strings != nullptr) FreeEnvironmentStringsW(strings);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                     CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup,
                     &process) == 0) {
    return dos_error_of(GetLastError());
  }
  CloseHandle(process.hThread);
  SetConsoleCtrlHandler(wait_for_program, TRUE);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  ExitProcess(status);
}

}  // namespace kumo::platform::win32
