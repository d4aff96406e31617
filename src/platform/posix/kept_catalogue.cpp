/*
 * Turns a catalogue of files, and optionally one directory listing, into a flat run of bytes and
 * back. encode_kept writes a header, the file records, a one-byte flag and, when that flag is 1,
 * the listing; decode_kept takes the same fields in the same order through one Reader. A change to
 * the order or width of a field must therefore be made on both sides, together with kVersion. The
 * decoded names and comments are views into the bytes the catalogue itself holds. Lookup is a
 * binary search, which rests on the name order that decoding checks.
 */
#include "platform/posix/kept_catalogue.h"

#include <algorithm>
#include <cstring>

namespace kumo::platform::posix {

namespace {

// The form's name and version: a selector of another version reads another
// catalogue as none.
constexpr std::string_view kMagic = "KUMOKEPT";
constexpr std::uint32_t kVersion = 2;
// Magic, version, file count, directory device and inode: 32 bytes, so the first file record
// starts at offset 32.
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 8 + 8;
// Five identity numbers, a two-byte name length and a one-byte comment length: 43 bytes stand
// before a file's name.
constexpr std::size_t kFixedFileBytes = 8 * 5 + 2 + 1;
constexpr std::size_t kMostCommentBytes = 255;
constexpr std::size_t kFixedListingBytes = 1 + 8 + 8 + 1 + 1 + 4;
constexpr std::size_t kFixedFoundBytes = 2 + 1 + 1;

// The seconds are widened before the multiplication, so a narrower time_t cannot overflow in it. 2
// s and 5 ns give 2'000'000'005.
std::int64_t nanoseconds_of(const timespec& at) {
  return static_cast<std::int64_t>(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
}

void put_bytes(std::vector<std::uint8_t>& out, const void* bytes, std::size_t size) {
  // An empty view may have a null data pointer, which memcpy must not be given even for a size of
  // zero.
  if (size == 0) return;
  const std::size_t at = out.size();
  out.resize(at + size);
  std::memcpy(out.data() + at, bytes, size);
}

// Writes the value as it lies in memory, in the machine's own byte order. The argument's type
// decides how many bytes go out, hence the exact-width casts at the calls.
template <class T>
void put(std::vector<std::uint8_t>& out, T value) {
  put_bytes(out, &value, sizeof value);
}

// Reads fixed-size values and byte runs off the front, never past the end.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  template <class T>
  bool take(T& value) {
    // at_ never passes the size, so this subtraction cannot wrap, whereas at_ plus a large length
    // could.
    if (bytes_.size() - at_ < sizeof value) return false;
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return true;
  }
  // Copies nothing: the text points into the bytes being read and is valid only as long as they
  // are.
  bool take(std::size_t n, std::string_view& text) {
    if (bytes_.size() - at_ < n) return false;
    text = {reinterpret_cast<const char*>(bytes_.data() + at_), n};
    at_ += n;
    return true;
  }
  bool at_end() const { return at_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// One entry of the directory: a kept name never leads out of it.
bool entry_name(std::string_view name) {
  // The length of 2 is given because a plain literal would end at its NUL, and the search would
  // then look for the slash alone.
  return name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Fills a local listing and moves it into the catalogue only once it is whole, so a refusal leaves
// kept.listing unset.
bool take_listing(Reader& in, KeptCatalogue& kept) {
  KeptListing listing;
  std::uint8_t pattern_bytes = 0;
  std::uint32_t count = 0;
  if (!in.take(listing.directory_modified_ns) || !in.take(listing.directory_changed_ns) ||
      !in.take(listing.attribute) || !in.take(pattern_bytes) || pattern_bytes == 0 ||
      !in.take(pattern_bytes, listing.pattern) || !in.take(count) || count > kMostKeptFiles) {
    return false;
  }
  // The count was held to kMostKeptFiles above, so a spoilt one cannot ask for a huge allocation
  // here.
  listing.found.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    KeptFound found;
    std::uint16_t name_bytes = 0;
    std::uint8_t dos_bytes = 0;
    if (!in.take(name_bytes) || !in.take(dos_bytes) || !in.take(found.attribute) ||
        name_bytes == 0 || name_bytes > kMostKeptNameBytes || dos_bytes == 0 ||
        dos_bytes > kMostKeptDosNameBytes || !in.take(name_bytes, found.host_name) ||
        !in.take(dos_bytes, found.dos_name) || !entry_name(found.host_name)) {
      return false;
    }
    // The search's order, each once.
    if (!listing.found.empty() && !(listing.found.back().host_name < found.host_name)) {
      return false;
    }
    listing.found.push_back(found);
  }
  kept.listing = std::move(listing);
  return true;
}

}  // namespace

FileIdentity identity_of(const struct stat& st) {
  return {.device = static_cast<std::uint64_t>(st.st_dev),
          .inode = static_cast<std::uint64_t>(st.st_ino),
          .size = static_cast<std::int64_t>(st.st_size),
          .modified_ns = nanoseconds_of(st.st_mtim),
          .changed_ns = nanoseconds_of(st.st_ctim)};
}

// Needs files sorted by host name. With a.bat and c.bat kept, b.bat gives 1 and d.bat gives 2, the
// size, so the result must be checked before it is used as an index.
std::size_t KeptCatalogue::first_not_before(std::string_view host_name) const {
  return static_cast<std::size_t>(std::lower_bound(files.begin(), files.end(), host_name,
                                                   [](const KeptFile& file, std::string_view name) {
                                                     return file.host_name < name;
                                                   }) -
                                  files.begin());
}

// The pointer is into files and lasts only until that vector changes.
const KeptFile* KeptCatalogue::find(std::string_view host_name) const {
  const std::size_t at = first_not_before(host_name);
  return at < files.size() && files[at].host_name == host_name ? &files[at] : nullptr;
}

std::vector<std::uint8_t> encode_kept(std::uint64_t directory_device, std::uint64_t directory_inode,
                                      std::span<const KeptFile> files, const KeptListing* listing) {
  std::vector<std::uint8_t> out;
  // Only a reservation, with the listing's fixed part always counted. Two files with 5-byte names
  // and one 6-byte comment reserve 32 + 23 + 2 * 43 + 16 = 157 bytes; without a listing 135 are
  // written, as just the flag is used of those 23.
  std::size_t size = kHeaderBytes + kFixedListingBytes;
  for (const auto& file : files)
    size += kFixedFileBytes + file.host_name.size() + file.comment.size();
  if (listing != nullptr) {
    size += listing->pattern.size();
    for (const auto& found : listing->found)
      size += kFixedFoundBytes + found.host_name.size() + found.dos_name.size();
  }
  out.reserve(size);
  put_bytes(out, kMagic.data(), kMagic.size());
  put(out, kVersion);
  put(out, static_cast<std::uint32_t>(files.size()));
  put(out, directory_device);
  put(out, directory_inode);
  for (const auto& file : files) {
    put(out, file.identity.device);
    put(out, file.identity.inode);
    put(out, file.identity.size);
    put(out, file.identity.modified_ns);
    put(out, file.identity.changed_ns);
    put(out, static_cast<std::uint16_t>(file.host_name.size()));
    // The length has one byte, so a comment must not exceed 255 bytes for the record to read back.
    put(out, static_cast<std::uint8_t>(file.comment.size()));
    put_bytes(out, file.host_name.data(), file.host_name.size());
    put_bytes(out, file.comment.data(), file.comment.size());
  }
  put(out, static_cast<std::uint8_t>(listing != nullptr));
  if (listing == nullptr) return out;
  put(out, listing->directory_modified_ns);
  put(out, listing->directory_changed_ns);
  put(out, listing->attribute);
  put(out, static_cast<std::uint8_t>(listing->pattern.size()));
  put_bytes(out, listing->pattern.data(), listing->pattern.size());
  put(out, static_cast<std::uint32_t>(listing->found.size()));
  for (const auto& found : listing->found) {
    put(out, static_cast<std::uint16_t>(found.host_name.size()));
    put(out, static_cast<std::uint8_t>(found.dos_name.size()));
    put(out, found.attribute);
    put_bytes(out, found.host_name.data(), found.host_name.size());
    put_bytes(out, found.dos_name.data(), found.dos_name.size());
  }
  return out;
}

std::optional<KeptCatalogue> decode_kept(std::vector<std::uint8_t> bytes) {
  if (bytes.size() > kMostKeptBytes) return std::nullopt;
  KeptCatalogue kept;
  // Moved in before any view is taken, so the views point into the buffer the catalogue owns.
  // Moving the catalogue hands that buffer on without relocating it, which keeps them valid for
  // the caller.
  kept.bytes = std::move(bytes);
  Reader in(kept.bytes);
  std::string_view magic;
  std::uint32_t version = 0;
  std::uint32_t count = 0;
  if (!in.take(kMagic.size(), magic) || magic != kMagic || !in.take(version) ||
      version != kVersion || !in.take(count) || count > kMostKeptFiles ||
      !in.take(kept.directory_device) || !in.take(kept.directory_inode)) {
    return std::nullopt;
  }
  kept.files.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    KeptFile file;
    std::uint16_t name_bytes = 0;
    std::uint8_t comment_bytes = 0;
    // Both lengths are read and checked before the texts they measure; the || chain stops at the
    // first failure, so no later field is read from a wrong place.
    if (!in.take(file.identity.device) || !in.take(file.identity.inode) ||
        !in.take(file.identity.size) || !in.take(file.identity.modified_ns) ||
        !in.take(file.identity.changed_ns) || !in.take(name_bytes) || !in.take(comment_bytes) ||
        name_bytes == 0 || name_bytes > kMostKeptNameBytes || comment_bytes > kMostCommentBytes ||
        !in.take(name_bytes, file.host_name) || !in.take(comment_bytes, file.comment) ||
        !entry_name(file.host_name)) {
      return std::nullopt;
    }
    // In order and each once, or find() could miss a file.
    if (!kept.files.empty() && !(kept.files.back().host_name < file.host_name)) return std::nullopt;
    kept.files.push_back(file);
  }
  std::uint8_t has_listing = 0;
  if (!in.take(has_listing) || has_listing > 1) return std::nullopt;
  if (has_listing == 1 && !take_listing(in, kept)) return std::nullopt;
  // Catches a flag of 0 with a listing still behind it, as well as stray bytes after the last
  // record.
  if (!in.at_end()) return std::nullopt;
  return kept;
}

}  // namespace kumo::platform::posix
