#pragma once
// The stored form of a kept catalogue: which directory it lists, and for
// each file its host name, what identifies the state its comment was read
// in, and the comment. The next selector takes a file's comment from it only
// while the file shows that same state; anything it cannot read whole and
// consistent is no catalogue at all.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kumo::platform::posix {

// What tells one state of a file from another: a change of its bytes, its
// times or its place changes one of these (the change time even when the
// modification time is set back).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity identity_of(const struct stat& st);

struct KeptFile {
  std::string_view host_name;
  FileIdentity identity;
  std::string_view comment;
};

// One file a scan's search found, as it showed it.
struct KeptFound {
  std::string_view host_name;
  std::string_view dos_name;
  std::uint8_t attribute = 0;
};

// What a scan's search found in the directory, with the state the directory
// was in: while it shows that very state, the same search finds the same.
struct KeptListing {
  std::int64_t directory_modified_ns = 0;
  std::int64_t directory_changed_ns = 0;
  std::string_view pattern;  // the search's last component, upper case
  std::uint8_t attribute = 0;
  // In the search's order (that of the host names), each name once.
  std::vector<KeptFound> found;
};

struct KeptCatalogue {
  KeptCatalogue() = default;
  // Moved only: the views point into its own bytes.
  KeptCatalogue(KeptCatalogue&&) = default;
  KeptCatalogue& operator=(KeptCatalogue&&) = default;
  KeptCatalogue(const KeptCatalogue&) = delete;
  KeptCatalogue& operator=(const KeptCatalogue&) = delete;

  std::uint64_t directory_device = 0;
  std::uint64_t directory_inode = 0;
  // In the byte order of their host names, each name once.
  std::vector<KeptFile> files;
  std::optional<KeptListing> listing;
  // What the names and comments point into, when decoded.
  std::vector<std::uint8_t> bytes;

  // The file kept under this host name, or nullptr.
  const KeptFile* find(std::string_view host_name) const;
  // Where the first file of a host name not before this one is.
  std::size_t first_not_before(std::string_view host_name) const;
};

// Bounds of what a catalogue may hold, so that a stored one can be trusted
// to fit.
inline constexpr std::size_t kMostKeptFiles = 4096;
inline constexpr std::size_t kMostKeptBytes = 4u << 20;
inline constexpr std::size_t kMostKeptNameBytes = 255;    // a host name, a pattern
inline constexpr std::size_t kMostKeptDosNameBytes = 12;  // 8.3, each byte of it

// files and the listing's found must be in host name order.
std::vector<std::uint8_t> encode_kept(std::uint64_t directory_device, std::uint64_t directory_inode,
                                      std::span<const KeptFile> files,
                                      const KeptListing* listing = nullptr);
// nullopt for anything but a whole catalogue of this form: another form's
// header, a count or a length past the end or past the bounds, bytes left
// over, names empty, too long or out of order, in the files or the listing.
std::optional<KeptCatalogue> decode_kept(std::vector<std::uint8_t> bytes);

}  // namespace kumo::platform::posix
