#pragma once
// How the entries of a Windows directory look to DOS: the upper-case 8.3
// form of a name's code page 932 form when it has one, else its alias
// (platform/short_names.h). Windows' own short names (cAlternateFileName)
// are never used: they are empty where 8.3 names are turned off, and differ
// from one volume to another.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_types.h"

namespace kumo::platform::win32 {

// The UTF-8 form of a UTF-16 name, a lone surrogate written as its own
// three bytes: every host name has one, and no two share it. The aliases
// hash it, so that a name has the same alias here as on a POSIX host.
std::string utf8_of(std::wstring_view wide);

struct DirectoryEntry {
  std::wstring host_name{};
  std::string utf8{};                 // utf8_of(host_name)
  std::optional<std::string> sjis{};  // the name in code page 932, when it converts
  std::string dos_name{};             // 8.3, Shift_JIS, upper case
  bool aliased = false;               // dos_name is an alias, not the name's own form
  // What the listing tells of the entry: FILE_ATTRIBUTE_* bits, the last
  // write time (a FILETIME as one number) and the size.
  std::uint32_t attributes = 0;
  std::uint64_t written = 0;
  std::uint64_t size = 0;
};

// Sorts the entries by the bytes of their UTF-8 names (the order the POSIX
// host lists in) and names them: an entry takes its own 8.3 form unless an
// entry before it has the same form, else the first attempt at an alias that
// no other entry holds. So a name depends on the rest of the directory only
// where two names meet, and every process names a directory alike.
void assign_dos_names(std::vector<DirectoryEntry>& entries);

// The entries of a host directory ("C:\\BAT", no trailing separator needed),
// without "." and "..", sorted and named; error 3 when it cannot be listed.
dos::Result<std::vector<DirectoryEntry>> list_directory(std::wstring_view directory);

// The entry a DOS path component names among a directory's entries: by its
// DOS name, by its own name in Shift_JIS, and last by an alias it would
// have had beside names since gone (what an earlier process called it);
// letters without regard to case. nullptr when none.
const DirectoryEntry* match_dos_name(const std::vector<DirectoryEntry>& entries,
                                     std::string_view component);

}  // namespace kumo::platform::win32
