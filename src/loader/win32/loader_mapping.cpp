#include "loader/win32/loader_mapping.h"

#include "platform/loader_block_layout.h"

namespace kumo::loader::win32 {

LoaderMapping::LoaderMapping() {
  // Inheritable, but only the selector gets it: the loader names it in its
  // start's handle list.
  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof inherit;
  inherit.bInheritHandle = TRUE;
  mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, &inherit, PAGE_READWRITE, 0,
                                static_cast<DWORD>(platform::kLoaderBlockBytes), nullptr);
  if (mapping_ == nullptr) return;
  void* mapped = MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, platform::kLoaderBlockBytes);
  if (mapped == nullptr) {
    CloseHandle(mapping_);
    mapping_ = nullptr;
    return;
  }
  bytes_ = static_cast<std::uint8_t*>(mapped);
  platform::format_loader_block(view(), static_cast<std::uint32_t>(GetCurrentProcessId()));
}

LoaderMapping::~LoaderMapping() {
  if (bytes_ != nullptr) UnmapViewOfFile(bytes_);
  if (mapping_ != nullptr) CloseHandle(mapping_);
}

std::span<std::uint8_t> LoaderMapping::view() const {
  if (bytes_ == nullptr) return {};
  return {bytes_, platform::kLoaderBlockBytes};
}

std::uint8_t LoaderMapping::status() const {
  return bytes_ == nullptr ? 0 : bytes_[platform::kStatusAt];
}

}  // namespace kumo::loader::win32
