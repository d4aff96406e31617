#include "platform/win32/dos_file_time.h"

#include <windows.h>

namespace kumo::platform::win32 {

namespace {

constexpr dos::FileTime kEarliest{.time = 0, .date = (1 << 5) | 1};
constexpr dos::FileTime kLatest{.time = (23 << 11) | (59 << 5) | 29, .date = 0xFF9F};

}  // namespace

dos::FileTime dos_time_of(const FILETIME& utc) {
  SYSTEMTIME universal{};
  SYSTEMTIME local{};
  if (!FileTimeToSystemTime(&utc, &universal) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) || local.wYear < 1980) {
    return kEarliest;
  }
  if (local.wYear > 2107) return kLatest;
  return {.time = static_cast<std::uint16_t>(local.wHour << 11 | local.wMinute << 5 |
                                             local.wSecond / 2),
          .date = static_cast<std::uint16_t>((local.wYear - 1980) << 9 | local.wMonth << 5 |
                                             local.wDay)};
}

std::optional<FILETIME> file_time_of(dos::FileTime stamp) {
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(1980 + (stamp.date >> 9));
  local.wMonth = static_cast<WORD>((stamp.date >> 5) & 0x0F);
  local.wDay = static_cast<WORD>(stamp.date & 0x1F);
  local.wHour = static_cast<WORD>(stamp.time >> 11);
  local.wMinute = static_cast<WORD>((stamp.time >> 5) & 0x3F);
  local.wSecond = static_cast<WORD>((stamp.time & 0x1F) * 2);
  SYSTEMTIME universal{};
  FILETIME utc{};
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) ||
      !SystemTimeToFileTime(&universal, &utc)) {
    return std::nullopt;
  }
  return utc;
}

}  // namespace kumo::platform::win32
