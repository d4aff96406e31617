#pragma once
// The DOS file services over host directories.
//
// Drives map to host directories (DriveMap). Find first/next lists a
// snapshot taken at find first, in the order of the host names' bytes.
// Attributes have these host forms: read-only = no write permission for this
// process by the permission bits and owner (for the superuser: no write bit
// at all, though it could write anyway) or a file system mounted read-only,
// hidden = a name that begins with '.', archive = every file; system and
// volume label bits have none, and neither has the hidden bit given to
// create. Handles are 5 and up (0 to 4 belong to DOS's standard devices and
// are not served here). A read, as on DOS, gives what one host read gives.

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dos_files.h"
#include "platform/kept_comments.h"
#include "platform/posix/dos_path.h"
#include "platform/posix/kept_catalogue.h"
#include "platform/posix/kept_check.h"
#include "platform/posix/read_ahead.h"

namespace kumo::platform::posix {

class HostDosFiles final : public platform::DosFiles {
 public:
  static constexpr std::uint16_t kFirstHandle = 5;
  static constexpr std::size_t kMaxHandles = 64;

  // How many threads read a scan's files ahead; 0 reads each when opened.
  // The readers, not the taker, set the pace: one for each processor this
  // process may use but the taker's, and never fewer than two, which beat
  // one even on two processors; more than four gain nothing.
  static unsigned read_ahead_threads_for_this_machine();
  // The processors this process may run on.
  static unsigned usable_processors();
  // How many threads look at a held catalogue's files while the start-up
  // goes on: one for each processor but the start-up's, at most three.
  static unsigned kept_check_threads();
  // As many as a text reader asks of its first read.
  static constexpr std::size_t kReadAheadBytes = 512;

  // settle and fine_settle as DosNames takes them: how long a file must
  // stand unchanged before its times tell every change.
  explicit HostDosFiles(const DriveMap& drives = {},
                        std::chrono::nanoseconds settle = DosNames::kSettle,
                        unsigned read_ahead_threads = read_ahead_threads_for_this_machine(),
                        std::chrono::nanoseconds fine_settle = DosNames::kFineSettle);
  ~HostDosFiles() override;
  HostDosFiles(const HostDosFiles&) = delete;
  HostDosFiles& operator=(const HostDosFiles&) = delete;

  dos::Result<std::uint16_t> open(std::string_view path, std::uint8_t mode) override;
  dos::Result<std::uint16_t> create(std::string_view path, std::uint8_t attribute) override;
  dos::Result<std::uint16_t> create_new(std::string_view path, std::uint8_t attribute) override;
  // Mode 0600, whatever the umask leaves of it; never through a link (a link
  // of this user's at the path is removed like a file).
  dos::Result<std::uint16_t> create_private(std::string_view path, std::uint8_t attribute) override;
  dos::Result<std::uint16_t> read(std::uint16_t handle, std::span<std::uint8_t> buffer) override;
  // An empty write cuts the file at the handle's position, as on DOS.
  dos::Result<std::uint16_t> write(std::uint16_t handle,
                                   std::span<const std::uint8_t> bytes) override;
  dos::Result<std::uint32_t> seek(std::uint16_t handle, std::int32_t offset,
                                  std::uint8_t origin) override;
  dos::Result<void> close(std::uint16_t handle) override;
  // Local time, from and onto the host's modification time.
  dos::Result<dos::FileTime> get_file_time(std::uint16_t handle) override;
  dos::Result<void> set_file_time(std::uint16_t handle, dos::FileTime stamp) override;
  dos::Result<std::uint8_t> get_attributes(std::string_view path) override;
  // Only the read-only bit changes anything: clearing it gives the owner
  // write permission back.
  dos::Result<void> set_attributes(std::string_view path, std::uint8_t attribute) override;
  dos::Result<void> remove(std::string_view path) override;
  // Within one drive; a file or directory may move to another directory.
  dos::Result<void> rename(std::string_view from, std::string_view to) override;
  dos::Result<dos::FindData> find_first(std::string_view pattern, std::uint8_t attribute,
                                        dos::FindContext& context) override;
  dos::Result<dos::FindData> find_next(dos::FindContext& context) override;
  dos::Result<std::string> current_directory() override;
  // execve of the program with its arguments in host form (DosPaths::host_word;
  // the program is translated whatever its first byte), in the environment
  // every command gets (CommandEnvironment). Returns only on failure.
  dos::Result<void> exec_overlay(std::string_view program,
                                 const std::vector<std::string>& arguments) override;

  DosPaths& paths() { return paths_; }

  // The catalogue the last start kept. A scan (a search for names alone) of
  // its directory takes the comment of each file still in the state it was
  // kept in from it, and reads, and reads ahead, only the others. Given the
  // pattern of the first scan to come, the files' states are looked at from
  // now on, while the start-up goes on; that scan takes what was found, and
  // any later one looks again.
  void hold_kept(KeptCatalogue kept, std::string_view pattern = {});
  // The kept comment of the file the latest scan has just found at `path`.
  std::optional<std::string_view> kept_comment(std::string_view path);
  // The stored form of what to keep of the latest scan of `directory`: the
  // entries' comments, each with its file's state now, for the files whose
  // state had stood for the settle time when the scan began (a change within
  // the file system's tick after that could leave the state as it was).
  // Empty when there is no such scan.
  std::vector<std::uint8_t> catalogue_to_keep(std::string_view directory,
                                              std::span<const KeptComments::Entry> entries);

 private:
  // A host descriptor, closed with its owner.
  class Descriptor {
   public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    void reset();

   private:
    int fd_ = -1;
  };
  struct Search {
    std::uint32_t id = 0;
    std::vector<dos::FindData> found;
    std::vector<std::string> host_names;  // of each one found
    std::size_t next = 0;
    // The directory searched (its host path without a trailing '/'), held
    // open while the search lasts, so that its files open from there rather
    // than by a walk from the root each time. Let go at any rename here,
    // which may move it; moved by another process, the files of the search
    // still open from the directory it listed.
    std::string directory;
    // The pattern's directory as given, upper case with '\\' separators:
    // the DOS path of its files up to their names.
    std::string dos_directory;
    Descriptor opened;
    // The first bytes of its files, read ahead for a scan; gone before the
    // directory it reads from.
    std::unique_ptr<ReadAhead> ahead{};
    // [i]: where the read-ahead has the i-th file found (kNotAhead: it does
    // not); empty when it has them all in their order.
    std::vector<std::uint32_t> ahead_at{};
    // What the search was made of, for a catalogue that keeps what it found:
    // its pattern's last component (upper case) and attribute, the
    // directory's state once it was open, and the realtime clock before.
    std::string pattern{};
    std::uint8_t attribute = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    std::int64_t listed_ns = 0;
    // Whether what it found follows from that state alone: a wildcard
    // search for names, no entry of it a link.
    bool keepable = false;
  };
  static constexpr std::uint32_t kNotAhead = UINT32_MAX;
  // The latest scan, kept after its search is done with for what it found.
  struct Scan {
    std::uint32_t search = 0;  // its search while that lasts; 0: no scan
    std::string dos_directory;
    std::string directory;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t started_ns = 0;
    bool fine_times = false;
    std::vector<dos::FindData> found;  // moved here from the search when it ends
    std::vector<std::string> host_names;
    std::vector<std::optional<std::string_view>> kept;  // [i]: of the i-th found
    std::size_t taken = 0;                              // how many it has found
    // Its search's own, as the search had them.
    std::string pattern;
    std::uint8_t attribute = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    std::int64_t listed_ns = 0;
    bool keepable = false;
    // The directory its search listed, held from the search's end until a
    // change made here (the search's own until then): the files found are opened from it by the
    // names found. Where the next open is likely to be, and each name's place once an open was not
    // there.
    Descriptor opened{};
    std::size_t next_open = 0;
    std::unordered_map<std::string_view, std::size_t> by_name{};
  };
  // Opens for reading, from the directory its search listed, the file the
  // latest scan found under the DOS path's name, when the path names that
  // directory as the scan's pattern did, whole. -1 otherwise.
  int open_scan_found(std::string_view path);
  // The listing the held catalogue keeps for this search of a directory in
  // the state st shows, or nullptr.
  const KeptListing* kept_listing_for(const Search& search, std::uint8_t attribute) const;
  // What the scan found, to keep beside its files, when the directory at
  // `opened` (st) is as it was when the scan's search listed it and had
  // stood for the settle time before.
  std::optional<KeptListing> listing_to_keep(const struct stat& st) const;
  // Compares the scan's files with the held catalogue; starts its read-ahead
  // when asked to.
  void begin_scan(Search& search, int directory, bool read_ahead);
  const std::vector<dos::FindData>& scan_found() const;
  const std::vector<std::string>& scan_host_names() const;
  // What a read of a handle gives first: the bytes read ahead of its open.
  struct Head {
    std::array<std::uint8_t, kReadAheadBytes> bytes;
    std::size_t size = 0;
    std::size_t at = 0;
    std::size_t left() const { return size - at; }
  };
  // The search find_first would make, into search: kOk, or why there is none.
  dos::Error make_search(std::string_view pattern, std::uint8_t attribute, bool names_only,
                         Search& search);
  enum class Making { truncating, only_new, private_new };
  dos::Result<std::uint16_t> make(std::string_view path, std::uint8_t attribute, Making how);
  // Removes the entry at host (a link itself, not what it names) when it is
  // this user's: 0 when done or when there is none, else a DOS error.
  dos::Error remove_own(const std::filesystem::path& host) const;
  // Whether this process may not write a file of this status; mount_read_only
  // for a file system mounted read-only.
  bool read_only(const struct stat& st, bool mount_read_only) const;
  bool read_only(const std::filesystem::path& host, const struct stat& st) const;
  std::uint8_t attributes_of(std::string_view host_name, const struct stat& st,
                             bool mount_read_only) const;
  std::optional<std::uint16_t> free_handle() const;
  int descriptor(std::uint16_t handle) const;
  int& slot(std::uint16_t handle);
  dos::FindData take(std::uint32_t search);
  // Opens the regular file at the host path in direct_ for reading, from the
  // directory of a search when one holds it; last_at is where its last
  // component begins. -1: not by this path (the walk tells why); -2: not a
  // regular file. A file a search read ahead comes with its first bytes.
  int open_for_reading(std::size_t last_at, Head& head, std::uint32_t& from_ahead);
  // Gives the handle its descriptor and what was read ahead of it.
  void hand_out(std::uint16_t handle, int fd, const Head& head, std::uint32_t from_ahead);
  // The search whose last file the DOS path names as the search showed it.
  Search* search_that_found(std::string_view path);
  // Opens that file from the search's directory: -1 when it cannot.
  int open_last_found(Search& search, Head& head, std::uint32_t& from_ahead);

  DosPaths paths_;
  std::string direct_;  // the host path of an open, kept for its capacity
  // Who this process is, for the permission bits.
  uid_t user_ = 0;
  std::vector<gid_t> groups_;
  // The host descriptor of each handle from kFirstHandle on; -1 when free.
  std::array<int, kMaxHandles> handles_;
  std::array<Head, kMaxHandles> heads_;
  // The search whose read-ahead gave each handle its descriptor (0: none),
  // which closes it when it still runs.
  std::array<std::uint32_t, kMaxHandles> read_ahead_of_{};
  std::map<std::uint32_t, Search> searches_;
  std::uint32_t last_search_ = 0;
  unsigned read_ahead_threads_;
  std::chrono::nanoseconds settle_;
  std::chrono::nanoseconds fine_settle_;
  // The held catalogue, with its files' states as last looked at; fresh
  // while those looks are for the next scan.
  std::unique_ptr<KeptCheck> held_;
  bool held_fresh_ = false;
  Scan scan_;
};

}  // namespace kumo::platform::posix
