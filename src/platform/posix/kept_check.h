#pragma once
// The states of a kept catalogue's files, looked at on threads of their own
// from the moment the catalogue is held: a restart's start-up and listing
// then hide most of the cost of a status for each file, which a scan
// otherwise pays before its first frame.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/posix/kept_catalogue.h"

namespace kumo::platform::posix {

class KeptCheck {
 public:
  // Takes over directory_fd, the directory the catalogue should list, and
  // looks at nothing unless it is that directory. `threads` threads look at
  // the files, each a share; 0 looks at them in the constructor.
  KeptCheck(KeptCatalogue kept, int directory_fd, unsigned threads);
  ~KeptCheck();
  KeptCheck(const KeptCheck&) = delete;
  KeptCheck& operator=(const KeptCheck&) = delete;

  // Whether the directory open at directory_fd is the one looked at.
  bool looks_at(int directory_fd) const;
  // Once every file is looked at: [i], the kept comment of the file
  // host_names[i] when it is kept and was found in its kept state (as an
  // open would find it, through a link); nothing when it has to be read.
  std::vector<std::optional<std::string_view>> comments(std::span<const std::string> host_names);
  // The catalogue's file of this host name, whatever its state.
  const KeptFile* find(std::string_view host_name) const { return kept_.find(host_name); }
  // The catalogue as held, while its files are looked at.
  const KeptCatalogue& held() const { return kept_; }
  // The catalogue, to be looked at again by another check.
  KeptCatalogue& catalogue() {
    finish();
    return kept_;
  }
  // The realtime clock, in nanoseconds, before the first file was looked at.
  std::int64_t started_ns() const { return started_ns_; }

 private:
  // Looks at files no one has claimed until none is left.
  void look();
  // Returns once every file is looked at.
  void finish();

  KeptCatalogue kept_;
  int directory_ = -1;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::int64_t started_ns_ = 0;
  // [i]: 1 when kept_.files[i] is in its kept state. Each file is written
  // by the one thread that claimed it, and read once all are joined.
  std::vector<std::uint8_t> same_;
  std::atomic<std::size_t> next_{0};  // the first file no thread has claimed
  std::vector<std::thread> threads_;
};

}  // namespace kumo::platform::posix
