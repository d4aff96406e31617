// kumo.exe: the loader on Windows. It owns the block the selector keeps its
// state in, starts the selector, runs each command the selector hands over
// through %COMSPEC% /C in the same console and starts the selector again,
// until the selector ends without a command.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "loader/win32/child_process.h"
#include "loader/win32/loader_mapping.h"
#include "loader/win32/user_console.h"
#include "platform/command_tail.h"
#include "platform/loader_block_layout.h"
#include "platform/win32/argument_quoting.h"
#include "platform/win32/dos_path.h"
#include "platform/win32/extended_path.h"
#include "platform/win32/host_words.h"
#include "platform/win32/loader_protocol.h"
#include "platform/win32/wide_text.h"

namespace {

namespace win32 = kumo::loader::win32;

constexpr const char* kVersion = "kumo " KUMO_VERSION;

// cmd's way of saying that a command was not found.
constexpr DWORD kNotRecognized = 9009;

void usage(FILE* out) {
  std::fprintf(out,
               "usage: kumo [--no-mouse] [--help] [--version] [DIRECTORY]\n"
               "Starts the batch-file selector and runs the commands it hands over.\n"
               "  --no-mouse     no mouse: clicks and the wheel stay the console's own\n"
               "  --help         show this text\n"
               "  --version      show the version\n"
               "The selector lists the *.bat files of DIRECTORY, else of %%KUMO%%, else of the\n"
               "current directory. In the list, End shows the keys, and Ctrl-O the console as\n"
               "the commands left it until the next key.\n");
}

std::wstring own_directory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return L".";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

std::wstring variable(const wchar_t* name) {
  const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(name, value.data(), n);
  value.resize(got);
  return value;
}

bool starts_with_name(const std::wstring& entry, std::wstring_view prefix) {
  if (entry.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (towupper(entry[i]) != towupper(prefix[i])) return false;
  }
  return true;
}

// A path the user gave, as the selector sees it: its DOS form, 8.3 names
// and aliases, so that no blank is ever inside a path it hands over. A path
// that names nothing yet stays as it is.
std::wstring dos_form(const std::wstring& path) {
  const auto full = kumo::platform::win32::full_path(path);
  if (!full) return path;
  const auto dos = kumo::platform::win32::dos_path_of(*full);
  if (!dos.ok()) return path;
  const auto wide = kumo::platform::win32::wide_of(dos.value);
  return wide ? *wide : path;
}

// The selector's environment: the loader's with its paths in DOS form, the
// directory to list when one was given, the block's handle and the mouse.
std::wstring selector_environment(const std::wstring& directory, HANDLE block, bool mouse) {
  std::vector<std::wstring> entries;
  if (wchar_t* strings = GetEnvironmentStringsW(); strings != nullptr) {
    for (const wchar_t* e = strings; *e != L'\0'; e += wcslen(e) + 1) entries.emplace_back(e);
    FreeEnvironmentStringsW(strings);
  }
  std::erase_if(entries, [&](const std::wstring& e) {
    return kumo::platform::win32::is_loader_variable(e) ||
           (!directory.empty() && starts_with_name(e, L"KUMO="));
  });
  if (!directory.empty()) entries.push_back(L"KUMO=" + directory);
  for (auto& e : entries) {
    for (const std::wstring_view name : {L"KUMO=", L"TMP=", L"QXDEF="}) {
      if (starts_with_name(e, name) && e.size() > name.size()) {
        e = std::wstring(name) + dos_form(e.substr(name.size()));
      }
    }
  }
  entries.push_back(std::wstring(kumo::platform::win32::kBlockHandleVariable) + L"=" +
                    std::to_wstring(reinterpret_cast<std::uintptr_t>(block)));
  entries.push_back(std::wstring(kumo::platform::win32::kMouseVariable) +
                    (mouse ? L"=on" : L"=off"));
  std::wstring out;
  for (const auto& e : entries) {
    out += e;
    out += L'\0';
  }
  out += L'\0';
  return out;
}

// Waits for a key press in the console, so that a message stays readable.
void wait_key() {
  std::fputs("kumo: press a key\n", stderr);
  std::fflush(stderr);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  FlushConsoleInputBuffer(in);
  for (;;) {
    INPUT_RECORD record{};
    DWORD n = 0;
    if (!ReadConsoleInputW(in, &record, 1, &n) || n == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

// Ctrl-C and Ctrl-Break are the command's: the loader lives on to start the
// selector again. A handler of its own, not the ignore flag, which children
// would inherit.
BOOL WINAPI keep_running(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

}  // namespace

// wmain, not CommandLineToArgvW: that is shell32's, whose load brings
// user32 and gdi32 with it, a start-up that costs much under Wine.
int wmain(int argc, wchar_t** argv) {
  std::wstring directory;
  bool mouse = true;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--no-mouse") {
      mouse = false;
      continue;
    }
    if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
      usage(stdout);
      return 0;
    }
    if (arg == L"--version") {
      std::puts(kVersion);
      return 0;
    }
    if (arg.starts_with(L"-") || !directory.empty()) {
      std::fprintf(stderr,
                   arg.starts_with(L"-") ? "kumo: unknown option %ls\n"
                                         : "kumo: one directory only, not also %ls\n",
                   arg.c_str());
      usage(stderr);
      return 2;
    }
    const auto full = kumo::platform::win32::full_path(arg);
    const DWORD attributes =
        full ? GetFileAttributesW(kumo::platform::win32::extended_path(*full).c_str())
             : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      std::fprintf(stderr, "kumo: %ls is no directory\n", arg.c_str());
      return 2;
    }
    directory = *full;
  }

  SetConsoleCtrlHandler(keep_running, TRUE);
  win32::LoaderMapping block;
  if (!block.ok()) {
    std::fprintf(stderr, "kumo: no memory for the loader block: %s\n",
                 win32::error_text(GetLastError()).c_str());
    return 1;
  }
  const win32::ChildStart selector{
      .command_line = kumo::platform::win32::quoted_word(own_directory() + L"\\kumo-selector.exe"),
      .environment = selector_environment(directory, block.handle(), mouse),
      .inherit = {block.handle()}};
  // The first selector's process is made before the console's state is
  // read, and held until it is: under Wine the first console call waits
  // for the console's own process to start, and the two then overlap.
  std::optional<win32::StartedChild> first_selector(std::in_place, selector, true);
  const win32::UserConsole console;

  for (;;) {
    console.prepare_child();
    const auto ended = first_selector
                           ? win32::finish_child(*std::exchange(first_selector, std::nullopt))
                           : win32::run_child(selector);
    console.give_back();
    if (!ended.started) {
      std::fprintf(stderr, "kumo: cannot start %ls: %s\n", selector.command_line.c_str(),
                   win32::error_text(ended.code).c_str());
      return 1;
    }
    // The user has quit, the selector could not start, or the direct run
    // ended: the selector's status is the loader's.
    if (block.status() != kumo::platform::kStatusHandedOver) return static_cast<int>(ended.code);

    const auto handed = kumo::platform::read_command_line(block.view());
    // The selector's DOS paths as paths Windows opens; the rest as written.
    // With /S cmd takes off only the outer quotes and reads the line as
    // typed, never the first and last quote of the line's own.
    const auto line = handed ? kumo::platform::win32::host_line(handed->line) : std::nullopt;
    if (!handed || !line) {
      std::fprintf(stderr, "kumo: the selector handed over a command tail of unknown form\n");
      wait_key();
      continue;
    }
    std::wstring comspec = variable(L"COMSPEC");
    if (comspec.empty()) comspec = L"cmd.exe";
    const win32::ChildStart command{
        .command_line = handed->shell ? kumo::platform::win32::quoted_word(comspec)
                                      : kumo::platform::win32::quoted_word(comspec) + L" /S /C \"" +
                                            *line + L"\"",
        .environment = {},
        .inherit = {}};
    console.prepare_child();
    const auto ran = win32::run_child(command);
    console.give_back();
    if (!ran.started) {
      std::fprintf(stderr, "kumo: cannot start %ls: %s\n", comspec.c_str(),
                   win32::error_text(ran.code).c_str());
      wait_key();
    } else if (ran.code == kNotRecognized) {
      std::fprintf(stderr, "kumo: %ls could not run what it was given (status %lu)\n",
                   comspec.c_str(), static_cast<unsigned long>(ran.code));
      wait_key();
    }
  }
}
