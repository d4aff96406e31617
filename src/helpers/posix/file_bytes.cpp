#include "helpers/posix/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/posix/write_fully.h"

namespace kumo::helpers {

namespace {

constexpr std::size_t kBufferSize = 65536;

// Reads up to size bytes; -1 on an error other than EINTR.
ssize_t read_some(int fd, char* into, std::size_t size) {
  for (;;) {
    const auto n = ::read(fd, into, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool finish(int fd, bool ok) {
  const int error = errno;
  if (::close(fd) != 0)
    ok = false;
  else
    errno = error;
  return ok;
}

std::optional<std::string> read_fd(int fd) {
  std::string bytes;
  // The size it has now, so that the string need not grow by doubling: that
  // would hold the old and the new buffer at once.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(st.st_size));
  }
  char chunk[kBufferSize];
  for (;;) {
    const auto n = read_some(fd, chunk, sizeof chunk);
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::optional<std::string> read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  int error = 0;
  try {
    bytes = read_fd(fd);
    if (!bytes) error = errno;
  } catch (const std::bad_alloc&) {
    bytes.reset();
    error = ENOMEM;
  }
  ::close(fd);
  if (!bytes) errno = error;
  return bytes;
}

bool create_file(const std::string& path, std::string_view bytes) {
  NewFile file(path);
  file.write(bytes);
  return file.close();
}

bool rewrite_file_from(const std::string& path, const std::string& source) {
  const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return finish(from, false);
  char buffer[kBufferSize];
  bool ok = ::ftruncate(fd, 0) == 0;
  while (ok) {
    const auto n = read_some(from, buffer, sizeof buffer);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = kumo::platform::posix::write_fully(fd,
                                            std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  ok = ok && ::fsync(fd) == 0;
  const int error = errno;
  ::close(from);
  errno = error;
  return finish(fd, ok);
}

NewFile::NewFile(const std::string& path)
    : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) {
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  buffer_.reserve(kBufferSize);
}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
}

void NewFile::flush() {
  if (error_ == 0 && !kumo::platform::posix::write_fully(fd_, buffer_))
    error_ = errno != 0 ? errno : EIO;
  buffer_.clear();
}

void NewFile::write(std::string_view bytes) {
  if (fd_ < 0 || error_ != 0) return;
  if (buffer_.size() + bytes.size() > kBufferSize) flush();
  if (bytes.size() >= kBufferSize) {
    if (error_ == 0 && !kumo::platform::posix::write_fully(fd_, bytes))
      error_ = errno != 0 ? errno : EIO;
    return;
  }
  buffer_.append(bytes);
}

bool NewFile::close() {
  if (fd_ < 0) {
    errno = error_;
    return false;
  }
  flush();
  const int fd = fd_;
  fd_ = -1;
  if (error_ != 0) {
    ::close(fd);
    errno = error_;
    return false;
  }
  return finish(fd, true);
}

}  // namespace kumo::helpers
