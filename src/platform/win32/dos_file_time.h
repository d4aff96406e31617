#pragma once
// DOS packed file times and the FILETIME of Win32, in local time as DOS
// keeps them: each date with the daylight saving rule of its own day, so a
// stamp set in winter reads back the same in summer.

#include <optional>

#include "platform/dos_types.h"

struct _FILETIME;

namespace kumo::platform::win32 {

// Times before 1980 give 1980-01-01 00:00, the earliest DOS has; times after
// 2107 the latest.
dos::FileTime dos_time_of(const _FILETIME& utc);
// nullopt for a stamp that names no day (month 13, say).
std::optional<_FILETIME> file_time_of(dos::FileTime stamp);

}  // namespace kumo::platform::win32
