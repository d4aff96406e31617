#include "platform/win32/dos_path.h"

#include <windows.h>

#include <vector>

#include "platform/short_names.h"
#include "platform/win32/directory_names.h"
#include "platform/win32/extended_path.h"
#include "platform/win32/wide_text.h"

namespace kumo::platform::win32 {

namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool is_drive_letter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

wchar_t upper_drive(wchar_t c) {
  return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool same_name(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// A component that can name no entry by itself.
bool names_nothing(std::string_view component) {
  if (component.empty() || has_wildcards(component)) return true;
  for (const char c : component) {
    if (static_cast<std::uint8_t>(c) < 0x20) return true;
  }
  return false;
}

// A UTF-16 name that Windows takes for itself alone: no separator, no
// character that FindFirstFileW reads as a wildcard or a drive.
bool plain_wide_name(std::wstring_view name) {
  for (const wchar_t c : name) {
    if (c < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) {
      return false;
    }
  }
  return !name.empty();
}

std::wstring joined(std::wstring_view directory, std::wstring_view name) {
  std::wstring path(directory);
  path += L'\\';
  path += name;
  return path;
}

// A directory as the API takes it: a root keeps its separator.
std::wstring api_directory(std::wstring_view directory) {
  return directory.size() == 2 ? std::wstring(directory) + L'\\' : std::wstring(directory);
}

// A full host path as "C:" and the names below it, or nullopt for one that
// is not on a drive letter.
std::optional<std::vector<std::wstring>> split_host(std::wstring_view path) {
  if (path.size() < 2 || !is_drive_letter(path[0]) || path[1] != L':') return std::nullopt;
  std::vector<std::wstring> parts{{upper_drive(path[0]), L':'}};
  std::size_t at = 2;
  while (at < path.size()) {
    const std::size_t end = path.find_first_of(L"\\/", at);
    const std::wstring_view part =
        path.substr(at, end == std::wstring_view::npos ? std::wstring_view::npos : end - at);
    if (!part.empty()) parts.emplace_back(part);
    if (end == std::wstring_view::npos) break;
    at = end + 1;
  }
  return parts;
}

std::optional<std::wstring> current_host_directory() {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return std::nullopt;
  std::wstring current(n, L'\0');
  const DWORD got = GetCurrentDirectoryW(n, current.data());
  if (got == 0 || got >= n) return std::nullopt;
  current.resize(got);
  return current;
}

struct Found {
  std::wstring host_name;
  std::uint32_t attributes = 0;
};

// The entry a component names in directory, or nullopt.
std::optional<Found> lookup(const std::wstring& directory, std::string_view component) {
  if (names_nothing(component)) return std::nullopt;
  // Its own name needs no listing. Windows also finds an entry by its own
  // short name, which is not its DOS name: only a match of the long name
  // counts.
  if (const auto wide = wide_of(component); wide && plain_wide_name(*wide)) {
    WIN32_FIND_DATAW data{};
    const std::wstring path = extended_path(joined(directory, *wide));
    HANDLE found =
        FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (found != INVALID_HANDLE_VALUE) {
      FindClose(found);
      if (same_name(data.cFileName, *wide)) return Found{data.cFileName, data.dwFileAttributes};
    }
  }
  const auto entries = list_directory(api_directory(directory));
  if (!entries.ok()) return std::nullopt;
  const DirectoryEntry* entry = match_dos_name(entries.value, component);
  if (entry == nullptr) return std::nullopt;
  return Found{entry->host_name, entry->attributes};
}

// The host directory a DOS path starts from and the rest of it.
std::optional<std::wstring> start_of(std::string_view& rest) {
  std::optional<std::wstring> start;
  if (rest.size() >= 2 && rest[1] == ':' && is_drive_letter(static_cast<wchar_t>(rest[0]))) {
    const wchar_t drive = upper_drive(static_cast<wchar_t>(rest[0]));
    rest.remove_prefix(2);
    // Windows keeps a current directory for each drive.
    start = !rest.empty() && is_separator(rest.front()) ? std::wstring{drive, L':'}
                                                        : full_path(std::wstring{drive, L':'});
  } else {
    start = current_host_directory();
    if (start && !rest.empty() && is_separator(rest.front())) start->resize(2);
  }
  if (!start) return std::nullopt;
  const auto parts = split_host(*start);
  if (!parts) return std::nullopt;
  std::wstring directory;
  for (const auto& part : *parts) directory += (directory.empty() ? L"" : L"\\") + part;
  return directory;
}

}  // namespace

bool Location::is_directory() const {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring Location::host_path() const {
  return host_name ? joined(directory, *host_name) : api_directory(directory);
}

Location locate(std::string_view dos_path) {
  std::string_view rest = dos_path;
  const auto start = start_of(rest);
  if (!start) return {.error = dos::kPathNotFound};
  Location at{.directory = *start};
  for (;;) {
    while (!rest.empty() && is_separator(rest.front())) rest.remove_prefix(1);
    if (rest.empty()) {
      const DWORD attributes =
          GetFileAttributesW(extended_path(api_directory(at.directory)).c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return {.error = dos::kPathNotFound};
      at.attributes = attributes;
      return at;
    }
    std::size_t end = 0;
    while (end < rest.size() && !(sjis_char_length(rest, end) == 1 && is_separator(rest[end]))) {
      end += sjis_char_length(rest, end);
    }
    const std::string_view part = rest.substr(0, end);
    const bool final = end == rest.size();
    rest.remove_prefix(end);
    if (part == "." || part == "..") {
      if (part == ".." && at.directory.size() > 2) {
        at.directory.resize(at.directory.rfind(L'\\'));
      }
      continue;
    }
    auto found = lookup(at.directory, part);
    if (final) {
      at.last = std::string(part);
      if (found) {
        at.host_name = std::move(found->host_name);
        at.attributes = found->attributes;
      }
      return at;
    }
    if (!found || (found->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return {.error = dos::kPathNotFound};
    }
    at.directory = joined(at.directory, found->host_name);
  }
}

dos::Result<std::wstring> resolve(std::string_view dos_path) {
  const Location at = locate(dos_path);
  if (at.error != dos::kOk) return {.error = at.error};
  if (!at.exists()) return {.error = dos::kFileNotFound};
  return {.value = at.host_path()};
}

dos::Result<std::wstring> new_host_path(const Location& location) {
  if (location.error != dos::kOk) return {.error = location.error};
  if (!is_new_file_name(location.last)) return {.error = dos::kPathNotFound};
  const auto wide = wide_of(location.last);
  if (!wide || !plain_wide_name(*wide)) return {.error = dos::kPathNotFound};
  return {.value = joined(location.directory, *wide)};
}

dos::Result<std::string> dos_path_of(std::wstring_view host_path) {
  const auto parts = split_host(host_path);
  if (!parts) return {.error = dos::kPathNotFound};
  std::string dos{static_cast<char>(parts->front()[0]), ':', '\\'};
  std::wstring directory = parts->front();
  for (std::size_t i = 1; i < parts->size(); ++i) {
    const auto entries = list_directory(api_directory(directory));
    if (!entries.ok()) return {.error = entries.error};
    const DirectoryEntry* named = nullptr;
    for (const auto& entry : entries.value) {
      if (same_name(entry.host_name, (*parts)[i])) {
        named = &entry;
        break;
      }
    }
    if (named == nullptr) return {.error = dos::kPathNotFound};
    if (i > 1) dos += '\\';
    dos += named->dos_name;
    directory = joined(directory, named->host_name);
  }
  return {.value = std::move(dos)};
}

dos::Result<std::string> current_dos_directory() {
  const auto current = current_host_directory();
  if (!current) return {.error = dos::kPathNotFound};
  return dos_path_of(*current);
}

}  // namespace kumo::platform::win32
