#include "loader/loader_block.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/posix/loader_protocol.h"

namespace kumo::loader {

namespace posix = platform::posix;

bool create_loader_block(LoaderBlock& block) {
  // Close-on-exec: only the selector inherits it (the loader clears the flag
  // in the selector's child), never the commands it runs.
  const int fd = memfd_create("kumo-loader-block", MFD_CLOEXEC);
  if (fd < 0) return false;
  // No permission at all: the descriptors the loader and the selector hold
  // work on, but nobody (the superuser aside) can open the block anew, as
  // /proc/PID/fd/N would, not even in the moment between a selector's start
  // and its own PR_SET_DUMPABLE.
  if (fchmod(fd, 0) != 0 || ftruncate(fd, posix::kBlockBytes) != 0) {
    close(fd);
    return false;
  }
  void* mapped = mmap(nullptr, posix::kBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) {
    close(fd);
    return false;
  }
  block = {fd, static_cast<std::uint8_t*>(mapped), posix::kBlockBytes};
  std::memset(block.bytes, 0, block.size);
  std::memcpy(block.bytes + 0x103, "QX_loder", 8);
  block.bytes[0x140] = static_cast<std::uint8_t>(posix::kStateAreaAt & 0xFF);
  block.bytes[0x141] = static_cast<std::uint8_t>(posix::kStateAreaAt >> 8);
  block.bytes[0x142] = static_cast<std::uint8_t>(posix::kStateAreaBytes & 0xFF);
  block.bytes[0x143] = static_cast<std::uint8_t>(posix::kStateAreaBytes >> 8);
  block.bytes[0x144] = 1;
  const auto pid = static_cast<std::uint32_t>(getpid());
  for (int i = 0; i < 4; ++i) {
    block.bytes[posix::kPidAt + i] = static_cast<std::uint8_t>(pid >> (8 * i));
  }
  return true;
}

void destroy_loader_block(LoaderBlock& block) {
  if (block.bytes != nullptr) munmap(block.bytes, block.size);
  if (block.fd >= 0) close(block.fd);
  block = {};
}

void store_found_terminal(LoaderBlock& block, const termios& found) {
  static_assert(sizeof found <= posix::kTerminalBytes);
  if (block.bytes != nullptr) std::memcpy(block.bytes + posix::kTerminalAt, &found, sizeof found);
}

std::uint8_t block_status(const LoaderBlock& block) {
  return block.bytes == nullptr ? 0 : block.bytes[0x144];
}

}  // namespace kumo::loader
