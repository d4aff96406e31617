#include "platform/win32/win32_dos_files.h"

#include <windows.h>

#include <algorithm>

#include "platform/short_names.h"
#include "platform/win32/directory_names.h"
#include "platform/win32/dos_error.h"
#include "platform/win32/dos_file_time.h"
#include "platform/win32/dos_path.h"
#include "platform/win32/extended_path.h"
#include "platform/win32/private_access.h"

namespace kumo::platform::win32 {

namespace {

using dos::kInvalidAccess;
using dos::kInvalidFunction;

constexpr std::size_t kMaxSearches = 32;
constexpr DWORD kMaxTransfer = 0xFFFF;
// DOS shares nothing out: other programs may open what the selector has open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The bits DOS and Windows both keep, in the same places.
constexpr DWORD kDosKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_ARCHIVE;
static_assert(FILE_ATTRIBUTE_READONLY == dos::kReadOnly && FILE_ATTRIBUTE_HIDDEN == dos::kHidden &&
              FILE_ATTRIBUTE_SYSTEM == dos::kSystem &&
              FILE_ATTRIBUTE_DIRECTORY == dos::kDirectory &&
              FILE_ATTRIBUTE_ARCHIVE == dos::kArchive);

std::uint8_t dos_attributes_of(DWORD host) {
  return static_cast<std::uint8_t>(host & (kDosKept | FILE_ATTRIBUTE_DIRECTORY));
}

dos::Error last_error() {
  return dos_error_of(GetLastError());
}

// An existing file, with the right to set its time, as DOS gives it to any
// handle, where the file's access list allows it.
HANDLE open_existing(const std::wstring& host, DWORD access) {
  HANDLE file = CreateFileW(host.c_str(), access | FILE_WRITE_ATTRIBUTES, kShareAll, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    file = CreateFileW(host.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  return file;
}

// Whether a DOS path starts at a drive's root, and so names the same
// directory whatever the current directories are.
bool is_full_path(std::string_view path) {
  return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

FILETIME file_time_from(std::uint64_t ticks) {
  return {.dwLowDateTime = static_cast<DWORD>(ticks),
          .dwHighDateTime = static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

Win32DosFiles::Win32DosFiles(DirectRun direct_run) : direct_run_(std::move(direct_run)) {}

Win32DosFiles::~Win32DosFiles() {
  for (void* file : handles_) {
    if (file != nullptr) CloseHandle(file);
  }
}

void* Win32DosFiles::file_of(std::uint16_t handle) const {
  if (handle < kFirstHandle || handle >= kFirstHandle + kMaxHandles) return nullptr;
  return handles_[handle - kFirstHandle];
}

dos::Result<std::uint16_t> Win32DosFiles::take_handle(void* file) {
  const auto free = std::find(handles_.begin(), handles_.end(), nullptr);
  if (free == handles_.end()) {
    CloseHandle(file);
    return {.error = dos::kTooManyOpenFiles};
  }
  // Only files on disk: a device or pipe behind a name would hold reads.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return {.error = dos::kAccessDenied};
  }
  *free = file;
  return {.value = static_cast<std::uint16_t>(kFirstHandle + (free - handles_.begin()))};
}

dos::Result<std::uint16_t> Win32DosFiles::open(std::string_view path, std::uint8_t mode) {
  DWORD access = 0;
  switch (mode & 0x07) {
    case dos::kRead:
      access = GENERIC_READ;
      break;
    case dos::kWrite:
      access = GENERIC_WRITE;
      break;
    case dos::kReadWrite:
      access = GENERIC_READ | GENERIC_WRITE;
      break;
    default:
      return {.error = kInvalidAccess};
  }
  const bool handle_free = std::find(handles_.begin(), handles_.end(), nullptr) != handles_.end();
  if (access == GENERIC_READ && handle_free) {
    if (const auto host = found_host_path(path)) {
      HANDLE file = open_existing(extended_path(*host), access);
      if (file != INVALID_HANDLE_VALUE) return take_handle(file);
      // Gone or changed since the search: the path tells what it names now.
    }
  }
  const Location at = locate(path);
  if (at.error != dos::kOk) return {.error = at.error};
  if (!at.exists()) return {.error = dos::kFileNotFound};
  if (at.last.empty() || at.is_directory()) return {.error = dos::kAccessDenied};
  // Windows refuses to write a read-only file, but Wine run by the superuser
  // does not: the attribute decides, as on DOS.
  if ((access & GENERIC_WRITE) != 0 && (at.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return {.error = dos::kAccessDenied};
  }
  if (!handle_free) return {.error = dos::kTooManyOpenFiles};
  HANDLE file = open_existing(extended_path(at.host_path()), access);
  if (file == INVALID_HANDLE_VALUE) return {.error = last_error()};
  return take_handle(file);
}

dos::Result<std::uint16_t> Win32DosFiles::make(std::string_view path, std::uint8_t attribute,
                                               Making how) {
  if ((attribute & (dos::kDirectory | dos::kVolumeLabel)) != 0) {
    return {.error = dos::kAccessDenied};
  }
  forget_just_found();
  const Location at = locate(path);
  if (at.error != dos::kOk) return {.error = at.error};
  if (at.last.empty() || (at.host_name && at.is_directory())) {
    return {.error = dos::kAccessDenied};
  }
  if (std::find(handles_.begin(), handles_.end(), nullptr) == handles_.end()) {
    return {.error = dos::kTooManyOpenFiles};
  }
  DWORD flags = attribute & (dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kArchive);
  std::wstring host;
  if (how == Making::private_new) {
    // Under the name exactly as given, never the spelling of an entry found
    // without regard to case: where the host keeps both apart (Wine over a
    // POSIX directory, a case-sensitive directory), that name is what the
    // interpreter opens. The old file goes first, whatever its spelling.
    auto made = new_host_path(at);
    if (!made.ok()) return {.error = made.error};
    host = std::move(made.value);
    if (at.host_name && !DeleteFileW(at.host_path().c_str()) &&
        GetLastError() != ERROR_FILE_NOT_FOUND) {
      return {.error = dos::kAccessDenied};
    }
    if (!DeleteFileW(host.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
      return {.error = dos::kAccessDenied};
    }
  } else if (at.host_name) {
    // An existing file keeps its own name, whatever spelling named it.
    host = extended_path(at.host_path());
    if (how == Making::truncating && (at.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return {.error = dos::kAccessDenied};
    }
    // Windows truncates a hidden or system file only when told it is one.
    if (how == Making::truncating) {
      flags |= at.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    }
  } else {
    auto made = new_host_path(at);
    if (!made.ok()) return {.error = made.error};
    host = extended_path(made.value);
  }
  PrivateAccess private_access;
  SECURITY_ATTRIBUTES* security = nullptr;
  if (how == Making::private_new) {
    security = private_access.attributes();
    if (security == nullptr) return {.error = dos::kAccessDenied};
  }
  HANDLE file = CreateFileW(host.c_str(), GENERIC_READ | GENERIC_WRITE,
                            how == Making::private_new ? 0 : kShareAll, security,
                            how == Making::truncating ? CREATE_ALWAYS : CREATE_NEW,
                            flags == 0 ? FILE_ATTRIBUTE_NORMAL : flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {.error = last_error()};
  return take_handle(file);
}

dos::Result<std::uint16_t> Win32DosFiles::create(std::string_view path, std::uint8_t attribute) {
  return make(path, attribute, Making::truncating);
}

dos::Result<std::uint16_t> Win32DosFiles::create_new(std::string_view path,
                                                     std::uint8_t attribute) {
  return make(path, attribute, Making::only_new);
}

dos::Result<std::uint16_t> Win32DosFiles::create_private(std::string_view path,
                                                         std::uint8_t attribute) {
  return make(path, attribute, Making::private_new);
}

dos::Result<std::uint16_t> Win32DosFiles::read(std::uint16_t handle,
                                               std::span<std::uint8_t> buffer) {
  void* file = file_of(handle);
  if (file == nullptr) return {.error = dos::kInvalidHandle};
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), kMaxTransfer));
  if (!ReadFile(file, buffer.data(), want, &got, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return {.value = 0};
    return {.error = error == ERROR_ACCESS_DENIED ? dos::kAccessDenied : dos::kReadFault};
  }
  return {.value = static_cast<std::uint16_t>(got)};
}

dos::Result<std::uint16_t> Win32DosFiles::write(std::uint16_t handle,
                                                std::span<const std::uint8_t> bytes) {
  void* file = file_of(handle);
  if (file == nullptr) return {.error = dos::kInvalidHandle};
  if (bytes.empty()) {
    if (!SetEndOfFile(file)) return {.error = dos::kAccessDenied};
    return {.value = 0};
  }
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kMaxTransfer));
  DWORD put = 0;
  if (!WriteFile(file, bytes.data(), want, &put, nullptr)) {
    const DWORD error = GetLastError();
    // A full disk is a short count, not an error.
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL || put > 0) {
      return {.value = static_cast<std::uint16_t>(put)};
    }
    return {.error = error == ERROR_ACCESS_DENIED ? dos::kAccessDenied : dos::kWriteFault};
  }
  return {.value = static_cast<std::uint16_t>(put)};
}

dos::Result<std::uint32_t> Win32DosFiles::seek(std::uint16_t handle, std::int32_t offset,
                                               std::uint8_t origin) {
  void* file = file_of(handle);
  if (file == nullptr) return {.error = dos::kInvalidHandle};
  DWORD method = FILE_BEGIN;
  switch (origin) {
    case dos::kFromStart:
      method = FILE_BEGIN;
      break;
    case dos::kFromCurrent:
      method = FILE_CURRENT;
      break;
    case dos::kFromEnd:
      method = FILE_END;
      break;
    default:
      return {.error = kInvalidFunction};
  }
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  LARGE_INTEGER at{};
  if (!SetFilePointerEx(file, distance, &at, method)) return {.error = kInvalidFunction};
  return {.value = static_cast<std::uint32_t>(at.QuadPart)};
}

dos::Result<void> Win32DosFiles::close(std::uint16_t handle) {
  void* file = file_of(handle);
  if (file == nullptr) return {.error = dos::kInvalidHandle};
  CloseHandle(file);
  handles_[handle - kFirstHandle] = nullptr;
  return {};
}

dos::Result<dos::FileTime> Win32DosFiles::get_file_time(std::uint16_t handle) {
  void* file = file_of(handle);
  if (file == nullptr) return {.error = dos::kInvalidHandle};
  FILETIME written{};
  if (!GetFileTime(file, nullptr, nullptr, &written)) return {.error = dos::kAccessDenied};
  return {.value = dos_time_of(written)};
}

dos::Result<void> Win32DosFiles::set_file_time(std::uint16_t handle, dos::FileTime stamp) {
  void* file = file_of(handle);
  if (file == nullptr) return {.error = dos::kInvalidHandle};
  const auto written = file_time_of(stamp);
  if (!written) return {.error = dos::kAccessDenied};  // no day that Windows can keep
  return {.error = SetFileTime(file, nullptr, nullptr, &*written) ? dos::kOk : last_error()};
}

dos::Result<std::uint8_t> Win32DosFiles::get_attributes(std::string_view path) {
  const Location at = locate(path);
  if (at.error != dos::kOk) return {.error = at.error};
  if (!at.exists()) return {.error = dos::kFileNotFound};
  return {.value = dos_attributes_of(at.attributes)};
}

dos::Result<void> Win32DosFiles::set_attributes(std::string_view path, std::uint8_t attribute) {
  if ((attribute & (dos::kDirectory | dos::kVolumeLabel)) != 0)
    return {.error = dos::kAccessDenied};
  forget_just_found();
  const Location at = locate(path);
  if (at.error != dos::kOk) return {.error = at.error};
  if (!at.exists()) return {.error = dos::kFileNotFound};
  // What DOS has no word for stays as it was.
  const DWORD kept = at.attributes & (FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_TEMPORARY);
  const DWORD wanted = kept | (attribute & kDosKept);
  return {.error = SetFileAttributesW(extended_path(at.host_path()).c_str(),
                                      wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted)
                       ? dos::kOk
                       : last_error()};
}

dos::Result<void> Win32DosFiles::remove(std::string_view path) {
  forget_just_found();
  const Location at = locate(path);
  if (at.error != dos::kOk) return {.error = at.error};
  if (!at.exists()) return {.error = dos::kFileNotFound};
  if (at.last.empty() || at.is_directory()) return {.error = dos::kAccessDenied};
  if ((at.attributes & FILE_ATTRIBUTE_READONLY) != 0) return {.error = dos::kAccessDenied};
  return {.error = DeleteFileW(extended_path(at.host_path()).c_str()) ? dos::kOk : last_error()};
}

dos::Result<void> Win32DosFiles::rename(std::string_view from, std::string_view to) {
  forget_just_found();
  const Location source = locate(from);
  if (source.error != dos::kOk) return {.error = source.error};
  if (source.last.empty()) return {.error = dos::kAccessDenied};
  if (!source.host_name) return {.error = dos::kFileNotFound};
  const Location target = locate(to);
  if (target.error != dos::kOk) return {.error = target.error};
  // Also the source itself under another spelling: DOS refuses that too.
  if (target.last.empty() || target.host_name) return {.error = dos::kAccessDenied};
  const auto host = new_host_path(target);
  if (!host.ok()) return {.error = host.error};
  if (MoveFileExW(extended_path(source.host_path()).c_str(), extended_path(host.value).c_str(), 0))
    return {};
  const DWORD error = GetLastError();
  return {.error = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS
                       ? dos::kAccessDenied
                       : dos_error_of(error)};
}

dos::FindData Win32DosFiles::take(std::uint32_t search) {
  auto it = searches_.find(search);
  Search& from = it->second;
  const std::size_t at = from.next++;
  const Listing& listing = *from.listing;
  if (!listing.dos_directory.empty() && (listing.found[at].attribute & dos::kDirectory) == 0) {
    just_found_ = JustFound{.listing = from.listing, .at = at};
  } else {
    just_found_.reset();
  }
  dos::FindData data = listing.found[at];
  // Dropped as soon as it has nothing left, so that searches nobody
  // continues (a look-up of one file) hold nothing.
  if (from.next == listing.found.size()) searches_.erase(it);
  return data;
}

std::optional<std::wstring> Win32DosFiles::found_host_path(std::string_view path) {
  const auto host_path = [](const Listing& listing, std::size_t at) {
    return listing.directory + L'\\' + listing.host_names[at];
  };
  if (just_found_) {
    const Listing& listing = *just_found_->listing;
    const std::string_view name = listing.found[just_found_->at].name;
    if (path.size() == listing.dos_directory.size() + name.size() &&
        path.starts_with(listing.dos_directory) && path.ends_with(name)) {
      return host_path(listing, just_found_->at);
    }
  }
  if (!scan_ || !path.starts_with(scan_->listing->dos_directory)) return std::nullopt;
  const Listing& listing = *scan_->listing;
  const std::string_view name = path.substr(listing.dos_directory.size());
  std::size_t at = scan_->next_open;
  if (at >= listing.found.size() || listing.found[at].name != name) {
    auto& by_name = scan_->by_name;
    if (by_name.empty()) {
      by_name.reserve(listing.found.size());
      for (std::size_t i = 0; i < listing.found.size(); ++i)
        by_name.emplace(listing.found[i].name, i);
    }
    const auto it = by_name.find(name);
    if (it == by_name.end()) return std::nullopt;
    at = it->second;
  }
  if ((listing.found[at].attribute & dos::kDirectory) != 0) return std::nullopt;
  scan_->next_open = at + 1;
  return host_path(listing, at);
}

dos::Result<dos::FindData> Win32DosFiles::find_first(std::string_view pattern,
                                                     std::uint8_t attribute,
                                                     dos::FindContext& context) {
  searches_.erase(context.id);
  forget_just_found();
  const Location at = locate(pattern);
  if (at.error != dos::kOk) return {.error = at.error};
  if (at.last.empty()) return {.error = dos::kNoMoreFiles};
  const auto entries = list_directory(at.directory);
  if (!entries.ok()) return {.error = entries.error};
  const bool wild = has_wildcards(at.last);
  const DosPattern wanted(at.last);
  auto listing = std::make_shared<Listing>(
      Listing{.found = {},
              .host_names = {},
              .directory = at.directory,
              .dos_directory = is_full_path(pattern)
                                   ? std::string(pattern.substr(0, pattern.size() - at.last.size()))
                                   : std::string()});
  for (const auto& entry : entries.value) {
    if (wild ? !wanted.matches(entry.dos_name) : entry.host_name != at.host_name) continue;
    const std::uint8_t found = dos_attributes_of(entry.attributes);
    // Ordinary files always; the rest only when asked for.
    if ((found & ~attribute & (dos::kDirectory | dos::kHidden | dos::kSystem)) != 0) continue;
    const bool directory = (found & dos::kDirectory) != 0;
    listing->host_names.push_back(entry.host_name);
    listing->found.push_back({.name = entry.dos_name,
                              .attribute = found,
                              .stamp = dos_time_of(file_time_from(entry.written)),
                              .size = directory
                                          ? 0
                                          : static_cast<std::uint32_t>(
                                                std::min<std::uint64_t>(entry.size, 0xFFFFFFFFu))});
  }
  if (listing->found.empty()) return {.error = dos::kNoMoreFiles};
  if (context.names_only && !listing->dos_directory.empty()) scan_ = Scan{.listing = listing};
  if (searches_.size() >= kMaxSearches) searches_.erase(searches_.begin());
  if (++last_search_ == 0) ++last_search_;
  context.id = last_search_;
  searches_[context.id] = Search{.listing = std::move(listing), .next = 0};
  return {.value = take(context.id)};
}

dos::Result<dos::FindData> Win32DosFiles::find_next(dos::FindContext& context) {
  if (!searches_.contains(context.id)) return {.error = dos::kNoMoreFiles};
  return {.value = take(context.id)};
}

dos::Result<std::string> Win32DosFiles::current_directory() {
  return current_dos_directory();
}

dos::Result<void> Win32DosFiles::exec_overlay(std::string_view program,
                                              const std::vector<std::string>& arguments) {
  if (!direct_run_) return {.error = dos::kFileNotFound};
  const Location at = locate(program);
  if (at.error != dos::kOk) return {.error = at.error};
  if (!at.exists() || at.last.empty()) return {.error = dos::kFileNotFound};
  if (at.is_directory()) return {.error = dos::kAccessDenied};
  return {.error = direct_run_(at.host_path(), arguments)};
}

}  // namespace kumo::platform::win32
