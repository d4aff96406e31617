#pragma once
// The 8.3 rules of DOS names, as pure functions of the names alone: which
// host names have an 8.3 form, the alias of one that has none, and how names
// match search patterns. Every host reads directories its own way and calls
// these.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kumo::platform {

// Shift_JIS byte classes: a lead byte followed by a trail byte is one
// character; a trail byte may look like an ASCII letter or a backslash.
bool is_sjis_lead(std::uint8_t byte);
bool is_sjis_trail(std::uint8_t byte);

// Length of the character at i: 2 for a complete Shift_JIS pair, else 1.
std::size_t sjis_char_length(std::string_view text, std::size_t i);

// ASCII letters in upper case, every byte (for host names).
std::string ascii_upper(std::string_view text);
// ASCII letters in upper case; second bytes of Shift_JIS pairs stay as they are.
std::string dos_upper(std::string_view sjis);

// The 8.3 form of a Shift_JIS name, upper-cased, when it has one: a base of
// 1 to 8 bytes, optionally a dot and an extension of 1 to 3 bytes, made of
// characters DOS allows in names. "." and ".." have none.
std::optional<std::string> short_form(std::string_view sjis);

// Whether DOS takes a Shift_JIS name as the name of one file: the characters
// of an 8.3 form (no blank, no path separator, none of the bytes DOS
// refuses, at most one dot, between a base and an extension), though base
// and extension may be longer, as host names are.
bool is_dos_file_name(std::string_view sjis);

// Whether DOS takes a Shift_JIS name for a new file: no wildcard, control
// character or character reserved by DOS (the second byte of a pair may be
// any), and neither "." nor "..".
bool is_new_file_name(std::string_view sjis);

// How many attempts at an alias a look-up tries when a name no longer holds
// the one it was given (see alias_name).
inline constexpr unsigned kAliasAttemptsMatched = 4;

// An alias of a host name without an 8.3 form: up to three bytes of its base
// (from its Shift_JIS form when it has one, else its ASCII characters, other
// characters as '_'), '~', four characters of a hash of the host name and
// the attempt, and up to three bytes of its extension: "LON~4K2Q.BAT".
// Attempt 0 is the name's own; a later attempt is taken only when an earlier
// one is held by another name of the directory. Made from the name alone, an
// alias is the same in every process whatever else the directory holds.
std::string alias_name(std::string_view host_name, const std::optional<std::string>& sjis,
                       unsigned attempt = 0);

// The extension the DOS name of a host name has, whether its 8.3 form or an
// alias: "BAT" for "a.bat" and for "long name.bat", "" for "README".
std::string dos_extension(std::string_view host_name, const std::optional<std::string>& sjis);
// Whether a host name of ASCII alone (its own Shift_JIS form) has that DOS
// extension, told without a copy, since a search for one extension asks it
// of every name of a directory; nullopt for any other name.
std::optional<bool> ascii_name_has_extension(std::string_view host_name,
                                             std::string_view extension);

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
  // The extension every name it matches has ("BAT" for "*.BAT"), or nullopt
  // when its extension field holds a wildcard.
  std::optional<std::string> fixed_extension() const;

 private:
  std::array<char, 11> fields_;
};

}  // namespace kumo::platform
