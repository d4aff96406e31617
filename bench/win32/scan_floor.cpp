// The least a Windows program can do to show what the selector's first frame
// shows: list a directory's *.BAT files, open each, read its first line and
// close it, then write one line to the console and beep, as the selector
// beeps once its first page is drawn (Wine's console writes the beep as a
// BEL). bench/wine_first_frame.py times it from its start to the beep,
// beside kumo.exe to its first frame.
//
//   kumo_scan_floor DIRECTORY

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: kumo_scan_floor DIRECTORY\n", stderr);
    return 2;
  }
  const std::wstring directory = std::wstring(argv[1]) + L'\\';
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileExW((directory + L"*.bat").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return 1;
  unsigned files = 0;
  unsigned long long line_bytes = 0;
  char head[1024];
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    HANDLE file = CreateFileW((directory + found.cFileName).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    DWORD got = 0;
    if (ReadFile(file, head, sizeof head, &got, nullptr)) {
      DWORD end = 0;
      while (end < got && head[end] != '\n') ++end;
      line_bytes += end;
    }
    CloseHandle(file);
    ++files;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // The sum keeps the reads from being dropped; the beep is what the timing
  // waits for.
  std::printf("floor %u files %llu bytes\n", files, line_bytes);
  std::fflush(stdout);
  Beep(2000, 1);
  return 0;
}
