#include "platform/posix/kept_check.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

namespace kumo::platform::posix {

namespace {

// Files are claimed this many at a time: few claims, and shares that end
// close together.
constexpr std::size_t kClaim = 32;
// A status costs a look-up of the name in the directory: fewer files than
// this for each thread do not pay for its start.
constexpr std::size_t kLeastShare = 128;

}  // namespace

KeptCheck::KeptCheck(KeptCatalogue kept, int directory_fd, unsigned threads)
    : kept_(std::move(kept)), directory_(directory_fd) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  started_ns_ = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  struct stat st {};
  if (directory_ < 0 || ::fstat(directory_, &st) != 0 || !S_ISDIR(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_dev) != kept_.directory_device ||
      static_cast<std::uint64_t>(st.st_ino) != kept_.directory_inode || st.st_ino == 0) {
    return;
  }
  device_ = static_cast<std::uint64_t>(st.st_dev);
  inode_ = static_cast<std::uint64_t>(st.st_ino);
  same_.assign(kept_.files.size(), 0);
  const std::size_t helpers = std::min<std::size_t>(threads, kept_.files.size() / kLeastShare);
  // Signals stay the main thread's.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  for (std::size_t t = 0; t < helpers; ++t) threads_.emplace_back([this] { look(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (threads_.empty()) look();
}

KeptCheck::~KeptCheck() {
  finish();
  if (directory_ >= 0) ::close(directory_);
}

void KeptCheck::look() {
  const std::span<const KeptFile> files = kept_.files;
  struct stat st {};
  for (;;) {
    const std::size_t from = next_.fetch_add(kClaim, std::memory_order_relaxed);
    if (from >= files.size()) return;
    for (std::size_t i = from; i < std::min(from + kClaim, files.size()); ++i) {
      // The name came from another process: it must name a file of this
      // directory, never one reached through another.
      const std::string name(files[i].host_name);
      same_[i] = name.find_first_of(std::string_view("/\0", 2)) == std::string::npos &&
                 ::fstatat(directory_, name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode) &&
                 identity_of(st) == files[i].identity;
    }
  }
}

void KeptCheck::finish() {
  // What no thread has claimed yet is looked at here rather than waited for.
  if (inode_ != 0) look();
  for (auto& thread : threads_) thread.join();
  threads_.clear();
}

bool KeptCheck::looks_at(int directory_fd) const {
  struct stat st {};
  return inode_ != 0 && ::fstat(directory_fd, &st) == 0 &&
         static_cast<std::uint64_t>(st.st_dev) == device_ &&
         static_cast<std::uint64_t>(st.st_ino) == inode_;
}

std::vector<std::optional<std::string_view>> KeptCheck::comments(
    std::span<const std::string> host_names) {
  finish();
  std::vector<std::optional<std::string_view>> found(host_names.size());
  if (same_.empty()) return found;
  // The names mostly come in the byte order the catalogue keeps: one walk
  // through both, a search only where a name comes out of that order.
  const std::vector<KeptFile>& files = kept_.files;
  std::size_t at = 0;
  for (std::size_t i = 0; i < host_names.size(); ++i) {
    const std::string_view name = host_names[i];
    if (at > 0 && name <= files[at - 1].host_name) at = kept_.first_not_before(name);
    while (at < files.size() && files[at].host_name < name) ++at;
    if (at < files.size() && files[at].host_name == name && same_[at] != 0) {
      found[i] = files[at].comment;
    }
  }
  return found;
}

}  // namespace kumo::platform::posix
