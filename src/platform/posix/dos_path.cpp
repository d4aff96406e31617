/*
 * Maps DOS paths onto host directories and host paths back to DOS spelling. The constructor
 * settles the drive roots first, since finding the starting drive and directory depends on them;
 * later calls read that state. A look-up first builds the host path as plain text and checks it
 * with one status call; only when that fails does it walk component by component, asking the name
 * table for DOS names and aliases. The way back picks the deepest drive root that holds the host
 * path and spells each name in its DOS form. Current directories are stored as host names below a
 * root, so they are turned into DOS names only when asked for.
 */
#include "platform/posix/dos_path.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>

namespace kumo::platform::posix {

namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// The drive as an index, so "c:foo" and "C:foo" both give 2. A colon after anything but an ASCII
// letter is no drive, and the caller then treats the whole text as a path.
std::optional<std::uint8_t> drive_letter(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return std::nullopt;
  const char c = path[0];
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a');
  return std::nullopt;
}

// Brings a root into one absolute, link-free spelling where the host allows it, because below
// compares paths by their components alone.
std::filesystem::path settle_root(const std::filesystem::path& given) {
  std::error_code ec;
  std::filesystem::path root = std::filesystem::absolute(given, ec);
  if (ec) root = given;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(root, ec);
  // ec now tells of the second call only, which clears it on success. A root that cannot be made
  // canonical is still tidied as text.
  root = ec ? root.lexically_normal() : canonical;
  // "/tmp/x/" would keep an empty last component and spoil comparisons.
  while (!root.has_filename() && root != root.root_path()) root = root.parent_path();
  return root;
}

// The host names from root down to path, when path lies within root.
std::optional<std::vector<std::string>> below(const std::filesystem::path& root,
                                              const std::filesystem::path& path) {
  // Compared as text, without following links. With root /srv/dos, /srv/dos/GAMES/A gives {GAMES,
  // A}, the root itself gives "." and so an empty list, and /srv/other gives "../other", which is
  // outside.
  const std::filesystem::path relative = path.lexically_normal().lexically_relative(root);
  if (relative.empty()) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& part : relative) {
    if (part == "..") return std::nullopt;
    if (part == "." || part.empty()) continue;
    names.push_back(part.string());
  }
  return names;
}

// The length of the component that rest begins with: up to a separator that
// is not the second byte of a Shift_JIS pair. inner, when given, collects
// the backslashes that end a pair.
std::size_t component_length(std::string_view rest, std::vector<std::size_t>* inner) {
  std::size_t end = 0;
  while (end < rest.size() && !is_separator(rest[end])) {
    // Only a backslash (5Ch) can be a second byte; '/' (2Fh) lies below the range of second bytes
    // and so ends a component wherever it stands. A lead byte without a valid second byte counts
    // as one byte.
    if (end + 1 < rest.size() && is_sjis_lead(static_cast<std::uint8_t>(rest[end])) &&
        is_sjis_trail(static_cast<std::uint8_t>(rest[end + 1]))) {
      if (inner != nullptr && rest[end + 1] == '\\') inner->push_back(end + 1);
      end += 2;
    } else {
      ++end;
    }
  }
  return end;
}

// A component that can name no entry by itself.
bool names_nothing(std::string_view component) {
  if (component.empty() || has_wildcards(component)) return true;
  for (char c : component) {
    // The cast matters: where char is signed, the bytes from 80h up are negative and every
    // Shift_JIS name would pass for control characters.
    if (static_cast<std::uint8_t>(c) < 0x20) return true;
  }
  return false;
}

// The 8.3 form a directory's entry has of its own, known without listing
// the directory: an entry takes it unless one before it in host name order
// has the same form, and the one most likely there, the form itself written
// in capitals, is a single status away.
std::optional<std::string> own_short_form(const std::filesystem::path& directory,
                                          const std::string& host_name) {
  // nullopt here does not mean that the entry has no DOS name, only that the listing has to decide
  // it.
  const auto sjis = utf8_to_cp932(host_name);
  if (!sjis) return std::nullopt;
  auto form = short_form(*sjis);
  // A name that is its own 8.3 form needs no status call: no other entry can be spelled the same.
  if (!form || *form == host_name) return form;
  const auto capitals = cp932_to_utf8(*form);
  struct stat st {};
  // lstat, so that a link leading nowhere still counts as an entry holding the name.
  if (!capitals || ::lstat((directory / *capitals).c_str(), &st) == 0) return std::nullopt;
  return form;
}

}  // namespace

DosPaths::DosPaths(const DriveMap& drives, std::chrono::nanoseconds settle,
                   std::chrono::nanoseconds fine_settle)
    : names_(settle, fine_settle) {
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    if (!drives.roots[i]) continue;
    roots_[i] = settle_root(*drives.roots[i]);
    root_texts_[i] = roots_[i]->string();
    // "/" becomes "", so that adding '/' and a name gives "/name" and not "//name".
    if (root_texts_[i].ends_with('/')) root_texts_[i].pop_back();
  }

  if (!drives.current.empty()) {
    std::string_view rest = drives.current;
    const std::uint8_t drive = drive_letter(rest).value_or(2);
    if (drive_letter(rest)) rest.remove_prefix(2);
    if (roots_[drive]) {
      // The walk starts at the root, so "C:HOME" and "C:\HOME" mean the same here. An unmapped
      // drive, a missing directory or a plain file falls through to the host's working directory
      // below.
      const Location at = walk(drive, {}, rest);
      if (at.exists() && at.is_directory) {
        if (auto names = below(*roots_[drive], at.host_path())) {
          current_drive_ = drive;
          current_ = std::move(*names);
          return;
        }
      }
    }
  }

  // The drive whose directory holds the working directory most closely.
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  std::ptrdiff_t best_depth = -1;
  for (std::size_t i = 0; i < roots_.size() && !ec; ++i) {
    if (!roots_[i]) continue;
    auto names = below(*roots_[i], cwd);
    // Depth counts path elements: "/" has 1, "/home/me" has 3. With C: on "/" and D: on
    // "/home/me", a working directory of /home/me/a is therefore D: with {a}. On equal depth the
    // earlier letter stays.
    const std::ptrdiff_t depth = std::distance(roots_[i]->begin(), roots_[i]->end());
    if (names && depth > best_depth) {
      best_depth = depth;
      current_drive_ = static_cast<std::uint8_t>(i);
      current_ = std::move(*names);
    }
  }
  if (best_depth >= 0) return;
  // No drive holds the working directory: start at the root of C:, or else of the first mapped
  // drive. With no drive mapped, C: stays current and locate reports an invalid drive.
  current_.clear();
  current_drive_ = 2;
  if (roots_[2]) return;
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    if (roots_[i]) {
      current_drive_ = static_cast<std::uint8_t>(i);
      return;
    }
  }
}

// The drive must be mapped; its root is dereferenced unchecked.
std::filesystem::path DosPaths::join(std::uint8_t drive,
                                     const std::vector<std::string>& below_root) const {
  std::filesystem::path path = *roots_[drive];
  for (const auto& name : below_root) path /= name;
  return path;
}

std::optional<DosPaths::Found> DosPaths::lookup(const std::filesystem::path& directory,
                                                std::string_view component) {
  // An empty component has to stop here, as the status call below would find the directory itself.
  if (names_nothing(component)) return std::nullopt;
  // The host's own name needs no listing of the directory.
  struct stat st {};
  if (::stat((directory / std::string(component)).c_str(), &st) == 0) {
    return Found{std::string(component), S_ISDIR(st.st_mode)};
  }
  const DosEntry* entry = names_.find(directory, component);
  if (entry == nullptr) return std::nullopt;
  return Found{entry->host_name, entry->directory};
}

// Follows rest one component per pass, with below_root as the stack of host names reached so far.
// The drive must be mapped. A missing last component is no error: the result then has kOk, the
// directory and last, but no host_name, which tells a caller where a new file would go.
Location DosPaths::walk(std::uint8_t drive, std::vector<std::string> below_root,
                        std::string_view rest) {
  Location at{.drive = drive};
  for (;;) {
    while (!rest.empty() && is_separator(rest.front())) rest.remove_prefix(1);
    const std::filesystem::path directory = join(drive, below_root);
    if (rest.empty()) {
      // Reached for a bare root, for a path ending in "." or "..", and for "FOO\", where FOO was
      // not final and so had to be a directory.
      at.directory = directory;
      at.is_directory = true;
      return at;
    }
    std::vector<std::size_t> inner;  // backslashes that end a pair
    const std::size_t end = component_length(rest, &inner);
    const std::string_view part = rest.substr(0, end);
    const bool final = end == rest.size();
    if (part == "." || part == "..") {
      // At the root ".." stays put, so no path climbs out of its drive. Popping the name also
      // means that ".." after a link returns to where the link stands, not to its target's parent.
      if (part == ".." && !below_root.empty()) below_root.pop_back();
      rest.remove_prefix(end);
      continue;
    }
    if (auto found = lookup(directory, part); found && (final || found->directory)) {
      if (final) {
        at.directory = directory;
        at.last = std::string(part);
        at.host_name = std::move(found->host_name);
        at.is_directory = found->directory;
        return at;
      }
      below_root.push_back(std::move(found->host_name));
      rest.remove_prefix(end);
      continue;
    }
    // Read as Shift_JIS the component names nothing; a UTF-8 host name may
    // end where a pair seemed to take the backslash.
    bool descended = false;
    // For example, the UTF-8 bytes E8 AA 9E 5C 61 (語\a) read as the pairs E8 AA and 9E 5C, then
    // 'a', so inner holds 3. Cutting there looks up the first three bytes as a directory and
    // leaves "\a" for the next pass. The longest cut is tried first, keeping as much of the
    // Shift_JIS reading as possible.
    for (auto cut = inner.rbegin(); cut != inner.rend() && !descended; ++cut) {
      if (auto piece = lookup(directory, rest.substr(0, *cut)); piece && piece->directory) {
        below_root.push_back(std::move(piece->host_name));
        rest.remove_prefix(*cut);
        descended = true;
      }
    }
    if (descended) continue;
    if (!final) {
      at.error = dos::kPathNotFound;
      return at;
    }
    at.directory = directory;
    at.last = std::string(part);
    return at;
  }
}

Location DosPaths::locate(std::string_view dos_path) {
  if (auto at = direct(dos_path)) {
    struct stat st {};
    if (::stat(at->host_path().c_str(), &st) == 0) {
      // direct leaves this flag false, as it asks the host nothing.
      at->is_directory = S_ISDIR(st.st_mode);
      return std::move(*at);
    }
  }
  std::uint8_t drive = current_drive_;
  if (auto letter = drive_letter(dos_path)) {
    drive = *letter;
    dos_path.remove_prefix(2);
  }
  // Checked before the walk, because join dereferences the root.
  if (!roots_[drive]) return Location{.error = dos::kInvalidDrive, .drive = drive};
  return walk(drive, start_of(drive, dos_path), dos_path);
}

std::vector<std::string> DosPaths::start_of(std::uint8_t drive, std::string_view rest) const {
  // Other drives have no current directory of their own here: their root.
  const bool relative = rest.empty() || !is_separator(rest.front());
  // With A: current, "A:FOO" starts in the current directory, while "A:\FOO" and "B:FOO" start at
  // a root.
  if (relative && drive == current_drive_) return current_;
  return {};
}

// With C: on "/" and {home} current, "..\ETC\HOSTS" goes from "/home" to "", "/ETC" and
// "/ETC/HOSTS", and last_at ends as 5. After a false return host may hold a partly built path and
// must not be used.
bool DosPaths::direct_path(std::string_view dos_path, std::string& host,
                           std::size_t* last_at) const {
  std::uint8_t drive = current_drive_;
  if (auto letter = drive_letter(dos_path)) {
    drive = *letter;
    dos_path.remove_prefix(2);
  }
  if (!roots_[drive]) return false;
  // Built as text: each component is '/' and a name, after the root without
  // its trailing separator ("" for "/").
  host = root_texts_[drive];
  const std::size_t root_size = host.size();
  const bool relative = dos_path.empty() || !is_separator(dos_path.front());
  if (relative && drive == current_drive_) {
    for (const auto& name : current_) (host += '/') += name;
  }
  std::string_view rest = dos_path;
  for (;;) {
    while (!rest.empty() && is_separator(rest.front())) rest.remove_prefix(1);
    if (rest.empty()) return false;
    const std::size_t end = component_length(rest, nullptr);
    const std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end);
    if (part == "." || part == "..") {
      if (rest.empty()) return false;
      // The size check keeps ".." from cutting into the root's own text, and ensures that rfind
      // has a '/' to find.
      if (part == ".." && host.size() > root_size) host.resize(host.rfind('/'));
      continue;
    }
    if (names_nothing(part)) return false;
    host += '/';
    if (last_at != nullptr) *last_at = host.size();
    host += part;
    if (rest.empty()) return true;
  }
}

std::optional<Location> DosPaths::direct(std::string_view dos_path) const {
  std::string host;
  std::size_t last_at = 0;
  if (!direct_path(dos_path, host, &last_at)) return std::nullopt;
  const auto letter = drive_letter(dos_path);
  Location at{.drive = letter ? *letter : current_drive_,
              .directory = last_at > 1 ? host.substr(0, last_at - 1) : std::string("/"),
              .last = host.substr(last_at)};
  // Makes exists() true before anything was checked, so a caller must ask the host for the status
  // itself, as locate does.
  at.host_name = at.last;
  return at;
}

std::optional<std::filesystem::path> DosPaths::resolve(std::string_view dos_path) {
  const Location at = locate(dos_path);
  if (!at.exists()) return std::nullopt;
  return at.host_path();
}

std::string DosPaths::host_word(std::string_view word) {
  if (word.empty() || word.front() == '/') return std::string(word);
  const Location at = locate(word);
  if (at.exists()) return at.host_path().string();
  // A DOS path to a file not made yet: the program (an editor given a new
  // batch file) creates it in the directory meant, under the name given.
  const bool dos_path = drive_letter(word) || word.find('\\') != std::string_view::npos;
  // A wildcard word such as "C:\*.BAT" also locates with kOk and a last component, but names no
  // file to create, so it stays as given.
  if (dos_path && at.error == dos::kOk && !at.last.empty() && !names_nothing(at.last)) {
    return (at.directory / cp932_to_utf8(at.last).value_or(at.last)).string();
  }
  return std::string(word);
}

// Tries the cheap 8.3 form first and reads a directory only for names it cannot settle. An empty
// list gives just "C:\". A name settled the cheap way is not checked to exist.
std::optional<std::string> DosPaths::spelled(std::uint8_t drive,
                                             const std::vector<std::string>& below_root) {
  std::string out{static_cast<char>('A' + drive), ':', '\\'};
  std::filesystem::path directory = *roots_[drive];
  for (std::size_t i = 0; i < below_root.size(); ++i) {
    if (i > 0) out += '\\';
    if (auto own = own_short_form(directory, below_root[i])) {
      out += *own;
    } else {
      const auto* entries = names_.entries(directory);
      if (entries == nullptr) return std::nullopt;
      const auto entry = std::find_if(entries->begin(), entries->end(), [&](const DosEntry& e) {
        return e.host_name == below_root[i];
      });
      if (entry == entries->end()) return std::nullopt;
      out += entry->dos_name;
    }
    // The host path goes on by host name, whatever DOS name was written out.
    directory /= below_root[i];
  }
  return out;
}

dos::Result<std::string> DosPaths::current_directory() {
  if (!roots_[current_drive_]) return {.error = dos::kInvalidDrive};
  auto out = spelled(current_drive_, current_);
  if (!out) return {.error = dos::kPathNotFound};
  return {.value = std::move(*out)};
}

std::optional<std::string> DosPaths::dos_path_of(const std::filesystem::path& host) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(host, error).lexically_normal();
  struct stat st {};
  // Existence is checked here because spelled does not check it for every name.
  if (error || ::stat(absolute.c_str(), &st) != 0) return std::nullopt;
  // The drive whose directory holds the path most closely.
  std::optional<std::uint8_t> drive;
  std::vector<std::string> names;
  std::ptrdiff_t best_depth = -1;
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    if (!roots_[i]) continue;
    auto inside = below(*roots_[i], absolute);
    const std::ptrdiff_t depth = std::distance(roots_[i]->begin(), roots_[i]->end());
    if (inside && depth > best_depth) {
      best_depth = depth;
      drive = static_cast<std::uint8_t>(i);
      names = std::move(*inside);
    }
  }
  if (!drive) return std::nullopt;
  return spelled(*drive, names);
}

std::optional<std::filesystem::path> resolve_dos_path(std::string_view dos_path,
                                                      const DriveMap& drives) {
  DosPaths paths(drives);
  return paths.resolve(dos_path);
}

}  // namespace kumo::platform::posix
