#pragma once
// Programs the Windows loader starts in its own console and waits for.

#include <windows.h>

#include <string>
#include <vector>

namespace kumo::loader::win32 {

struct ChildStart {
  std::wstring command_line;  // as CreateProcessW takes it; word 0 names the program
  // A Unicode environment block ("A=1\0B=2\0\0"), or empty for the loader's own.
  std::wstring environment;
  // Handles this child alone inherits; none when empty.
  std::vector<HANDLE> inherit;
};

struct ChildEnd {
  bool started = false;
  DWORD code = 0;  // the exit code, or the error that kept it from starting
};

// A child that has started, or why it could not. One started held runs
// no instruction of its own until finish_child lets it go.
class StartedChild {
 public:
  StartedChild(const ChildStart& start, bool held);
  ~StartedChild();
  StartedChild(StartedChild&& other) noexcept;
  StartedChild(const StartedChild&) = delete;
  StartedChild& operator=(const StartedChild&) = delete;
  StartedChild& operator=(StartedChild&&) = delete;

 private:
  friend ChildEnd finish_child(StartedChild child);
  HANDLE process_ = nullptr;
  HANDLE thread_ = nullptr;  // while held
  DWORD error_ = 0;
};

// Lets a held child go and waits for it to end.
ChildEnd finish_child(StartedChild child);

// Starts a child and waits for it to end.
ChildEnd run_child(const ChildStart& start);

// The system's text for a Win32 error, in one line.
std::string error_text(DWORD error);

}  // namespace kumo::loader::win32
