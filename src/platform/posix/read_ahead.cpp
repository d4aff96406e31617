#include "platform/posix/read_ahead.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace kumo::platform::posix {

namespace {

// As the open of a found file: a FIFO cannot hold it.
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

void close_file(ReadAhead::File& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
}

}  // namespace

ReadAhead::ReadAhead(int directory_fd, std::vector<std::string> names, std::size_t head_bytes,
                     unsigned threads, std::size_t window)
    : directory_(directory_fd),
      names_(std::move(names)),
      head_bytes_(head_bytes),
      window_(window == 0 ? 1 : window),
      files_(names_.size()),
      states_(std::make_unique<std::atomic<std::uint8_t>[]>(names_.size())) {
  for (std::size_t i = 0; i < names_.size(); ++i) states_[i].store(kWaiting);
  // Signals stay the main thread's: the terminal's restore and the resize
  // wake-up happen there.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  for (unsigned t = 0; t < threads; ++t) threads_.emplace_back([this] { work(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

ReadAhead::~ReadAhead() {
  stopping_.store(true);
  // A worker held back by the window waits on taken_.
  taken_.fetch_add(window_ + names_.size());
  taken_.notify_all();
  for (auto& t : threads_) t.join();
  for (auto& file : files_) close_file(file);
}

ReadAhead::File ReadAhead::read_one(const std::string& name) const {
  File file;
  file.fd = ::openat(directory_, name.c_str(), kOpenFlags);
  if (file.fd < 0) {
    file.error = errno;
    return file;
  }
  file.head.resize(head_bytes_);
  ssize_t got = -1;
  // One read, as the caller's own first read would have been; a short one
  // leaves the rest to its next read.
  do {
    got = ::read(file.fd, file.head.data(), head_bytes_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) file.error = errno;
  file.head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return file;
}

void ReadAhead::work() {
  for (;;) {
    const std::size_t i = next_claim_.fetch_add(1);
    if (i >= names_.size() || stopping_.load()) return;
    for (std::size_t taken = taken_.load(); i >= taken + window_; taken = taken_.load()) {
      taken_.wait(taken);
      if (stopping_.load()) return;
    }
    if (states_[i].load() != kWaiting) continue;
    File file = read_one(names_[i]);
    files_[i] = std::move(file);
    std::uint8_t waiting = kWaiting;
    if (!states_[i].compare_exchange_strong(waiting, kDone)) {
      close_file(files_[i]);  // passed over while it was read
      continue;
    }
    states_[i].notify_one();
  }
}

void ReadAhead::drop(std::size_t i) {
  std::uint8_t state = kWaiting;
  if (states_[i].compare_exchange_strong(state, kGone)) return;  // its worker closes it
  if (state == kDone) {
    states_[i].store(kGone);
    close_file(files_[i]);
  }
}

std::optional<ReadAhead::File> ReadAhead::take(std::size_t i) {
  const std::size_t first = taken_.load();
  if (i >= names_.size() || i < first) return std::nullopt;
  for (std::size_t k = first; k < i; ++k) drop(k);
  taken_.store(i + 1);
  // Only a worker held back by the window waits for this.
  if (next_claim_.load() >= first + window_) taken_.notify_all();
  states_[i].wait(kWaiting);
  if (states_[i].load() != kDone) return std::nullopt;
  states_[i].store(kGone);
  File file = std::move(files_[i]);
  files_[i] = File{};
  return file;
}

}  // namespace kumo::platform::posix
