#pragma once
// How host file names look to DOS: the upper-case 8.3 name in Shift_JIS when
// a name has one, else a generated ~N alias, and how DOS names and search
// patterns match.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
class DosNames {
 public:
  // The entries of a host directory (without "." and ".."), sorted by host
  // name bytes, with their DOS names; nullopt when it cannot be read.
  std::optional<std::vector<DosEntry>> list(const std::filesystem::path& directory);

  // The entry that a DOS path component names, or nullptr. In this order:
  // the host name byte for byte, the DOS name, the Shift_JIS form of the host
  // name, the host name; all but the first without regard to ASCII case.
  static const DosEntry* match(const std::vector<DosEntry>& entries, std::string_view component);

 private:
  struct Known {
    std::string dos_name;
    std::optional<std::string> sjis;
  };
  void assign(const std::string& directory, std::vector<DosEntry>& sorted);

  // Host directory -> host name -> what it was given.
  std::map<std::string, std::map<std::string, Known>> known_;
};

}  // namespace kumo::platform::posix
