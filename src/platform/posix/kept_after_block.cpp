/*
 * Stores a run of bytes in the loader block's own descriptor, just past the first
 * kLoaderBlockBytes: a 64-bit length in native byte order, then the bytes. The writer zeroes the
 * length, writes the bytes and puts the real length in last, while the reader starts from the
 * length and takes zero as nothing kept.
 */
#include "platform/posix/kept_after_block.h"

#include <unistd.h>

#include <cerrno>

#include "platform/loader_block_layout.h"
#include "platform/posix/kept_catalogue.h"

namespace kumo::platform::posix {

namespace {

// The length first, then the bytes.
constexpr off_t kLengthAt = static_cast<off_t>(kLoaderBlockBytes);
constexpr off_t kBytesAt = kLengthAt + static_cast<off_t>(sizeof(std::uint64_t));

// pread may return less than asked, so this loops until size is used up; end of file before that
// counts as failure. The descriptor's file position stays where it was.
bool read_all(int fd, void* into, std::size_t size, off_t at) {
  auto* to = static_cast<std::uint8_t*>(into);
  while (size > 0) {
    const ssize_t got = ::pread(fd, to, size, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    to += got;
    size -= static_cast<std::size_t>(got);
    at += got;
  }
  return true;
}

bool write_all(int fd, const void* from, std::size_t size, off_t at) {
  const auto* bytes = static_cast<const std::uint8_t*>(from);
  while (size > 0) {
    const ssize_t put = ::pwrite(fd, bytes, size, at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
    at += put;
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> read_kept_after_block(int block_fd) {
  std::uint64_t length = 0;
  // The limit is checked before the length sizes the vector, so a stray value cannot cause a huge
  // allocation.
  if (block_fd < 0 || !read_all(block_fd, &length, sizeof length, kLengthAt) || length == 0 ||
      length > kMostKeptBytes) {
    return {};
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  if (!read_all(block_fd, bytes.data(), bytes.size(), kBytesAt)) return {};
  return bytes;
}

bool write_kept_after_block(int block_fd, std::span<const std::uint8_t> bytes) {
  if (block_fd < 0 || bytes.size() > kMostKeptBytes) return false;
  // No length while the bytes change: a reader finds nothing kept.
  const std::uint64_t none = 0;
  const std::uint64_t length = bytes.size();
  // The && chain fixes the order: if writing the bytes or ftruncate fails, the length stays zero.
  // Empty input stops after the zero, leaving older bytes in place but unreachable. Otherwise
  // ftruncate drops the tail of a longer earlier value: 10 bytes written over 50 end the file at
  // kBytesAt + 10.
  return write_all(block_fd, &none, sizeof none, kLengthAt) &&
         (bytes.empty() ||
          (write_all(block_fd, bytes.data(), bytes.size(), kBytesAt) &&
           ::ftruncate(block_fd, kBytesAt + static_cast<off_t>(bytes.size())) == 0 &&
           write_all(block_fd, &length, sizeof length, kLengthAt)));
}

}  // namespace kumo::platform::posix
