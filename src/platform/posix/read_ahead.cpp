#include "platform/posix/read_ahead.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace kumo::platform::posix {

namespace {

// As the open of a found file: a FIFO cannot hold it.
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// A reader closes what the taker handed back once in this many files.
constexpr std::size_t kCloseEvery = 8;

// Sleeps while the word holds `value` (or until a wake-up); returns at once
// when it holds another.
void sleep_while(std::atomic<std::uint32_t>& word, std::uint32_t value) {
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr,
            nullptr, 0);
}

void wake(std::atomic<std::uint32_t>& word, int sleepers) {
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, sleepers,
            nullptr, nullptr, 0);
}

void close_descriptor(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

ReadAhead::ReadAhead(int directory_fd, std::vector<std::string> names, std::size_t head_bytes,
                     unsigned threads, std::size_t window)
    : directory_(directory_fd),
      names_(std::move(names)),
      head_bytes_(head_bytes),
      window_(static_cast<std::uint32_t>(std::clamp<std::size_t>(window, 1, UINT32_MAX / 4))),
      slots_(std::clamp<std::size_t>(names_.size(), 1, window_)),
      heads_(std::make_unique<std::uint8_t[]>(slots_.size() * head_bytes_)),
      states_(std::make_unique<std::atomic<std::uint32_t>[]>(names_.size())),
      handed_back_(std::make_unique<std::atomic<int>[]>(names_.size())) {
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
  wake_ups_.fetch_add(1);
  wake(wake_ups_, INT_MAX);
  for (auto& t : threads_) t.join();
  close_handed_back();
  for (auto& s : slots_) close_descriptor(s.fd);
}

// Moves the taken mark on and wakes the readers waiting for it to get there.
void ReadAhead::release(std::uint32_t taken) {
  taken_.store(taken);
  if (held_.load() > 0 && taken >= wake_at_.load()) {
    wake_at_.store(UINT32_MAX);
    wake_ups_.fetch_add(1);
    wake(wake_ups_, INT_MAX);
  }
}

void ReadAhead::sleep_until_taken(std::uint32_t taken) {
  while (!stopping_.load() && taken_.load() < taken) {
    const std::uint32_t seen = wake_ups_.load();
    // Counted and marked before the mark is looked at again, so that a
    // taker that moves it on afterwards sees this reader; one that moved it
    // before is seen here.
    held_.fetch_add(1);
    for (std::uint32_t least = wake_at_.load();
         taken < least && !wake_at_.compare_exchange_weak(least, taken);) {
    }
    if (!stopping_.load() && taken_.load() < taken) sleep_while(wake_ups_, seen);
    held_.fetch_sub(1);
  }
}

void ReadAhead::close_later(int fd) {
  const std::uint32_t at = handed_in_.load();
  if (at >= names_.size()) {
    ::close(fd);
    return;
  }
  handed_back_[at].store(fd);
  handed_in_.store(at + 1);
}

void ReadAhead::close_handed_back() {
  // All handed back so far, taken with one exchange.
  const std::uint32_t in = handed_in_.load();
  std::uint32_t at = handed_out_.load();
  while (at < in && !handed_out_.compare_exchange_weak(at, in)) {
  }
  for (; at < in; ++at) ::close(handed_back_[at].load());
}

void ReadAhead::read_one(std::size_t i) {
  Slot& s = slot(i);
  s = Slot{};
  s.fd = ::openat(directory_, names_[i].c_str(), kOpenFlags);
  if (s.fd < 0) {
    s.error = errno;
    return;
  }
  ssize_t got = -1;
  // One read, as the caller's own first read would have been; a short one
  // leaves the rest to its next read.
  do {
    got = ::read(s.fd, head(i), head_bytes_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) s.error = errno;
  s.bytes = got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool ReadAhead::claim_and_read(std::size_t i) {
  std::uint32_t state = states_[i].load();
  while ((state & ~kWanted) == kWaiting &&
         !states_[i].compare_exchange_weak(state, kReading | (state & kWanted))) {
  }
  if ((state & ~kWanted) != kWaiting) return false;  // dropped before it was read
  read_one(i);
  if ((states_[i].exchange(kDone) & kWanted) != 0) wake(states_[i], 1);
  return true;
}

bool ReadAhead::read_next_for_taker() {
  std::size_t i = next_claim_.load();
  do {
    // The taker cannot wait for itself: nothing past the window.
    if (i >= names_.size() || i >= std::size_t{taken_.load()} + window_) return false;
  } while (!next_claim_.compare_exchange_weak(i, i + 1));
  static_cast<void>(claim_and_read(i));
  return true;
}

void ReadAhead::work() {
  // At most window - 1: the taker, once it waits for a file, has taken all
  // before it, and the reader of that file must be awake by then.
  const std::uint32_t slack = (window_ - 1) / 2;
  for (std::size_t claimed = 0;; ++claimed) {
    // Every few files: each look at the taker's words moves their cache
    // line over from the taker's processor.
    if (claimed % kCloseEvery == 0) close_handed_back();
    const std::size_t i = next_claim_.fetch_add(1);
    if (i >= names_.size() || stopping_.load()) break;
    // Held back by the window until the taker is half a window on, so that
    // it wakes the readers once in that many files.
    if (i >= std::size_t{taken_.load()} + window_) {
      sleep_until_taken(static_cast<std::uint32_t>(i + 1 + slack - window_));
      close_handed_back();
      if (stopping_.load()) return;
    }
    static_cast<void>(claim_and_read(i));
  }
  // What is left: closing what the taker hands back, a batch at a time.
  while (!stopping_.load()) {
    sleep_until_taken(taken_.load() + std::max<std::uint32_t>(1, slack));
    close_handed_back();
  }
}

std::uint32_t ReadAhead::wait_until_read(std::size_t i) {
  std::uint32_t state = states_[i].load();
  // One the readers have not come to yet is theirs until then. Meanwhile the
  // taker reads the next file no reader has claimed: a sleep and a wake-up
  // cost more than the read, and would come at almost every file, since the
  // taker is quicker than a reader.
  while (((state & ~kWanted) == kWaiting || (state & ~kWanted) == kReading) &&
         read_next_for_taker()) {
    state = states_[i].load();
  }
  while ((state & ~kWanted) == kWaiting || (state & ~kWanted) == kReading) {
    if ((state & kWanted) == 0) {
      if (!states_[i].compare_exchange_weak(state, state | kWanted)) continue;
      state |= kWanted;
    }
    sleep_while(states_[i], state);
    state = states_[i].load();
  }
  return state;
}

void ReadAhead::drop(std::size_t i) {
  std::uint32_t state = kWaiting;
  if (states_[i].compare_exchange_strong(state, kGone)) return;  // no reader will come
  if (wait_until_read(i) == kDone) close_descriptor(slot(i).fd);
  states_[i].store(kGone);
}

std::optional<ReadAhead::File> ReadAhead::take(std::size_t i, std::span<std::uint8_t> into) {
  const std::size_t first = taken_.load();
  if (i >= names_.size() || i < first) return std::nullopt;
  for (std::size_t k = first; k < i; ++k) drop(k);
  // Those before are done with: their slots may take new files at once.
  release(static_cast<std::uint32_t>(i));
  if (wait_until_read(i) != kDone) return std::nullopt;
  Slot& s = slot(i);
  File file{.fd = s.fd, .error = s.error, .bytes = std::min(s.bytes, into.size())};
  std::copy_n(head(i), file.bytes, into.begin());
  s.fd = -1;
  states_[i].store(kGone);
  release(static_cast<std::uint32_t>(i + 1));
  return file;
}

}  // namespace kumo::platform::posix
