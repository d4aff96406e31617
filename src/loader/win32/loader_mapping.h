#pragma once
// The loader's block on Windows: an anonymous file mapping whose handle the
// selector inherits, and no other process.

#include <windows.h>

#include <cstdint>
#include <span>

namespace kumo::loader::win32 {

class LoaderMapping {
 public:
  // A new block: signature, state area, status 1, this process's id.
  LoaderMapping();
  ~LoaderMapping();
  LoaderMapping(const LoaderMapping&) = delete;
  LoaderMapping& operator=(const LoaderMapping&) = delete;

  bool ok() const { return bytes_ != nullptr; }
  // The handle as the selector is told it; inheritable.
  HANDLE handle() const { return mapping_; }
  std::span<std::uint8_t> view() const;
  std::uint8_t status() const;

 private:
  HANDLE mapping_ = nullptr;
  std::uint8_t* bytes_ = nullptr;
};

}  // namespace kumo::loader::win32
