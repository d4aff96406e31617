#include "loader/win32/child_process.h"

#include <memory>

namespace kumo::loader::win32 {

namespace {

// The attribute list that limits inheritance to the given handles.
class HandleList {
 public:
  explicit HandleList(const std::vector<HANDLE>& handles) : handles_(handles) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_ = std::make_unique<unsigned char[]>(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
    if (!InitializeProcThreadAttributeList(list_, 1, 0, &size)) {
      list_ = nullptr;
      return;
    }
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      DeleteProcThreadAttributeList(list_);
      list_ = nullptr;
    }
  }
  ~HandleList() {
    if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
  }
  HandleList(const HandleList&) = delete;
  HandleList& operator=(const HandleList&) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::vector<HANDLE> handles_;
  std::unique_ptr<unsigned char[]> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

ChildEnd run_child(const ChildStart& start) {
  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  std::unique_ptr<HandleList> handles;
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  if (!start.inherit.empty()) {
    handles = std::make_unique<HandleList>(start.inherit);
    if (handles->get() == nullptr) return {false, GetLastError()};
    info.lpAttributeList = handles->get();
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }
  std::wstring line = start.command_line;  // CreateProcessW may write to it
  std::wstring environment = start.environment;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, start.inherit.empty() ? FALSE : TRUE,
                      flags, environment.empty() ? nullptr : environment.data(), nullptr,
                      &info.StartupInfo, &process)) {
    return {false, GetLastError()};
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return {true, code};
}

std::string error_text(DWORD error) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string out =
      n > 0 && text != nullptr ? std::string(text, n) : "error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.')) {
    out.pop_back();
  }
  return out;
}

}  // namespace kumo::loader::win32
