#pragma once
// DOS paths over host directories: drive letters name host directories, a
// path component names a host entry by its own name or by its DOS name, and
// the current directory is kept in DOS terms.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_types.h"
#include "platform/posix/dos_name.h"

namespace kumo::platform::posix {

struct DriveMap {
  // The host directory of each drive, A: first. C: is the host's root unless
  // set otherwise; a drive without a directory is not mapped.
  std::array<std::optional<std::filesystem::path>, 26> roots = {std::nullopt, std::nullopt,
                                                                std::filesystem::path("/")};
  // The current DOS directory, "C:\\HOME\\ME"; empty: the host's working
  // directory, on the drive whose directory holds it most closely.
  std::string current;
};

// Where a DOS path leads: the host directory that holds its last component,
// that component as given and the host entry it names, when there is one.
struct Location {
  dos::Error error = dos::kOk;  // 3: a directory on the way is missing; 15: drive not mapped
  std::uint8_t drive = 0;       // 0 for A:
  std::filesystem::path directory{};
  std::string last{};                      // empty when the path names a directory ("A:\\")
  std::optional<std::string> host_name{};  // the existing entry named by last
  bool is_directory = false;               // of that entry, or true when last is empty

  bool exists() const { return error == dos::kOk && (last.empty() || host_name); }
  std::filesystem::path host_path() const { return host_name ? directory / *host_name : directory; }
};

// Resolves DOS paths (Shift_JIS bytes; '\\' and '/' separate, but a '\\'
// that ends a Shift_JIS pair belongs to it unless only the split reading
// names existing directories, as host paths in UTF-8 need).
class DosPaths {
 public:
  explicit DosPaths(const DriveMap& drives, std::chrono::nanoseconds settle = DosNames::kSettle,
                    std::chrono::nanoseconds fine_settle = DosNames::kFineSettle);

  Location locate(std::string_view dos_path);
  // Where a DOS path leads if each of its components is the host's own name
  // of an entry, unchecked: one system call on its host path then stands for
  // the walk that checks each component. nullopt for a path that only a walk
  // can follow (no last component, a wildcard or control character, an
  // unmapped drive).
  std::optional<Location> direct(std::string_view dos_path) const;
  // The same as a host path alone, built without a Location; false for a
  // path that only a walk can follow. last_at, when given, receives where
  // its last component begins.
  bool direct_path(std::string_view dos_path, std::string& host,
                   std::size_t* last_at = nullptr) const;
  // The host path of an existing entry.
  std::optional<std::filesystem::path> resolve(std::string_view dos_path);
  // A command word in host form: a word that is a DOS path naming an
  // existing entry becomes its host path; a DOS path (a drive or a '\\' in
  // it) whose last component is missing from an existing directory becomes
  // that directory's host path and the name in UTF-8. A word that begins
  // with '/' (a switch such as /c, or already a host path) and any other word
  // that names nothing stay as they are.
  std::string host_word(std::string_view word);

  // "C:\\HOME\\ME": each component as find shows it.
  dos::Result<std::string> current_directory();
  // A host path in the same form, on the drive whose directory holds it most
  // closely: no blank and no long name in it. nullopt outside every drive or
  // where a component does not exist.
  std::optional<std::string> dos_path_of(const std::filesystem::path& host);
  std::uint8_t current_drive() const { return current_drive_; }
  const std::optional<std::filesystem::path>& root(std::uint8_t drive) const {
    return roots_[drive];
  }

  DosNames& names() { return names_; }

 private:
  struct Found {
    std::string host_name;
    bool directory = false;
  };
  std::optional<Found> lookup(const std::filesystem::path& directory, std::string_view component);
  Location walk(std::uint8_t drive, std::vector<std::string> below_root, std::string_view rest);
  // The host names a path starts from on drive, rest being the path after
  // its drive letter.
  std::vector<std::string> start_of(std::uint8_t drive, std::string_view rest) const;
  std::filesystem::path join(std::uint8_t drive, const std::vector<std::string>& below_root) const;
  // The DOS names of host names below a drive's root, joined after "X:\\".
  std::optional<std::string> spelled(std::uint8_t drive,
                                     const std::vector<std::string>& below_root);

  std::array<std::optional<std::filesystem::path>, 26> roots_;
  std::array<std::string, 26> root_texts_;  // each root without its trailing separator
  std::uint8_t current_drive_ = 2;
  std::vector<std::string> current_;  // host names below the current drive's root
  DosNames names_;
};

// The host path of an existing entry named by a DOS path, for callers that
// hold no DosPaths (a fresh one gives the names).
std::optional<std::filesystem::path> resolve_dos_path(std::string_view dos_path,
                                                      const DriveMap& drives);

}  // namespace kumo::platform::posix
