#include "platform/posix/dos_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <set>

namespace kumo::platform::posix {

namespace {

std::optional<std::string> convert(const char* to, const char* from, std::string_view text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(text);
  std::string out(text.size() * 4 + 4, '\0');
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  const std::size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

std::uint8_t byte_at(std::string_view text, std::size_t i) {
  return static_cast<std::uint8_t>(text[i]);
}

// Length of the character at i: 2 for a complete Shift_JIS pair, else 1.
std::size_t char_length(std::string_view text, std::size_t i) {
  return is_sjis_lead(byte_at(text, i)) && i + 1 < text.size() &&
                 is_sjis_trail(byte_at(text, i + 1))
             ? 2
             : 1;
}

char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

// Single bytes DOS accepts in a name (after upper-casing); half-width
// katakana included.
bool valid_name_byte(std::uint8_t b) {
  if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) return true;
  if (b >= 0xA1 && b <= 0xDF) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(b)) != std::string_view::npos;
}

// The bytes of part as an alias takes them: letters upper-cased, dots and
// blanks dropped, other bytes DOS refuses turned into '_', cut to at most
// limit bytes without splitting a pair.
std::string alias_part(std::string_view part, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < part.size();) {
    const std::size_t len = char_length(part, i);
    if (len == 2) {
      if (out.size() + 2 > limit) break;
      out.append(part.substr(i, 2));
    } else {
      const char c = ascii_upper(part[i]);
      if (c != '.' && c != ' ') {
        if (out.size() + 1 > limit) break;
        out += valid_name_byte(static_cast<std::uint8_t>(c)) ? c : '_';
      }
    }
    i += len;
  }
  return out;
}

// A host name that has no Shift_JIS form, reduced to ASCII: each character
// outside ASCII (a UTF-8 sequence, or a stray byte) becomes one '_'.
std::string ascii_form(std::string_view host_name) {
  std::string out;
  for (std::size_t i = 0; i < host_name.size(); ++i) {
    const std::uint8_t b = byte_at(host_name, i);
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else if ((b & 0xC0) != 0x80) {
      out += '_';
    }
  }
  return out;
}

// The 11 bytes of a name or pattern as a directory entry holds them, letters
// in upper case: base padded to 8, extension to 3. '*' fills the rest of its
// field with '?'.
std::array<char, 11> fields(std::string_view text) {
  std::array<char, 11> out;
  out.fill(' ');
  std::size_t i = 0;
  auto fill = [&](std::size_t begin, std::size_t end) {
    std::size_t pos = begin;
    while (i < text.size() && text[i] != '.') {
      const std::size_t len = char_length(text, i);
      if (len == 1 && text[i] == '*') {
        while (pos < end) out[pos++] = '?';
      } else if (pos + len <= end) {
        if (len == 1) {
          out[pos++] = ascii_upper(text[i]);
        } else {
          out[pos++] = text[i];
          out[pos++] = text[i + 1];
        }
      } else {
        pos = end;  // a name longer than its field: DOS ignores the rest
      }
      i += len;
    }
  };
  fill(0, 8);
  if (i < text.size() && text[i] == '.') {
    ++i;
    fill(8, 11);
  }
  return out;
}

std::int64_t nanoseconds_of(const timespec& at) {
  return static_cast<std::int64_t>(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
}

}  // namespace

namespace {

// ASCII reads the same in both, apart from the bytes code page 932 gives
// other meanings (5Ch and 7Eh stay themselves there too); most names are
// ASCII, and opening a converter for each would dominate a directory read.
bool plain_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::optional<std::string> utf8_to_cp932(std::string_view utf8) {
  if (plain_ascii(utf8)) return std::string(utf8);
  return convert("CP932", "UTF-8", utf8);
}

std::optional<std::string> cp932_to_utf8(std::string_view sjis) {
  if (plain_ascii(sjis)) return std::string(sjis);
  return convert("UTF-8", "CP932", sjis);
}

bool is_sjis_lead(std::uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool is_sjis_trail(std::uint8_t byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

std::string dos_upper(std::string_view sjis) {
  std::string out(sjis);
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t len = char_length(out, i);
    if (len == 1) out[i] = ascii_upper(out[i]);
    i += len;
  }
  return out;
}

std::optional<std::string> short_form(std::string_view sjis) {
  if (sjis.empty() || sjis == "." || sjis == "..") return std::nullopt;
  std::string name = dos_upper(sjis);
  std::size_t base = 0, ext = 0;
  bool dot = false;
  for (std::size_t i = 0; i < name.size();) {
    const std::uint8_t b = byte_at(name, i);
    std::size_t len = 1;
    if (is_sjis_lead(b)) {
      if (i + 1 >= name.size() || !is_sjis_trail(byte_at(name, i + 1))) return std::nullopt;
      len = 2;
    } else if (b == '.') {
      if (dot || base == 0) return std::nullopt;
      dot = true;
      ++i;
      continue;
    } else if (!valid_name_byte(b)) {
      return std::nullopt;
    }
    (dot ? ext : base) += len;
    if (base > 8 || ext > 3) return std::nullopt;
    i += len;
  }
  if (dot && ext == 0) return std::nullopt;  // "NAME." is not the host's "NAME"
  return name;
}

std::string alias_name(std::string_view host_name, const std::optional<std::string>& sjis,
                       unsigned n) {
  std::string source = sjis ? *sjis : ascii_form(host_name);
  std::string_view rest(source);
  while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  const std::size_t dot = rest.rfind('.');
  std::string base = alias_part(rest.substr(0, dot), 8);
  std::string ext =
      dot == std::string_view::npos ? std::string() : alias_part(rest.substr(dot + 1), 3);
  if (base.empty()) base = "_";
  const std::string suffix = "~" + std::to_string(n);
  std::string cut = alias_part(base, 8 > suffix.size() ? 8 - suffix.size() : 0);
  std::string name = cut + suffix;
  if (!ext.empty()) name += "." + ext;
  return name;
}

bool has_wildcards(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size();) {
    const std::size_t len = char_length(pattern, i);
    if (len == 1 && (pattern[i] == '*' || pattern[i] == '?')) return true;
    i += len;
  }
  return false;
}

bool matches_pattern(std::string_view pattern, std::string_view dos_name) {
  return DosPattern(pattern).matches(dos_name);
}

DosPattern::DosPattern(std::string_view pattern) : fields_(fields(pattern)) {}

bool DosPattern::matches(std::string_view dos_name) const {
  const auto have = fields(dos_name);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i] != '?' && fields_[i] != have[i]) return false;
  }
  return true;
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
  std::string key = directory.lexically_normal().string();
  auto kept = listings_.find(key);
  if (!fresh && kept != listings_.end() && kept->second.settled) {
    struct stat st {};
    if (::stat(directory.c_str(), &st) == 0 && version_of(st) == kept->second.version) {
      return &kept->second.entries;
    }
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
  while (const dirent* found = ::readdir(dir)) {
    const std::string_view name(found->d_name);
    if (name == "." || name == "..") continue;
    DosEntry entry{.host_name = std::string(name)};
    if (found->d_type == DT_DIR) {
      entry.directory = true;
    } else if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) {
      struct stat target {};
      entry.directory = ::fstatat(fd, found->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    }
    read.push_back(std::move(entry));
  }
  ::closedir(dir);

  Listing listing{.entries = {},
                  .read_order = {},
                  .version = version_of(st),
                  .settled = nanoseconds_of(st.st_ctim) + settle_.count() < nanoseconds_of(now)};
  // The same names in the same order as last time: the same DOS names, as
  // giving them again would give (each one is known, none taken twice).
  if (kept != listings_.end() && same_names(read, kept->second)) {
    listing.entries = std::move(kept->second.entries);
    listing.read_order = std::move(kept->second.read_order);
    for (std::size_t i = 0; i < read.size(); ++i) {
      listing.entries[listing.read_order[i]].directory = read[i].directory;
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
  assign(key, listing.entries);
  return &listings_.insert_or_assign(std::move(key), std::move(listing)).first->second.entries;
}

bool DosNames::same_names(const std::vector<DosEntry>& read, const Listing& before) {
  if (read.size() != before.entries.size()) return false;
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i].host_name != before.entries[before.read_order[i]].host_name) return false;
  }
  return true;
}

void DosNames::forget(const std::filesystem::path& directory) {
  listings_.erase(directory.lexically_normal().string());
}

void DosNames::assign(const std::string& directory, std::vector<DosEntry>& sorted) {
  auto& known = known_[directory];
  std::set<std::string> taken;
  std::vector<bool> named(sorted.size(), false);
  // Names given before come first, so that no newcomer takes one away.
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    auto it = known.find(sorted[i].host_name);
    if (it == known.end()) {
      sorted[i].sjis = utf8_to_cp932(sorted[i].host_name);
      continue;
    }
    sorted[i].sjis = it->second.sjis;
    if (taken.insert(it->second.dos_name).second) {
      sorted[i].dos_name = it->second.dos_name;
      named[i] = true;
    }
  }
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (named[i] || !sorted[i].sjis) continue;
    if (auto name = short_form(*sorted[i].sjis); name && taken.insert(*name).second) {
      sorted[i].dos_name = std::move(*name);
      named[i] = true;
    }
  }
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (!named[i]) {
      for (unsigned n = 1;; ++n) {
        std::string alias = alias_name(sorted[i].host_name, sorted[i].sjis, n);
        if (taken.insert(alias).second) {
          sorted[i].dos_name = std::move(alias);
          break;
        }
      }
    }
    known[sorted[i].host_name] = Known{sorted[i].dos_name, sorted[i].sjis};
  }
}

const DosEntry* DosNames::match(const std::vector<DosEntry>& entries, std::string_view component) {
  for (const auto& e : entries) {
    if (e.host_name == component) return &e;
  }
  const std::string upper = dos_upper(component);
  for (const auto& e : entries) {
    if (e.dos_name == upper) return &e;
  }
  for (const auto& e : entries) {
    if (e.sjis && dos_upper(*e.sjis) == upper) return &e;
  }
  const std::string folded = ascii_upper(component);
  for (const auto& e : entries) {
    if (ascii_upper(e.host_name) == folded) return &e;
  }
  return nullptr;
}

}  // namespace kumo::platform::posix
