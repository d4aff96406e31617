#pragma once
// How the names of host directories look to DOS: the upper-case 8.3 name in
// Shift_JIS when a name has one, else its alias (platform/short_names.h).

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/short_names.h"

struct stat;

namespace kumo::platform::posix {

// Code page 932 conversions (platform/code_page.h); nullopt when some byte
// or character has no form on the other side.
std::optional<std::string> utf8_to_cp932(std::string_view utf8);
std::optional<std::string> cp932_to_utf8(std::string_view sjis);

// Whether the file system of the open descriptor fd is one known to keep
// file times to the nanosecond from the kernel's clock.
bool fine_file_times(int fd);

// One entry of a host directory seen from DOS.
struct DosEntry {
  std::string host_name{};            // the host's bytes (UTF-8, normally)
  std::string dos_name{};             // 8.3, Shift_JIS, upper case
  std::optional<std::string> sjis{};  // the host name in code page 932, when it converts
  bool directory = false;
  bool other = false;    // neither a directory nor a regular file (a FIFO, a socket, a device)
  bool aliased = false;  // dos_name is an alias, not the name's own 8.3 form
  // Its kind came from what it names (a link), which can change while the
  // directory does not.
  bool looked_through = false;
};

// The DOS names of host directories. An entry takes its own 8.3 form when it
// has one and no entry before it in host name order has the same form, else
// its alias: the first attempt that no other entry holds, entries taken in
// host name order.
// So a name depends on the directory only where two names meet, and every
// process gives the same names to the same directory.
//
// Listings are kept for look-ups, so that naming the files of a directory one
// after another reads it once, not once per file. A kept listing serves only
// while the directory is the same inode with the same modification and change
// times, and only when it had stood unchanged for `settle` before it was read:
// a change within the same tick of the file system's clock (or its coarser
// granularity) could otherwise leave both times as they were. File systems
// known to keep times to the nanosecond from the kernel's clock need only
// `fine_settle`, longer than that clock's tick.
class DosNames {
 public:
  // Longer than the coarsest file times a host keeps (2 s on FAT).
  static constexpr std::chrono::nanoseconds kSettle = std::chrono::seconds(3);
  // Longer than the kernel's coarse clock tick (at most 10 ms).
  static constexpr std::chrono::nanoseconds kFineSettle = std::chrono::milliseconds(25);

  explicit DosNames(std::chrono::nanoseconds settle = kSettle,
                    std::chrono::nanoseconds fine_settle = kFineSettle)
      : settle_(settle), fine_settle_(std::min(settle, fine_settle)) {}

  // The entries of a host directory (without "." and ".."), sorted by host
  // name bytes, with their DOS names, read afresh; nullopt when it cannot be
  // read.
  std::optional<std::vector<DosEntry>> list(const std::filesystem::path& directory);

  // The same entries, read afresh when fresh is set (a search's snapshot) or
  // no kept listing still serves; nullptr when the directory cannot be read.
  // Valid until the next call on this object.
  const std::vector<DosEntry>* entries(const std::filesystem::path& directory, bool fresh = false);
  // Only the entries whose DOS names have this extension (a search for
  // "*.BAT"): they get the same DOS names as in the whole listing, since two
  // names can only meet within one extension, and the rest of a large
  // directory costs neither names nor memory. Kept and served like the whole.
  const std::vector<DosEntry>* entries_with_extension(const std::filesystem::path& directory,
                                                      std::string_view extension);

  // Drops the kept listing of a directory this process has changed: its
  // times may not show a change made within the same tick.
  void forget(const std::filesystem::path& directory);

  // How many times a directory was read from the host, and how many aliases
  // were tried on its names.
  std::size_t directory_reads() const { return directory_reads_; }
  std::size_t alias_attempts() const { return alias_attempts_; }
  // How many times this directory (whole or in part) was read from the host
  // since its listings were last forgotten.
  std::size_t reads_of(const std::filesystem::path& directory) const;

  // The entry that a DOS path component names, or nullptr. In this order:
  // the host name byte for byte, the DOS name, the Shift_JIS form of the host
  // name, the host name, and last an alias the entry would have had beside
  // names since gone (an earlier process's name for it); all but the first
  // without regard to ASCII case.
  static const DosEntry* match(const std::vector<DosEntry>& entries, std::string_view component);
  // The same for the entries of a host directory, through the kept
  // listing's index: a look-up costs no walk over the directory unless the
  // component is neither a host name nor a DOS name there. nullptr as well
  // when the directory cannot be read.
  const DosEntry* find(const std::filesystem::path& directory, std::string_view component);

 private:
  // What identifies one state of a directory.
  struct Version {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    bool operator==(const Version&) const = default;
  };
  static Version version_of(const struct stat& st);
  struct Listing {
    std::vector<DosEntry> entries;
    std::vector<std::size_t> read_order;  // [i]: where in entries the host's i-th name is
    Version version;
    bool settled = false;  // may serve later look-ups
    std::unordered_map<std::string, std::size_t> by_dos_name{};
    std::size_t reads = 0;  // of the directory, under this listing's key
  };
  static void index(Listing& listing);
  // The entry a listing holds under the component as a host name or as a
  // DOS name, or nullptr.
  static const DosEntry* indexed(const Listing& listing, std::string_view component);
  // Whether a kept listing is still the directory as it is.
  static bool serves(const std::filesystem::path& directory, const Listing& listing);
  void assign(std::vector<DosEntry>& sorted);
  const std::vector<DosEntry>* read(const std::filesystem::path& directory, bool fresh,
                                    std::optional<std::string_view> extension);
  static bool same_names(const std::vector<DosEntry>& read, const Listing& before);

  std::chrono::nanoseconds settle_;
  std::chrono::nanoseconds fine_settle_;
  // Host directory -> its last listing.
  std::map<std::string, Listing> listings_;
  std::size_t directory_reads_ = 0;
  std::size_t alias_attempts_ = 0;
};

}  // namespace kumo::platform::posix
