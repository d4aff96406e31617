#include "platform/posix/host_dos_files.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <unordered_map>

#include "platform/posix/command_environment.h"

#if !defined(__GLIBC__) || __GLIBC__ < 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ < 28)
#include <linux/fs.h>
#include <sys/syscall.h>
#define KUMO_RENAMEAT2_SYSCALL 1
#endif

namespace kumo::platform::posix {

namespace {

using dos::kBadFormat;
using dos::kInvalidAccess;
using dos::kInvalidFunction;
using dos::kNotSameDevice;

constexpr std::size_t kMaxSearches = 32;
constexpr std::size_t kMaxTransfer = 0xFFFF;
// A search of this many files or more reads their first bytes ahead.
constexpr std::size_t kReadAheadFrom = 16;
// A DOS path as compared: upper case, '\\' between components ('/' is never
// the second byte of a pair).
std::string dos_key(std::string_view path) {
  std::string key = dos_upper(path);
  std::replace(key.begin(), key.end(), '/', '\\');
  return key;
}

// Whether a DOS directory path (as dos_key gives it, with its trailing
// backslash) names its directory whole, from a drive's root: a relative one
// names another directory once the current one changes.
bool names_whole_directory(std::string_view dos_directory) {
  return dos_directory.size() >= 3 && dos_directory[1] == ':' && dos_directory[2] == '\\';
}

// O_NONBLOCK so that a FIFO cannot hold the open; regular files, all that
// stay open, ignore it.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

dos::Error from_errno(int error) {
  switch (error) {
    case ENOENT:
      return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case ENOMEM:
      return dos::kNotEnoughMemory;
    case EXDEV:
      return kNotSameDevice;
    default:
      return dos::kAccessDenied;
  }
}

bool mounted_read_only(const std::filesystem::path& path) {
  struct statvfs fs {};
  return ::statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

dos::FileTime pack_time(std::time_t when) {
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr || local.tm_year < 80) {
    return {.time = 0, .date = (1 << 5) | 1};  // 1980-01-01, the earliest DOS date
  }
  if (local.tm_year > 207) return {.time = (23 << 11) | (59 << 5) | 29, .date = 0xFF9F};
  return {.time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 |
                                             local.tm_sec / 2),
          .date = static_cast<std::uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 |
                                             local.tm_mday)};
}

std::time_t unpack_time(dos::FileTime stamp) {
  std::tm local{};
  local.tm_year = (stamp.date >> 9) + 80;
  local.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
  local.tm_mday = stamp.date & 0x1F;
  local.tm_hour = stamp.time >> 11;
  local.tm_min = (stamp.time >> 5) & 0x3F;
  local.tm_sec = (stamp.time & 0x1F) * 2;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    std::size_t more = 0;
    if (b < 0x80) {
      more = 0;
    } else if (b >= 0xC2 && b <= 0xDF) {
      more = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3;
    } else {
      return false;
    }
    if (i + more >= text.size()) return false;
    for (std::size_t k = 1; k <= more; ++k) {
      if ((static_cast<std::uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += more + 1;
  }
  return true;
}

// The host name for a name DOS gives: UTF-8 (ASCII included) stays, Shift_JIS
// becomes UTF-8, bytes that are neither stay as they are.
std::string new_host_name(std::string_view given) {
  if (valid_utf8(given)) return std::string(given);
  if (auto utf8 = cp932_to_utf8(given)) return *utf8;
  return std::string(given);
}

// 0 or an errno value. A filesystem without renameat2 gets link and unlink,
// which cannot replace an existing name either.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef KUMO_RENAMEAT2_SYSCALL
  const long done =
      ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#else
  const int done = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#endif
  if (done == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) != 0) {
    const int error = errno;
    ::unlink(to.c_str());
    return error;
  }
  return 0;
}

std::int64_t nanoseconds_of(const timespec& at) {
  return static_cast<std::int64_t>(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
}

}  // namespace

unsigned HostDosFiles::usable_processors() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  return ::sched_getaffinity(0, sizeof usable, &usable) == 0
             ? static_cast<unsigned>(CPU_COUNT(&usable))
             : 2;
}

unsigned HostDosFiles::kept_check_threads() {
  return std::clamp(usable_processors(), 2u, 4u) - 1;
}

unsigned HostDosFiles::read_ahead_threads_for_this_machine() {
  return std::clamp(usable_processors(), 3u, 5u) - 1;
}

HostDosFiles::HostDosFiles(const DriveMap& drives, std::chrono::nanoseconds settle,
                           unsigned read_ahead_threads, std::chrono::nanoseconds fine_settle)
    : paths_(drives, settle, fine_settle),
      user_(::geteuid()),
      read_ahead_threads_(read_ahead_threads),
      settle_(settle),
      fine_settle_(std::min(settle, fine_settle)) {
  handles_.fill(-1);
  groups_.push_back(::getegid());
  const int count = ::getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> more(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, more.data());
    if (got > 0) groups_.insert(groups_.end(), more.begin(), more.begin() + got);
  }
}

HostDosFiles::~HostDosFiles() {
  for (const int fd : handles_) {
    if (fd >= 0) ::close(fd);
  }
}

// The permission bits as the kernel applies them to this process, with no
// system call per file: the owner's bits for the owner, else the group's for
// a member, else the others'. The superuser may write anything, so for it
// only a file without any write bit counts as read-only.
bool HostDosFiles::read_only(const struct stat& st, bool mount_read_only) const {
  if (mount_read_only || (st.st_mode & 0222) == 0) return true;
  if (user_ == 0) return false;
  if (st.st_uid == user_) return (st.st_mode & S_IWUSR) == 0;
  if (std::find(groups_.begin(), groups_.end(), st.st_gid) != groups_.end()) {
    return (st.st_mode & S_IWGRP) == 0;
  }
  return (st.st_mode & S_IWOTH) == 0;
}

bool HostDosFiles::read_only(const std::filesystem::path& host, const struct stat& st) const {
  return read_only(st, mounted_read_only(host));
}

std::uint8_t HostDosFiles::attributes_of(std::string_view host_name, const struct stat& st,
                                         bool mount_read_only) const {
  std::uint8_t attribute = S_ISDIR(st.st_mode) ? dos::kDirectory : dos::kArchive;
  if (read_only(st, mount_read_only)) attribute |= dos::kReadOnly;
  if (host_name.starts_with('.')) attribute |= dos::kHidden;
  return attribute;
}

HostDosFiles::Descriptor& HostDosFiles::Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void HostDosFiles::Descriptor::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<std::uint16_t> HostDosFiles::free_handle() const {
  for (std::size_t i = 0; i < kMaxHandles; ++i) {
    if (handles_[i] < 0) return static_cast<std::uint16_t>(kFirstHandle + i);
  }
  return std::nullopt;
}

int& HostDosFiles::slot(std::uint16_t handle) {
  return handles_[handle - kFirstHandle];
}

int HostDosFiles::descriptor(std::uint16_t handle) const {
  if (handle < kFirstHandle || handle >= kFirstHandle + kMaxHandles) return -1;
  return handles_[handle - kFirstHandle];
}

int HostDosFiles::open_last_found(Search& search, Head& head, std::uint32_t& from_ahead) {
  const std::size_t ahead_at =
      search.ahead_at.empty() ? search.next - 1 : search.ahead_at[search.next - 1];
  if (search.ahead && ahead_at != kNotAhead) {
    if (auto file = search.ahead->take(ahead_at, head.bytes); file && file->fd >= 0) {
      if (file->error == 0) {
        head.size = file->bytes;
        head.at = 0;
        from_ahead = search.id;
        return file->fd;
      }
      // A read that failed fails again for the caller, in its own read.
      search.ahead->close_later(file->fd);
    }
  }
  // The file the search has just shown as a regular file needs no status:
  // should it have turned into something else since, its read says so.
  return ::openat(search.opened.get(), search.host_names[search.next - 1].c_str(), kReadFlags);
}

void HostDosFiles::hand_out(std::uint16_t handle, int fd, const Head& head,
                            std::uint32_t from_ahead) {
  slot(handle) = fd;
  Head& to = heads_[handle - kFirstHandle];
  to.size = head.size;
  to.at = head.at;
  std::copy_n(head.bytes.begin(), head.size, to.bytes.begin());
  read_ahead_of_[handle - kFirstHandle] = from_ahead;
}

HostDosFiles::Search* HostDosFiles::search_that_found(std::string_view path) {
  const std::string wanted = dos_key(path);
  for (auto it = searches_.rbegin(); it != searches_.rend(); ++it) {
    Search& search = it->second;
    if (search.next == 0 || search.opened.get() < 0 || search.dos_directory.empty()) continue;
    if ((search.found[search.next - 1].attribute & dos::kDirectory) != 0) continue;
    const std::string_view name = search.found[search.next - 1].name;
    if (wanted.size() == search.dos_directory.size() + name.size() &&
        wanted.starts_with(search.dos_directory) && wanted.ends_with(name)) {
      return &search;
    }
  }
  return nullptr;
}

int HostDosFiles::open_for_reading(std::size_t last_at, Head& head, std::uint32_t& from_ahead) {
  const std::string_view directory = std::string_view(direct_).substr(0, last_at - 1);
  const std::string_view name = std::string_view(direct_).substr(last_at);
  Search* from = nullptr;
  for (auto it = searches_.rbegin(); it != searches_.rend() && from == nullptr; ++it) {
    if (it->second.opened.get() >= 0 && it->second.directory == directory) from = &it->second;
  }
  if (from != nullptr && from->next > 0 && from->host_names[from->next - 1] == name &&
      (from->found[from->next - 1].attribute & dos::kDirectory) == 0) {
    const int fd = open_last_found(*from, head, from_ahead);
    return fd >= 0 ? fd : -1;
  }
  const int fd = from != nullptr
                     ? ::openat(from->opened.get(), direct_.c_str() + last_at, kReadFlags)
                     : ::open(direct_.c_str(), kReadFlags);
  if (fd < 0) return -1;
  struct stat st {};
  const bool status = ::fstat(fd, &st) == 0;
  if (status && S_ISREG(st.st_mode)) return fd;
  ::close(fd);
  return status ? -2 : -1;
}

dos::Result<std::uint16_t> HostDosFiles::open(std::string_view path, std::uint8_t mode) {
  const std::uint8_t access = mode & 0x07;  // sharing and inheritance bits mean nothing here
  if (access > dos::kReadWrite) return {.error = kInvalidAccess};
  const auto handle = free_handle();
  // Reading the file a search has just found (a scan reads each one), named
  // as the search showed it: from the directory it searched.
  if (access == dos::kRead && handle) {
    if (Search* search = search_that_found(path)) {
      // Straight into the handle's own head: nothing to copy again.
      Head& head = heads_[*handle - kFirstHandle];
      head.size = head.at = 0;
      std::uint32_t from_ahead = 0;
      if (const int fd = open_last_found(*search, head, from_ahead); fd >= 0) {
        slot(*handle) = fd;
        read_ahead_of_[*handle - kFirstHandle] = from_ahead;
        return {.value = *handle};
      }
      head.size = head.at = 0;
    }
  }
  // A file of the latest scan by the name it found, a page's comments being
  // read when the page is first shown; an alias too, when the scan listed
  // nothing.
  if (access == dos::kRead && handle) {
    if (const int fd = open_scan_found(path); fd >= 0) {
      hand_out(*handle, fd, Head{}, 0);
      return {.value = *handle};
    }
  }
  // Reading a file named by its host names, the common case: one open and a
  // check that it is a regular file.
  if (access == dos::kRead && handle) {
    std::size_t last_at = 0;
    if (paths_.direct_path(path, direct_, &last_at)) {
      Head& head = heads_[*handle - kFirstHandle];
      head.size = head.at = 0;
      std::uint32_t from_ahead = 0;
      const int fd = open_for_reading(last_at, head, from_ahead);
      if (fd >= 0) {
        slot(*handle) = fd;
        read_ahead_of_[*handle - kFirstHandle] = from_ahead;
        return {.value = *handle};
      }
      head.size = head.at = 0;
      if (fd == -2) return {.error = dos::kAccessDenied};
      // Not by those names (or not readable): the walk tells why.
    }
  }
  const Location at = paths_.locate(path);
  if (at.error != dos::kOk) return {.error = at.error};
  if (!at.exists()) return {.error = dos::kFileNotFound};
  const std::filesystem::path host = at.host_path();
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return {.error = from_errno(errno)};
  if (!S_ISREG(st.st_mode)) return {.error = dos::kAccessDenied};
  if (access != dos::kRead && read_only(host, st)) return {.error = dos::kAccessDenied};
  if (!handle) return {.error = dos::kTooManyOpenFiles};
  const int flags = access == dos::kRead ? O_RDONLY : access == dos::kWrite ? O_WRONLY : O_RDWR;
  const int fd = ::open(host.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return {.error = from_errno(errno)};
  slot(*handle) = fd;
  return {.value = *handle};
}

dos::Result<std::uint16_t> HostDosFiles::make(std::string_view path, std::uint8_t attribute,
                                              Making how) {
  const Location at = paths_.locate(path);
  if (at.error != dos::kOk) return {.error = at.error};
  if (at.last.empty() || (attribute & (dos::kDirectory | dos::kVolumeLabel)) != 0) {
    return {.error = dos::kAccessDenied};
  }
  std::filesystem::path host;
  if (how == Making::private_new) {
    // Under the name exactly as given, never an entry that matches it in
    // another case: that name is what every later look-up finds first.
    if (!is_new_file_name(at.last)) return {.error = dos::kPathNotFound};
    host = at.directory / new_host_name(at.last);
    // Whatever someone may hold of the old file (a handle, a hard link,
    // write permission) must not reach the new one: it goes.
    if (const auto error = remove_own(host); error != dos::kOk) return {.error = error};
  } else if (at.host_name) {
    if (how == Making::only_new) return {.error = dos::kFileExists};
    if (at.is_directory) return {.error = dos::kAccessDenied};
    host = at.host_path();
    struct stat st {};
    if (::stat(host.c_str(), &st) == 0 && read_only(host, st)) {
      return {.error = dos::kAccessDenied};
    }
  } else {
    if (!is_new_file_name(at.last)) return {.error = dos::kPathNotFound};
    host = at.directory / new_host_name(at.last);
  }
  const auto handle = free_handle();
  if (!handle) return {.error = dos::kTooManyOpenFiles};
  // Never through a link: a work copy in a shared TMP could otherwise be
  // written wherever a link someone else placed there points.
  const int flags =
      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (how == Making::truncating ? O_TRUNC : O_EXCL);
  const int fd = ::open(host.c_str(), flags, how == Making::private_new ? 0600 : 0666);
  if (!at.host_name || how == Making::private_new) paths_.names().forget(at.directory);
  // What this process changes may change what a found name names.
  scan_.opened.reset();
  if (fd < 0) return {.error = errno == EEXIST ? dos::kFileExists : from_errno(errno)};
  // The handle stays writable, as on DOS; only later opens are refused.
  struct stat st {};
  if ((attribute & dos::kReadOnly) != 0 && ::fstat(fd, &st) == 0) {
    ::fchmod(fd, st.st_mode & 07555);
  }
  slot(*handle) = fd;
  return {.value = *handle};
}

dos::Error HostDosFiles::remove_own(const std::filesystem::path& host) const {
  struct stat st {};
  if (::lstat(host.c_str(), &st) != 0) return errno == ENOENT ? dos::kOk : from_errno(errno);
  if (st.st_uid != user_) return dos::kAccessDenied;
  if (::unlink(host.c_str()) != 0 && errno != ENOENT) return from_errno(errno);
  return dos::kOk;
}

dos::Result<std::uint16_t> HostDosFiles::create(std::string_view path, std::uint8_t attribute) {
  return make(path, attribute, Making::truncating);
}

dos::Result<std::uint16_t> HostDosFiles::create_new(std::string_view path, std::uint8_t attribute) {
  return make(path, attribute, Making::only_new);
}

dos::Result<std::uint16_t> HostDosFiles::create_private(std::string_view path,
                                                        std::uint8_t attribute) {
  return make(path, attribute, Making::private_new);
}

dos::Result<std::uint16_t> HostDosFiles::read(std::uint16_t handle,
                                              std::span<std::uint8_t> buffer) {
  const int fd = descriptor(handle);
  if (fd < 0) return {.error = dos::kInvalidHandle};
  const std::size_t want = std::min(buffer.size(), kMaxTransfer);
  if (Head& head = heads_[handle - kFirstHandle]; head.left() > 0) {
    const std::size_t n = std::min(want, head.left());
    std::copy_n(head.bytes.begin() + static_cast<std::ptrdiff_t>(head.at), n, buffer.begin());
    head.at += n;
    return {.value = static_cast<std::uint16_t>(n)};
  }
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), want);
    if (got >= 0) return {.value = static_cast<std::uint16_t>(got)};
    if (errno != EINTR) {
      return {.error = errno == EBADF || errno == EISDIR ? dos::kAccessDenied : dos::kReadFault};
    }
  }
}

dos::Result<std::uint16_t> HostDosFiles::write(std::uint16_t handle,
                                               std::span<const std::uint8_t> bytes) {
  const int fd = descriptor(handle);
  if (fd < 0) return {.error = dos::kInvalidHandle};
  if (bytes.empty()) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(fd, at) != 0) return {.error = dos::kAccessDenied};
    return {.value = 0};
  }
  const std::size_t want = std::min(bytes.size(), kMaxTransfer);
  std::size_t put = 0;
  while (put < want) {
    const ssize_t n = ::write(fd, bytes.data() + put, want - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A full disk is a short count, not an error.
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG || put > 0) break;
      return {.error = errno == EBADF ? dos::kAccessDenied : dos::kWriteFault};
    }
    put += static_cast<std::size_t>(n);
  }
  return {.value = static_cast<std::uint16_t>(put)};
}

dos::Result<std::uint32_t> HostDosFiles::seek(std::uint16_t handle, std::int32_t offset,
                                              std::uint8_t origin) {
  const int fd = descriptor(handle);
  if (fd < 0) return {.error = dos::kInvalidHandle};
  int whence = SEEK_SET;
  switch (origin) {
    case dos::kFromStart:
      whence = SEEK_SET;
      break;
    case dos::kFromCurrent:
      whence = SEEK_CUR;
      break;
    case dos::kFromEnd:
      whence = SEEK_END;
      break;
    default:
      return {.error = kInvalidFunction};
  }
  // The descriptor stands past the bytes read ahead and not read yet.
  if (Head& head = heads_[handle - kFirstHandle]; head.left() > 0) {
    if (whence == SEEK_CUR && ::lseek(fd, -static_cast<off_t>(head.left()), SEEK_CUR) < 0) {
      return {.error = kInvalidFunction};
    }
    head.size = head.at = 0;
  }
  const off_t at = ::lseek(fd, offset, whence);
  if (at < 0) return {.error = kInvalidFunction};
  return {.value = static_cast<std::uint32_t>(at)};
}

dos::Result<void> HostDosFiles::close(std::uint16_t handle) {
  const int fd = descriptor(handle);
  if (fd < 0) return {.error = dos::kInvalidHandle};
  const std::size_t at = handle - kFirstHandle;
  const auto search =
      read_ahead_of_[at] != 0 ? searches_.find(read_ahead_of_[at]) : searches_.end();
  if (search != searches_.end() && search->second.ahead) {
    search->second.ahead->close_later(fd);
  } else {
    ::close(fd);
  }
  slot(handle) = -1;
  heads_[at].size = heads_[at].at = 0;
  read_ahead_of_[at] = 0;
  return {};
}

dos::Result<dos::FileTime> HostDosFiles::get_file_time(std::uint16_t handle) {
  const int fd = descriptor(handle);
  if (fd < 0) return {.error = dos::kInvalidHandle};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {.error = dos::kAccessDenied};
  return {.value = pack_time(st.st_mtime)};
}

dos::Result<void> HostDosFiles::set_file_time(std::uint16_t handle, dos::FileTime stamp) {
  const int fd = descriptor(handle);
  if (fd < 0) return {.error = dos::kInvalidHandle};
  const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT},
                             {.tv_sec = unpack_time(stamp), .tv_nsec = 0}};
  return {.error = ::futimens(fd, times) == 0 ? dos::kOk : dos::kAccessDenied};
}

dos::Result<std::uint8_t> HostDosFiles::get_attributes(std::string_view path) {
  const Location at = paths_.locate(path);
  if (at.error != dos::kOk) return {.error = at.error};
  if (!at.exists()) return {.error = dos::kFileNotFound};
  const std::filesystem::path host = at.host_path();
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return {.error = from_errno(errno)};
  return {.value = attributes_of(host.filename().string(), st, mounted_read_only(host))};
}

dos::Result<void> HostDosFiles::set_attributes(std::string_view path, std::uint8_t attribute) {
  const Location at = paths_.locate(path);
  if (at.error != dos::kOk) return {.error = at.error};
  if (!at.exists()) return {.error = dos::kFileNotFound};
  if ((attribute & (dos::kDirectory | dos::kVolumeLabel)) != 0)
    return {.error = dos::kAccessDenied};
  const std::filesystem::path host = at.host_path();
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return {.error = from_errno(errno)};
  const mode_t mode = st.st_mode & 07777;
  const mode_t wanted = (attribute & dos::kReadOnly) != 0 ? mode & 07555 : mode | S_IWUSR;
  if (wanted != mode && ::chmod(host.c_str(), wanted) != 0) return {.error = from_errno(errno)};
  return {};
}

dos::Result<void> HostDosFiles::remove(std::string_view path) {
  const Location at = paths_.locate(path);
  if (at.error != dos::kOk) return {.error = at.error};
  if (!at.exists()) return {.error = dos::kFileNotFound};
  if (at.is_directory) return {.error = dos::kAccessDenied};
  const std::filesystem::path host = at.host_path();
  struct stat st {};
  if (::stat(host.c_str(), &st) == 0 && read_only(host, st)) return {.error = dos::kAccessDenied};
  const int done = ::unlink(host.c_str());
  const int error = errno;
  paths_.names().forget(at.directory);
  scan_.opened.reset();
  return {.error = done == 0 ? dos::kOk : from_errno(error)};
}

dos::Result<void> HostDosFiles::rename(std::string_view from, std::string_view to) {
  const Location source = paths_.locate(from);
  if (source.error != dos::kOk) return {.error = source.error};
  if (source.last.empty()) return {.error = dos::kAccessDenied};
  if (!source.host_name) return {.error = dos::kFileNotFound};
  const Location target = paths_.locate(to);
  if (target.error != dos::kOk) return {.error = target.error};
  if (target.drive != source.drive) return {.error = kNotSameDevice};
  // Also the source itself under another spelling: DOS refuses that too.
  if (target.last.empty() || target.host_name) return {.error = dos::kAccessDenied};
  if (!is_new_file_name(target.last)) return {.error = dos::kPathNotFound};
  const int error =
      rename_no_replace(source.host_path(), target.directory / new_host_name(target.last));
  paths_.names().forget(source.directory);
  paths_.names().forget(target.directory);
  scan_.opened.reset();
  // A directory, or one above a searched one, may have moved.
  for (auto& [id, search] : searches_) search.opened.reset();
  if (error == 0) return {};
  return {.error = error == EEXIST ? dos::kAccessDenied : from_errno(error)};
}

dos::FindData HostDosFiles::take(std::uint32_t search) {
  auto it = searches_.find(search);
  // Copied: the name stays, so that the open that follows can be told by it.
  dos::FindData data = it->second.found[it->second.next++];
  if (search == scan_.search) scan_.taken = it->second.next;
  // A search is dropped as soon as it has nothing left, so that searches
  // nobody continues (a lookup of one file) hold nothing.
  if (it->second.next == it->second.found.size()) {
    if (search == scan_.search) {
      scan_.found = std::move(it->second.found);
      scan_.host_names = std::move(it->second.host_names);
      scan_.opened = std::move(it->second.opened);
      scan_.search = 0;
    }
    searches_.erase(it);
  }
  return data;
}

dos::Error HostDosFiles::make_search(std::string_view pattern, std::uint8_t attribute,
                                     bool names_only, Search& search) {
  const Location at = paths_.locate(pattern);
  if (at.error != dos::kOk) return at.error;
  // A search is a snapshot of the directory as it is now: a listing kept
  // only while the directory shows no change since is that.
  const bool wild = has_wildcards(at.last);
  const DosPattern wanted(at.last);
  // The clock before the directory's state: a change after this gets a
  // time at least as late.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  search =
      Search{.id = 0,
             .found = {},
             .host_names = {},
             .next = 0,
             .directory = at.directory.string(),
             .dos_directory = dos_key(pattern.substr(0, pattern.size() - at.last.size())),
             .opened = Descriptor(::open(at.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
             .ahead = {}};
  const int directory = search.opened.get();
  if (directory < 0) return dos::kPathNotFound;
  if (search.directory.ends_with('/')) search.directory.pop_back();
  search.pattern = dos_upper(at.last);
  search.attribute = attribute;
  search.listed_ns = nanoseconds_of(now);
  search.keepable = names_only && wild;
  if (struct stat st{}; ::fstat(directory, &st) == 0) {
    search.device = static_cast<std::uint64_t>(st.st_dev);
    search.inode = static_cast<std::uint64_t>(st.st_ino);
    search.modified_ns = nanoseconds_of(st.st_mtim);
    search.changed_ns = nanoseconds_of(st.st_ctim);
  } else {
    search.keepable = false;
  }
  // The directory as the last start's scan left it: what that scan's search
  // found, with no listing.
  if (search.keepable) {
    if (const KeptListing* kept = kept_listing_for(search, attribute)) {
      search.found.reserve(kept->found.size());
      search.host_names.reserve(kept->found.size());
      for (const KeptFound& file : kept->found) {
        search.host_names.emplace_back(file.host_name);
        search.found.push_back({.name = std::string(file.dos_name),
                                .attribute = file.attribute,
                                .stamp = {},
                                .size = 0});
      }
      return search.found.empty() ? dos::kNoMoreFiles : dos::kOk;
    }
  }
  // A search for one extension names only the files that can match.
  const auto extension = wild ? wanted.fixed_extension() : std::nullopt;
  const std::vector<DosEntry>* entries =
      extension ? paths_.names().entries_with_extension(at.directory, *extension)
                : paths_.names().entries(at.directory);
  if (entries == nullptr) return dos::kPathNotFound;
  struct statvfs fs {};
  const bool mount_read_only = ::fstatvfs(directory, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
  search.found.reserve(entries->size());
  search.host_names.reserve(entries->size());

  // Files copied or unpacked together share their times: each converts once.
  std::time_t last_time = 0;
  dos::FileTime last_stamp = pack_time(last_time);
  for (const auto& entry : *entries) {
    if (wild ? !wanted.matches(entry.dos_name)
             : !at.host_name || entry.host_name != *at.host_name) {
      continue;
    }
    if (entry.looked_through) search.keepable = false;
    // What the listing already tells needs no status.
    if (entry.directory && (attribute & dos::kDirectory) == 0) continue;
    if (entry.host_name.starts_with('.') && (attribute & dos::kHidden) == 0) continue;
    if (entry.other) continue;
    if (names_only) {
      const std::uint8_t hidden = entry.host_name.starts_with('.') ? dos::kHidden : 0;
      search.host_names.push_back(entry.host_name);
      search.found.push_back({.name = entry.dos_name,
                              .attribute = static_cast<std::uint8_t>(
                                  (entry.directory ? dos::kDirectory : dos::kArchive) | hidden),
                              .stamp = {},
                              .size = 0});
      continue;
    }
    struct stat st {};
    if (::fstatat(directory, entry.host_name.c_str(), &st, 0) != 0) continue;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
    const std::uint8_t found = attributes_of(entry.host_name, st, mount_read_only);
    if ((found & dos::kDirectory) != 0 && (attribute & dos::kDirectory) == 0) continue;
    if ((found & dos::kHidden) != 0 && (attribute & dos::kHidden) == 0) continue;
    if (st.st_mtime != last_time) {
      last_time = st.st_mtime;
      last_stamp = pack_time(last_time);
    }
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
    search.host_names.push_back(entry.host_name);
    search.found.push_back(
        {.name = entry.dos_name,
         .attribute = found,
         .stamp = last_stamp,
         .size = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFFu))});
  }
  if (search.found.empty()) return dos::kNoMoreFiles;
  return dos::kOk;
}

void HostDosFiles::hold_kept(KeptCatalogue kept, std::string_view pattern) {
  int directory = -1;
  if (!pattern.empty()) {
    if (const Location at = paths_.locate(pattern); at.error == dos::kOk) {
      directory = ::open(at.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
  }
  held_fresh_ = directory >= 0;
  // Without a pattern nothing is looked at until the scan.
  held_ = std::make_unique<KeptCheck>(std::move(kept), directory,
                                      directory >= 0 ? kept_check_threads() : 0);
}

dos::Result<dos::FindData> HostDosFiles::find_first(std::string_view pattern,
                                                    std::uint8_t attribute,
                                                    dos::FindContext& context) {
  searches_.erase(context.id);
  Search search;
  if (const auto error = make_search(pattern, attribute, context.names_only, search);
      error != dos::kOk) {
    return {.error = error};
  }

  if (searches_.size() >= kMaxSearches) searches_.erase(searches_.begin());
  if (++last_search_ == 0) ++last_search_;
  context.id = last_search_;
  search.id = last_search_;
  if (context.names_only && (attribute & dos::kDirectory) == 0)
    begin_scan(search, search.opened.get(), context.reads_each_found);
  searches_[context.id] = std::move(search);
  return {.value = take(context.id)};
}

void HostDosFiles::begin_scan(Search& search, int directory, bool read_ahead) {
  // Before any file is read: a file whose state has stood since well
  // before this is read as it stands.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  scan_ = Scan{};
  scan_.search = search.id;
  scan_.dos_directory = search.dos_directory;
  scan_.directory = search.directory;
  scan_.started_ns = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  scan_.fine_times = fine_file_times(directory);
  struct stat st {};
  if (::fstat(directory, &st) == 0) {
    scan_.device = static_cast<std::uint64_t>(st.st_dev);
    scan_.inode = static_cast<std::uint64_t>(st.st_ino);
  }
  scan_.pattern = search.pattern;
  scan_.attribute = search.attribute;
  scan_.modified_ns = search.modified_ns;
  scan_.changed_ns = search.changed_ns;
  scan_.listed_ns = search.listed_ns;
  scan_.keepable = search.keepable && search.device == scan_.device && search.inode == scan_.inode;
  std::size_t to_read = search.found.size();
  // Looks taken before another scan, or of another directory, tell nothing
  // of this one's files now.
  if (held_ && (!held_fresh_ || !held_->looks_at(directory))) {
    held_ = std::make_unique<KeptCheck>(
        std::move(held_->catalogue()), ::fcntl(directory, F_DUPFD_CLOEXEC, 0), read_ahead_threads_);
  }
  held_fresh_ = false;
  if (held_ && held_->looks_at(directory) && scan_.inode != 0) {
    scan_.kept = held_->comments(search.host_names);
    // A state looked at before the scan began counts from then.
    scan_.started_ns = std::min(scan_.started_ns, held_->started_ns());
    to_read -= static_cast<std::size_t>(std::count_if(scan_.kept.begin(), scan_.kept.end(),
                                                      [](const auto& c) { return c.has_value(); }));
  }
  // One at a time: a scan that stopped short of its search's end (more
  // files than the list keeps) must not leave its threads and files open.
  for (auto& [id, other] : searches_) other.ahead.reset();
  // A scan that reads every file it finds as it goes: their first reads go
  // ahead at once.
  if (!read_ahead || read_ahead_threads_ == 0 || to_read < kReadAheadFrom) return;
  std::vector<std::string> names;
  if (to_read == search.found.size()) {
    names = search.host_names;
  } else {
    names.reserve(to_read);
    search.ahead_at.assign(search.found.size(), kNotAhead);
    for (std::size_t i = 0; i < search.found.size(); ++i) {
      if (scan_.kept[i]) continue;
      search.ahead_at[i] = static_cast<std::uint32_t>(names.size());
      names.push_back(search.host_names[i]);
    }
  }
  search.ahead = std::make_unique<ReadAhead>(directory, std::move(names), kReadAheadBytes,
                                             read_ahead_threads_);
}

const std::vector<dos::FindData>& HostDosFiles::scan_found() const {
  const auto it = scan_.search != 0 ? searches_.find(scan_.search) : searches_.end();
  return it != searches_.end() ? it->second.found : scan_.found;
}

const std::vector<std::string>& HostDosFiles::scan_host_names() const {
  const auto it = scan_.search != 0 ? searches_.find(scan_.search) : searches_.end();
  return it != searches_.end() ? it->second.host_names : scan_.host_names;
}

std::optional<std::string_view> HostDosFiles::kept_comment(std::string_view path) {
  if (scan_.taken == 0 || scan_.taken > scan_.kept.size() || !scan_.kept[scan_.taken - 1]) {
    return std::nullopt;
  }
  const auto& found = scan_found();
  if (scan_.taken > found.size()) return std::nullopt;
  const std::string_view name = found[scan_.taken - 1].name;
  const std::string wanted = dos_key(path);
  if (wanted.size() != scan_.dos_directory.size() + name.size() ||
      !wanted.starts_with(scan_.dos_directory) || !wanted.ends_with(name)) {
    return std::nullopt;
  }
  return scan_.kept[scan_.taken - 1];
}

std::vector<std::uint8_t> HostDosFiles::catalogue_to_keep(
    std::string_view directory, std::span<const KeptComments::Entry> entries) {
  if (scan_.inode == 0 || dos_key(directory) != scan_.dos_directory) return {};
  const auto& found = scan_found();
  const auto& host_names = scan_host_names();
  if (found.size() != host_names.size()) return {};
  const Descriptor opened(::open(scan_.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (opened.get() < 0 || ::fstat(opened.get(), &st) != 0 ||
      static_cast<std::uint64_t>(st.st_dev) != scan_.device ||
      static_cast<std::uint64_t>(st.st_ino) != scan_.inode) {
    return {};
  }
  const std::optional<KeptListing> listing = listing_to_keep(st);
  std::unordered_map<std::string_view, std::size_t> by_name;
  by_name.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) by_name.emplace(found[i].name, i);
  const std::int64_t settle = (scan_.fine_times ? fine_settle_ : settle_).count();
  std::vector<KeptFile> files;
  files.reserve(entries.size());
  for (const auto& entry : entries) {
    const auto at = by_name.find(entry.name);
    if (at == by_name.end()) continue;
    const std::string& host_name = host_names[at->second];
    if (::fstatat(opened.get(), host_name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    const FileIdentity identity = identity_of(st);
    if (identity.changed_ns + settle >= scan_.started_ns) continue;
    files.push_back({.host_name = host_name, .identity = identity, .comment = entry.comment});
  }
  std::sort(files.begin(), files.end(),
            [](const KeptFile& a, const KeptFile& b) { return a.host_name < b.host_name; });
  files.erase(
      std::unique(files.begin(), files.end(),
                  [](const KeptFile& a, const KeptFile& b) { return a.host_name == b.host_name; }),
      files.end());
  return encode_kept(scan_.device, scan_.inode, files, listing ? &*listing : nullptr);
}

int HostDosFiles::open_scan_found(std::string_view path) {
  // The directory the scan's search listed: the search's own while it lasts.
  const auto running = scan_.search != 0 ? searches_.find(scan_.search) : searches_.end();
  const int directory =
      running != searches_.end() ? running->second.opened.get() : scan_.opened.get();
  if (directory < 0 || !names_whole_directory(scan_.dos_directory)) return -1;
  const std::string wanted = dos_key(path);
  if (!wanted.starts_with(scan_.dos_directory)) return -1;
  const std::string_view name = std::string_view(wanted).substr(scan_.dos_directory.size());
  const auto& found = scan_found();
  const auto& host_names = scan_host_names();
  if (found.size() != host_names.size()) return -1;
  std::size_t at = scan_.next_open;
  if (at >= found.size() || found[at].name != name) {
    if (scan_.by_name.empty()) {
      scan_.by_name.reserve(found.size());
      for (std::size_t i = 0; i < found.size(); ++i) scan_.by_name.emplace(found[i].name, i);
    }
    const auto it = scan_.by_name.find(name);
    if (it == scan_.by_name.end()) return -1;
    at = it->second;
  }
  if ((found[at].attribute & dos::kDirectory) != 0) return -1;
  scan_.next_open = at + 1;
  // Shown as a regular file, it needs no status: should it have turned into
  // something else since, its read says so.
  return ::openat(directory, host_names[at].c_str(), kReadFlags);
}

const KeptListing* HostDosFiles::kept_listing_for(const Search& search,
                                                  std::uint8_t attribute) const {
  if (!held_) return nullptr;
  const KeptCatalogue& kept = held_->held();
  if (!kept.listing) return nullptr;
  const KeptListing& listing = *kept.listing;
  const bool same = kept.directory_device == search.device &&
                    kept.directory_inode == search.inode && search.inode != 0 &&
                    listing.directory_modified_ns == search.modified_ns &&
                    listing.directory_changed_ns == search.changed_ns &&
                    listing.pattern == search.pattern && listing.attribute == attribute;
  return same ? &listing : nullptr;
}

std::optional<KeptListing> HostDosFiles::listing_to_keep(const struct stat& st) const {
  // A directory changed within the settle time before its listing may have
  // changed again since with nothing to show for it.
  const std::int64_t settle = (scan_.fine_times ? fine_settle_ : settle_).count();
  if (!scan_.keepable || nanoseconds_of(st.st_mtim) != scan_.modified_ns ||
      nanoseconds_of(st.st_ctim) != scan_.changed_ns ||
      scan_.changed_ns + settle >= scan_.listed_ns || scan_.pattern.empty() ||
      scan_.pattern.size() > kMostKeptNameBytes) {
    return std::nullopt;
  }
  const auto& found = scan_found();
  const auto& host_names = scan_host_names();
  if (found.size() > kMostKeptFiles) return std::nullopt;
  KeptListing listing{.directory_modified_ns = scan_.modified_ns,
                      .directory_changed_ns = scan_.changed_ns,
                      .pattern = scan_.pattern,
                      .attribute = scan_.attribute,
                      .found = {}};
  listing.found.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    const std::string_view host_name = host_names[i];
    const std::string_view dos_name = found[i].name;
    // Only what the next start reads back whole.
    if (host_name.empty() || host_name.size() > kMostKeptNameBytes || dos_name.empty() ||
        dos_name.size() > kMostKeptDosNameBytes ||
        (i > 0 && !(std::string_view(host_names[i - 1]) < host_name))) {
      return std::nullopt;
    }
    listing.found.push_back(
        {.host_name = host_name, .dos_name = dos_name, .attribute = found[i].attribute});
  }
  return listing;
}

dos::Result<dos::FindData> HostDosFiles::find_next(dos::FindContext& context) {
  if (!searches_.contains(context.id)) return {.error = dos::kNoMoreFiles};
  return {.value = take(context.id)};
}

dos::Result<std::string> HostDosFiles::current_directory() {
  return paths_.current_directory();
}

dos::Result<void> HostDosFiles::exec_overlay(std::string_view program,
                                             const std::vector<std::string>& arguments) {
  const auto resolved = paths_.resolve(program);
  std::vector<std::string> words{resolved ? resolved->string() : std::string(program)};
  for (const auto& argument : arguments) words.push_back(paths_.host_word(argument));
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const CommandEnvironment environment;
  ::execve(words.front().c_str(), argv.data(), environment.entries());
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
      return {.error = dos::kFileNotFound};
    case ENOEXEC:
      return {.error = kBadFormat};
    case ENOMEM:
    case E2BIG:
      return {.error = dos::kNotEnoughMemory};
    default:
      return {.error = dos::kAccessDenied};
  }
}

}  // namespace kumo::platform::posix
