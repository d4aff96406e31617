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
      states_(names_.size(), State::waiting) {
  // Signals stay the main thread's: the terminal's restore and the resize
  // wake-up happen there.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  for (unsigned t = 0; t < threads; ++t) threads_.emplace_back([this] { work(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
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
  std::size_t have = 0;
  while (have < head_bytes_) {
    const ssize_t got = ::read(file.fd, file.head.data() + have, head_bytes_ - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      file.error = errno;
      break;
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
    // One read is what the open's first read would have given; a short one
    // leaves the rest to the caller's next read.
    break;
  }
  file.head.resize(have);
  return file;
}

void ReadAhead::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [this] {
      return stopping_ || (next_claim_ < names_.size() && next_claim_ < taken_ + window_);
    });
    if (stopping_) return;
    const std::size_t i = next_claim_++;
    if (states_[i] == State::gone) continue;
    states_[i] = State::reading;
    lock.unlock();
    File file = read_one(names_[i]);
    lock.lock();
    files_[i] = std::move(file);
    if (states_[i] == State::gone) close_file(files_[i]);
    states_[i] = states_[i] == State::gone ? State::gone : State::done;
    // Most files are done before they are asked for: no wake-up for those.
    if (caller_waits_) file_ready_.notify_all();
  }
}

std::optional<ReadAhead::File> ReadAhead::take(std::size_t i) {
  std::unique_lock lock(mutex_);
  if (i >= names_.size() || i < taken_) return std::nullopt;
  // Files passed over are dropped, and their reads no longer wanted.
  for (std::size_t k = taken_; k < i; ++k) {
    if (states_[k] == State::done) close_file(files_[k]);
    // One still reading is closed by its worker.
    states_[k] = State::gone;
  }
  // Only a worker held back by the window needs waking.
  const bool held_back = next_claim_ == taken_ + window_;
  taken_ = i + 1;
  if (held_back) work_ready_.notify_one();
  if (states_[i] == State::waiting) {
    // Not claimed yet: the caller's own open is as quick as waiting.
    states_[i] = State::gone;
    return std::nullopt;
  }
  caller_waits_ = true;
  file_ready_.wait(lock, [&] { return states_[i] != State::reading; });
  caller_waits_ = false;
  if (states_[i] != State::done) return std::nullopt;
  states_[i] = State::gone;
  File file = std::move(files_[i]);
  files_[i] = File{};
  return file;
}

}  // namespace kumo::platform::posix
