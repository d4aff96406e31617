#include "platform/win32/directory_names.h"

#include <windows.h>

#include <algorithm>

#include "platform/directory_dos_names.h"
#include "platform/win32/extended_path.h"
#include "platform/win32/wide_text.h"

namespace kumo::platform::win32 {

namespace {

// What an entry's aliases are made from: the UTF-8 bytes of its host name,
// as on a POSIX host.
std::string_view utf8_name(const DirectoryEntry& entry) {
  return entry.utf8;
}

}  // namespace

std::string utf8_of(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  auto put = [&](std::uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const auto unit = static_cast<std::uint32_t>(wide[i]);
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    if (high && i + 1 < wide.size()) {
      const auto low = static_cast<std::uint32_t>(wide[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        put(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    put(unit);
  }
  return out;
}

void assign_dos_names(std::vector<DirectoryEntry>& entries) {
  for (auto& entry : entries) {
    entry.utf8 = utf8_of(entry.host_name);
    entry.sjis = sjis_of(entry.host_name);
  }
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.utf8 < b.utf8; });
  platform::assign_dos_names(entries, utf8_name);
}

dos::Result<std::vector<DirectoryEntry>> list_directory(std::wstring_view directory) {
  std::wstring with_separator(directory);
  // "C:" alone would be the drive's current directory.
  if (!with_separator.empty() && with_separator.back() != L'\\' && with_separator.back() != L'/') {
    with_separator += L'\\';
  }
  std::wstring pattern = extended_path(with_separator);
  if (!pattern.ends_with(L'\\')) pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  // FindExInfoBasic: the short names, which nothing here reads, are not
  // even fetched.
  HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    // A root holds no "." to find: empty, it has nothing at all.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return {.value = {}};
    return {.error = dos::kPathNotFound};
  }
  std::vector<DirectoryEntry> entries;
  do {
    const std::wstring_view name(found.cFileName);
    if (name == L"." || name == L"..") continue;
    entries.push_back(
        {.host_name = std::wstring(name),
         .attributes = found.dwFileAttributes,
         .written = static_cast<std::uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32 |
                    found.ftLastWriteTime.dwLowDateTime,
         .size = static_cast<std::uint64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow});
  } while (FindNextFileW(search, &found));
  const DWORD ended = GetLastError();
  FindClose(search);
  if (ended != ERROR_NO_MORE_FILES) return {.error = dos::kPathNotFound};
  assign_dos_names(entries);
  return {.value = std::move(entries)};
}

const DirectoryEntry* match_dos_name(const std::vector<DirectoryEntry>& entries,
                                     std::string_view component) {
  // Windows looks an entry's own name up itself, before the listing.
  return match_component(entries, component, HostNameMatch::left_to_host, utf8_name);
}

}  // namespace kumo::platform::win32
