#pragma once
// What the tests of files that others may share need from POSIX: who owns a
// file, its mode bits, and handing one to another user.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

namespace kumo::platform::posix::test_support {

// Only the superuser can give a file away, and directories keep no one else
// from it: some cases run only as the superuser, others only without.
inline bool running_as_superuser() {
  return ::geteuid() == 0;
}

// The mode bits (permissions, set-id and sticky) and whether this process's
// user owns the file; nothing when it is not there.
struct FileOwner {
  unsigned mode = 0;
  bool ours = false;
};
inline std::optional<FileOwner> owner_of(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileOwner{static_cast<unsigned>(st.st_mode & 07777), st.st_uid == ::geteuid()};
}

// To the user "nobody" (65534), group and all; false when refused.
inline bool give_to_another_user(const std::filesystem::path& path) {
  constexpr uid_t kAnotherUser = 65534;
  return ::chown(path.c_str(), kAnotherUser, kAnotherUser) == 0;
}

inline void set_mode(const std::filesystem::path& path, unsigned mode) {
  ::chmod(path.c_str(), static_cast<mode_t>(mode));
}

}  // namespace kumo::platform::posix::test_support
