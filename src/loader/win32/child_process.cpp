#include "loader/win32/child_process.h"

#include <memory>
#include <utility>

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

StartedChild::StartedChild(const ChildStart& start, bool held) {
  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  std::unique_ptr<HandleList> handles;
  DWORD flags = CREATE_UNICODE_ENVIRONMENT | (held ? CREATE_SUSPENDED : 0);
  if (!start.inherit.empty()) {
    handles = std::make_unique<HandleList>(start.inherit);
    if (handles->get() == nullptr) {
      error_ = GetLastError();
      return;
    }
    info.lpAttributeList = handles->get();
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }
  std::wstring line = start.command_line;  // CreateProcessW may write to it
  std::wstring environment = start.environment;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, start.inherit.empty() ? FALSE : TRUE,
                      flags, environment.empty() ? nullptr : environment.data(), nullptr,
                      &info.StartupInfo, &process)) {
    error_ = GetLastError();
    return;
  }
  process_ = process.hProcess;
  if (held) {
    thread_ = process.hThread;
  } else {
    CloseHandle(process.hThread);
  }
}

StartedChild::StartedChild(StartedChild&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)),
      thread_(std::exchange(other.thread_, nullptr)),
      error_(other.error_) {}

StartedChild::~StartedChild() {
  // A held child nobody lets go would stay as it is for good.
  if (thread_ != nullptr) {
    TerminateProcess(process_, 1);
    CloseHandle(thread_);
  }
  if (process_ != nullptr) CloseHandle(process_);
}

ChildEnd finish_child(StartedChild child) {
  if (child.process_ == nullptr) return {false, child.error_};
  if (child.thread_ != nullptr) {
    ResumeThread(child.thread_);
    CloseHandle(std::exchange(child.thread_, nullptr));
  }
  WaitForSingleObject(child.process_, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.process_, &code);
  return {true, code};
}

ChildEnd run_child(const ChildStart& start) {
  return finish_child(StartedChild(start, false));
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
