#pragma once
// How host file names look to DOS: the upper-case 8.3 name in Shift_JIS when
// a name has one, else a generated ~N alias, and how DOS names and search
// patterns match.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace kumo::platform::posix {

// Code page 932 conversions (through iconv); nullopt when some byte or
// character has no form on the other side.
std::optional<std::string> utf8_to_cp932(std::string_view utf8);
std::optional<std::string> cp932_to_utf8(std::string_view sjis);

// Shift_JIS byte classes: a lead byte followed by a trail byte is one
// character; a trail byte may look like an ASCII letter or a backslash.
bool is_sjis_lead(std::uint8_t byte);
bool is_sjis_trail(std::uint8_t byte);

// ASCII letters in upper case; second bytes of Shift_JIS pairs stay as they are.
std::string dos_upper(std::string_view sjis);

// The 8.3 form of a Shift_JIS name, upper-cased, when it has one: a base of
// 1 to 8 bytes, optionally a dot and an extension of 1 to 3 bytes, made of
// characters DOS allows in names. "." and ".." have none.
std::optional<std::string> short_form(std::string_view sjis);

// The n-th alias (n >= 1) of a host name, "LONGNA~1.BAT", built from the
// name's Shift_JIS form when it has one, else from its ASCII characters
// (other characters become '_').
std::string alias_name(std::string_view host_name, const std::optional<std::string>& sjis,
                       unsigned n);

bool has_wildcards(std::string_view pattern);

// Whether an 8.3 name matches a DOS pattern as DOS compares them: both are
// spread over the 8 + 3 fields of a directory entry, '*' fills the rest of
// its field with '?', and '?' stands for any byte or for the padding. So
// "*.BAT" matches every name with the extension BAT, "*.*" every name, and
// "*" only names without an extension. Letters compare without case.
bool matches_pattern(std::string_view pattern, std::string_view dos_name);

// A pattern spread over the fields once, for matching many names.
class DosPattern {
 public:
  explicit DosPattern(std::string_view pattern);
  bool matches(std::string_view dos_name) const;

 private:
  std::array<char, 11> fields_;
};

// One entry of a host directory seen from DOS.
struct DosEntry {
  std::string host_name{};            // the host's bytes (UTF-8, normally)
  std::string dos_name{};             // 8.3, Shift_JIS, upper case
  std::optional<std::string> sjis{};  // the host name in code page 932, when it converts
  bool directory = false;
};

// The DOS names of host directories. A name, once given to a host entry,
// stays with it for the life of this object, also when other entries come
// and go; a new entry takes its own 8.3 form when that is free, else the
// alias with the lowest free number.
//
// Listings are kept for look-ups, so that naming the files of a directory one
// after another reads it once, not once per file. A kept listing serves only
// while the directory is the same inode with the same modification and change
// times, and only when it had stood unchanged for `settle` before it was read:
// a change within the same tick of the file system's clock (or its coarser
// granularity) could otherwise leave both times as they were.
class DosNames {
 public:
  // Longer than the coarsest file times a host keeps (2 s on FAT).
  static constexpr std::chrono::nanoseconds kSettle = std::chrono::seconds(3);

  explicit DosNames(std::chrono::nanoseconds settle = kSettle) : settle_(settle) {}

  // The entries of a host directory (without "." and ".."), sorted by host
  // name bytes, with their DOS names, read afresh; nullopt when it cannot be
  // read.
  std::optional<std::vector<DosEntry>> list(const std::filesystem::path& directory);

  // The same entries, read afresh when fresh is set (a search's snapshot) or
  // no kept listing still serves; nullptr when the directory cannot be read.
  // Valid until the next call on this object.
  const std::vector<DosEntry>* entries(const std::filesystem::path& directory, bool fresh = false);

  // Drops the kept listing of a directory this process has changed: its
  // times may not show a change made within the same tick.
  void forget(const std::filesystem::path& directory);

  // How many times a directory was read from the host.
  std::size_t directory_reads() const { return directory_reads_; }

  // The entry that a DOS path component names, or nullptr. In this order:
  // the host name byte for byte, the DOS name, the Shift_JIS form of the host
  // name, the host name; all but the first without regard to ASCII case.
  static const DosEntry* match(const std::vector<DosEntry>& entries, std::string_view component);

 private:
  struct Known {
    std::string dos_name;
    std::optional<std::string> sjis;
  };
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
  };
  void assign(const std::string& directory, std::vector<DosEntry>& sorted);
  static bool same_names(const std::vector<DosEntry>& read, const Listing& before);

  std::chrono::nanoseconds settle_;
  // Host directory -> host name -> what it was given.
  std::map<std::string, std::map<std::string, Known>> known_;
  // Host directory -> its last listing.
  std::map<std::string, Listing> listings_;
  std::size_t directory_reads_ = 0;
};

}  // namespace kumo::platform::posix
