#include "platform/posix/dos_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>

#include "platform/code_page.h"
#include "platform/directory_dos_names.h"

namespace kumo::platform::posix {

namespace {

std::int64_t nanoseconds_of(const timespec& at) {
  return static_cast<std::int64_t>(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
}

// What an entry's aliases are made from: its host name's bytes.
std::string_view host_name_of(const DosEntry& entry) {
  return entry.host_name;
}

}  // namespace

// File systems whose times come from the kernel's clock to the nanosecond.
bool fine_file_times(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x01021994:  // tmpfs
    case 0x9123683E:  // btrfs
    case 0x58465342:  // xfs
    case 0x794C7630:  // overlayfs
      return true;
    default:
      return false;
  }
}

// A converter per call, for callers that convert a name now and then; a
// directory's names share one.
std::optional<std::string> utf8_to_cp932(std::string_view utf8) {
  return CodePage932().from_utf8(utf8);
}

std::optional<std::string> cp932_to_utf8(std::string_view sjis) {
  return CodePage932().to_utf8(sjis);
}

DosNames::Version DosNames::version_of(const struct stat& st) {
  return {.device = static_cast<std::uint64_t>(st.st_dev),
          .inode = static_cast<std::uint64_t>(st.st_ino),
          .modified_ns = nanoseconds_of(st.st_mtim),
          .changed_ns = nanoseconds_of(st.st_ctim)};
}

std::optional<std::vector<DosEntry>> DosNames::list(const std::filesystem::path& directory) {
  const std::vector<DosEntry>* found = entries(directory, true);
  if (found == nullptr) return std::nullopt;
  return *found;
}

const std::vector<DosEntry>* DosNames::entries(const std::filesystem::path& directory, bool fresh) {
  return read(directory, fresh, std::nullopt);
}

const std::vector<DosEntry>* DosNames::entries_with_extension(
    const std::filesystem::path& directory, std::string_view extension) {
  return read(directory, false, extension);
}

const std::vector<DosEntry>* DosNames::read(const std::filesystem::path& directory, bool fresh,
                                            std::optional<std::string_view> extension) {
  std::string key = directory.lexically_normal().string();
  // A part of the listing is kept apart from the whole, under its extension.
  if (extension) (key += '\n') += *extension;
  auto kept = listings_.find(key);
  if (!fresh && kept != listings_.end() && serves(directory, kept->second)) {
    return &kept->second.entries;
  }

  // The clock before the directory's times: a change after this reading
  // gets a time at least as late.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  DIR* dir = fd >= 0 && ::fstat(fd, &st) == 0 ? ::fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    if (fd >= 0) ::close(fd);
    if (kept != listings_.end()) listings_.erase(kept);
    return nullptr;
  }
  ++directory_reads_;
  std::vector<DosEntry> read;
  if (kept != listings_.end()) read.reserve(kept->second.entries.size());
  const CodePage932 code_page;
  while (const dirent* found = ::readdir(dir)) {
    const std::string_view name(found->d_name);
    if (name == "." || name == "..") continue;
    if (extension) {
      const auto ascii = ascii_name_has_extension(name, *extension);
      if (ascii ? !*ascii : dos_extension(name, code_page.from_utf8(name)) != *extension) continue;
    }
    DosEntry entry{.host_name = std::string(name)};
    if (found->d_type == DT_DIR) {
      entry.directory = true;
    } else if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) {
      entry.looked_through = true;
      struct stat target {};
      const bool seen = ::fstatat(fd, found->d_name, &target, 0) == 0;
      entry.directory = seen && S_ISDIR(target.st_mode);
      entry.other = !seen || (!entry.directory && !S_ISREG(target.st_mode));
    } else if (found->d_type != DT_REG) {
      entry.other = true;
    }
    read.push_back(std::move(entry));
  }
  const bool fine = fine_file_times(dirfd(dir));
  ::closedir(dir);

  const std::int64_t settle = fine ? fine_settle_.count() : settle_.count();
  Listing listing{.entries = {},
                  .read_order = {},
                  .version = version_of(st),
                  .settled = nanoseconds_of(st.st_ctim) + settle < nanoseconds_of(now),
                  .reads = kept != listings_.end() ? kept->second.reads + 1 : 1};
  // The same names in the same order as last time: the same DOS names, which
  // depend on the names alone.
  if (kept != listings_.end() && same_names(read, kept->second)) {
    listing.entries = std::move(kept->second.entries);
    listing.read_order = std::move(kept->second.read_order);
    listing.by_dos_name = std::move(kept->second.by_dos_name);
    for (std::size_t i = 0; i < read.size(); ++i) {
      DosEntry& entry = listing.entries[listing.read_order[i]];
      entry.directory = read[i].directory;
      entry.other = read[i].other;
      entry.looked_through = read[i].looked_through;
    }
    kept->second = std::move(listing);
    return &kept->second.entries;
  }
  std::vector<std::size_t> sorted(read.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
  std::sort(sorted.begin(), sorted.end(),
            [&](std::size_t a, std::size_t b) { return read[a].host_name < read[b].host_name; });
  listing.entries.reserve(read.size());
  listing.read_order.resize(read.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    listing.read_order[sorted[i]] = i;
    listing.entries.push_back(std::move(read[sorted[i]]));
  }
  assign(listing.entries);
  index(listing);
  return &listings_.insert_or_assign(std::move(key), std::move(listing)).first->second.entries;
}

bool DosNames::serves(const std::filesystem::path& directory, const Listing& listing) {
  if (!listing.settled) return false;
  struct stat st {};
  return ::stat(directory.c_str(), &st) == 0 && version_of(st) == listing.version;
}

bool DosNames::same_names(const std::vector<DosEntry>& read, const Listing& before) {
  if (read.size() != before.entries.size()) return false;
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i].host_name != before.entries[before.read_order[i]].host_name) return false;
  }
  return true;
}

std::size_t DosNames::reads_of(const std::filesystem::path& directory) const {
  const std::string key = directory.lexically_normal().string();
  std::size_t reads = 0;
  for (auto it = listings_.lower_bound(key); it != listings_.end() && it->first.starts_with(key);
       ++it) {
    if (it->first.size() == key.size() || it->first[key.size()] == '\n') reads += it->second.reads;
  }
  return reads;
}

void DosNames::forget(const std::filesystem::path& directory) {
  // The whole listing and every part kept under an extension.
  const std::string key = directory.lexically_normal().string();
  auto it = listings_.lower_bound(key);
  while (it != listings_.end() && it->first.starts_with(key) &&
         (it->first.size() == key.size() || it->first[key.size()] == '\n')) {
    it = listings_.erase(it);
  }
}

void DosNames::assign(std::vector<DosEntry>& sorted) {
  const CodePage932 code_page;
  for (auto& entry : sorted) entry.sjis = code_page.from_utf8(entry.host_name);
  alias_attempts_ += assign_dos_names(sorted, host_name_of);
}

void DosNames::index(Listing& listing) {
  listing.by_dos_name.clear();
  listing.by_dos_name.reserve(listing.entries.size());
  for (std::size_t i = 0; i < listing.entries.size(); ++i) {
    listing.by_dos_name.emplace(listing.entries[i].dos_name, i);
  }
}

const DosEntry* DosNames::indexed(const Listing& listing, std::string_view component) {
  // Sorted by host name bytes: the host's own name is a binary search away.
  const auto& entries = listing.entries;
  const auto host =
      std::lower_bound(entries.begin(), entries.end(), component,
                       [](const DosEntry& e, std::string_view name) { return e.host_name < name; });
  if (host != entries.end() && host->host_name == component) return &*host;
  const auto at = listing.by_dos_name.find(dos_upper(component));
  return at != listing.by_dos_name.end() ? &entries[at->second] : nullptr;
}

const DosEntry* DosNames::find(const std::filesystem::path& directory, std::string_view component) {
  std::string key = directory.lexically_normal().string();
  // A file a search for its extension listed (the scan's batch files): the
  // entry with its host name or its DOS name has that extension, so the part
  // kept for the search knows it as the whole listing would.
  const auto part = listings_.find(key + '\n' + dos_extension(component, std::string(component)));
  if (part != listings_.end() && serves(directory, part->second)) {
    if (const DosEntry* e = indexed(part->second, component)) return e;
  }
  const std::vector<DosEntry>* entries = this->entries(directory);
  if (entries == nullptr) return nullptr;
  if (const DosEntry* e = indexed(listings_.at(key), component)) return e;
  return match(*entries, component);
}

const DosEntry* DosNames::match(const std::vector<DosEntry>& entries, std::string_view component) {
  return match_component(entries, component, HostNameMatch::matched, host_name_of);
}

}  // namespace kumo::platform::posix
