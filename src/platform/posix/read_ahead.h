#pragma once
// The first bytes of a search's files, read by a few threads ahead of the
// one that takes them in order: a scan that opens and reads each file it
// found then mostly finds the work done. The files are opened and read as
// the open would, from the directory searched; a file taken comes with its
// descriptor, positioned after the bytes read.

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace kumo::platform::posix {

class ReadAhead {
 public:
  struct File {
    int fd = -1;            // open for reading, or -1
    int error = 0;          // errno of the open or the read
    std::size_t bytes = 0;  // how many of its first bytes were copied out
  };

  // directory_fd is borrowed and must outlive this object. Reads at most
  // `window` files past the last one taken, so a scan that stops early
  // leaves the rest unread.
  ReadAhead(int directory_fd, std::vector<std::string> names, std::size_t head_bytes,
            unsigned threads, std::size_t window = 128);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The i-th file once read, its first bytes (up to head_bytes) copied into
  // `head`, which must hold head_bytes; the files before it that were never
  // taken are dropped. nullopt for a file taken already or passed over.
  std::optional<File> take(std::size_t i, std::span<std::uint8_t> head);

  // Closes a descriptor this gave out, on a reader thread when one is still
  // at work, so that the taker goes on to its next file at once.
  void close_later(int fd);

 private:
  // A file's state: waiting for a reader, being read, done (its slot holds
  // it) or gone (taken, dropped or passed over). A reader claims a waiting
  // file; the taker takes or drops a done one, and marks one still waiting
  // gone. The wanted bit says that the taker sleeps on the file. Words of 32
  // bits, so that the taker and the readers sleep on them themselves (a
  // futex) rather than through the standard library's wait, which spins and
  // yields first and costs a system call on every notify.
  enum State : std::uint32_t { kWaiting, kReading, kDone, kGone, kWanted = 4 };
  // What a reader leaves in a file's slot. Slots are reused every window
  // files: the window keeps a slot's next file from being read before its
  // last one is taken or dropped, and only a file no reader holds is.
  struct Slot {
    int fd = -1;
    int error = 0;
    std::size_t bytes = 0;
  };
  void work();
  void read_one(std::size_t i);
  // Reads the file unless the taker has dropped it already; whether it did.
  bool claim_and_read(std::size_t i);
  // The taker reads the next file no reader has claimed, within the window;
  // false when there is none.
  bool read_next_for_taker();
  // Waits until the file is read; its final state.
  std::uint32_t wait_until_read(std::size_t i);
  void drop(std::size_t i);
  void release(std::uint32_t taken);
  // Returns once the taker has taken `taken` files or the end has come.
  void sleep_until_taken(std::uint32_t taken);
  void close_handed_back();
  Slot& slot(std::size_t i) { return slots_[i % slots_.size()]; }
  std::uint8_t* head(std::size_t i) { return heads_.get() + (i % slots_.size()) * head_bytes_; }

  const int directory_;
  const std::vector<std::string> names_;
  const std::size_t head_bytes_;
  const std::uint32_t window_;
  std::vector<Slot> slots_;
  std::unique_ptr<std::uint8_t[]> heads_;  // head_bytes_ for each slot
  std::unique_ptr<std::atomic<std::uint32_t>[]> states_;
  // Each word the readers write and each the taker writes stands on a cache
  // line of its own: shared, every claim or take would move the line between
  // processors, the others' words with it.
  static constexpr std::size_t kLine = 64;
  alignas(kLine) std::atomic<std::size_t> next_claim_{0};  // the first file no worker has taken up
  alignas(kLine) std::atomic<std::uint32_t> taken_{0};  // files before this are the taker's or gone
  // Readers asleep until the taker has gone on: how many, the least mark
  // one waits for, and the word they sleep on, moved on at each wake-up.
  // The taker wakes them once past that mark, not at every file.
  alignas(kLine) std::atomic<std::uint32_t> held_{0};
  std::atomic<std::uint32_t> wake_at_{UINT32_MAX};
  std::atomic<std::uint32_t> wake_ups_{0};
  std::atomic<bool> stopping_{false};
  // Descriptors handed back to be closed: one for each file at most, so the
  // list never wraps. The taker alone adds; the readers take them in turn.
  std::unique_ptr<std::atomic<int>[]> handed_back_;
  alignas(kLine) std::atomic<std::uint32_t> handed_in_{0};
  alignas(kLine) std::atomic<std::uint32_t> handed_out_{0};
  char after_[kLine - sizeof(std::atomic<std::uint32_t>)]{};
  std::vector<std::thread> threads_;
};

}  // namespace kumo::platform::posix
