#include "platform/sim/standard_dos_files.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "platform/short_names.h"

namespace kumo::sim {

namespace fs = std::filesystem;

namespace {

constexpr fs::perms kWriteBits =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

std::string utf8_of(const fs::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

fs::path path_of_utf8(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The host name for a DOS name: nullopt for bytes that are no code page 932
// text, which no host name holds.
std::optional<fs::path> host_name_of(const platform::CodePage932& code_page, std::string_view dos) {
  const auto utf8 = code_page.to_utf8(dos);
  if (!utf8) return std::nullopt;
  return path_of_utf8(*utf8);
}

bool read_only(const fs::path& host) {
  std::error_code error;
  const fs::file_status status = fs::status(host, error);
  return !error && (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

std::vector<std::string> components_of(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (std::size_t i = 0; i < path.size(); i += platform::sjis_char_length(path, i)) {
    const std::size_t length = platform::sjis_char_length(path, i);
    if (length == 1 && (path[i] == '\\' || path[i] == '/')) {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part.append(path.substr(i, length));
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

// DOS packed time as UTC, and back.
dos::FileTime dos_time_of(fs::file_time_type at) {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(file_clock::to_sys(at));
  const auto day = floor<days>(seconds);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::seconds> time{seconds - day};
  const int year = std::clamp(static_cast<int>(date.year()), 1980, 2107);
  return {
      .time = static_cast<std::uint16_t>(time.hours().count() << 11 | time.minutes().count() << 5 |
                                         time.seconds().count() / 2),
      .date =
          static_cast<std::uint16_t>((year - 1980) << 9 | static_cast<unsigned>(date.month()) << 5 |
                                     static_cast<unsigned>(date.day()))};
}

fs::file_time_type file_time_of(dos::FileTime stamp) {
  using namespace std::chrono;
  const year_month_day date{year{1980 + (stamp.date >> 9)}, month{(stamp.date >> 5) & 0x0Fu},
                            day{stamp.date & 0x1Fu}};
  const sys_seconds at = sys_days{date} + hours{stamp.time >> 11} +
                         minutes{(stamp.time >> 5) & 0x3F} + seconds{(stamp.time & 0x1F) * 2};
  return file_clock::from_sys(at);
}

}  // namespace

StandardDosFiles::StandardDosFiles(fs::path root) : root_(std::move(root)) {}
StandardDosFiles::~StandardDosFiles() = default;

std::vector<StandardDosFiles::Entry> StandardDosFiles::list(const fs::path& directory) const {
  std::vector<Entry> entries;
  std::error_code error;
  for (const auto& found : fs::directory_iterator(directory, error)) {
    Entry entry{.host = found.path(), .host_name = utf8_of(found.path().filename())};
    entry.sjis = code_page_.from_utf8(entry.host_name);
    entry.directory = found.is_directory(error);
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.host_name < b.host_name; });
  // Own 8.3 forms first, in host name order; then aliases for the rest.
  std::unordered_set<std::string> taken;
  std::vector<bool> named(entries.size(), false);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].sjis) continue;
    if (auto name = platform::short_form(*entries[i].sjis); name && taken.insert(*name).second) {
      entries[i].dos_name = std::move(*name);
      named[i] = true;
    }
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (named[i]) continue;
    for (unsigned attempt = 0;; ++attempt) {
      std::string alias = platform::alias_name(entries[i].host_name, entries[i].sjis, attempt);
      if (taken.insert(alias).second) {
        entries[i].dos_name = std::move(alias);
        break;
      }
    }
  }
  return entries;
}

std::optional<StandardDosFiles::Entry> StandardDosFiles::direct_entry(const fs::path& directory,
                                                                      std::string_view part) const {
  const auto name = host_name_of(code_page_, part);
  if (!name) return std::nullopt;
  std::error_code error;
  const fs::file_status status = fs::status(directory / *name, error);
  if (error || !fs::exists(status)) return std::nullopt;
  return Entry{.host = directory / *name,
               .host_name = utf8_of(*name),
               .dos_name = {},
               .sjis = std::string(part),
               .directory = fs::is_directory(status)};
}

StandardDosFiles::Place StandardDosFiles::locate(std::string_view path) const {
  Place place{.directory = root_};
  if (path.size() >= 2 && path[1] == ':') {
    if (path[0] != 'A' && path[0] != 'a') return {.error = dos::kPathNotFound};
    path.remove_prefix(2);
  }
  std::vector<std::string> parts = components_of(path);
  std::vector<fs::path> walked;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const bool last = i + 1 == parts.size();
    if (part == ".") continue;
    if (part == "..") {
      if (!walked.empty()) walked.pop_back();
      place.directory = walked.empty() ? root_ : walked.back();
      continue;
    }
    std::optional<Entry> match = direct_entry(place.directory, part);
    const std::string wanted = platform::dos_upper(part);
    // The whole directory only for a name that is no host name as it is: a
    // scan opens a thousand files by their own names.
    for (Entry& entry : match ? std::vector<Entry>{} : list(place.directory)) {
      if (platform::ascii_upper(entry.host_name) == platform::ascii_upper(part) ||
          entry.dos_name == wanted || (entry.sjis && platform::dos_upper(*entry.sjis) == wanted)) {
        match = std::move(entry);
        break;
      }
    }
    if (last) {
      place.last = part;
      place.entry = std::move(match);
      return place;
    }
    if (!match || !match->directory) return {.error = dos::kPathNotFound};
    walked.push_back(match->host);
    place.directory = match->host;
  }
  return place;
}

dos::Result<std::uint16_t> StandardDosFiles::adopt(const fs::path& host, bool writable) {
  std::uint16_t number = kFirstHandle;
  while (handles_.contains(number)) ++number;
  if (number >= kFirstHandle + kMaxHandles) return {.error = dos::kTooManyOpenFiles};
  auto handle = std::make_unique<Handle>();
  handle->host = host;
  handle->writable = writable;
  const auto mode = std::ios::binary | std::ios::in | (writable ? std::ios::out : std::ios::in);
  if (!handle->buffer.open(host, mode)) return {.error = dos::kAccessDenied};
  handles_.emplace(number, std::move(handle));
  return {.value = number};
}

StandardDosFiles::Handle* StandardDosFiles::handle_of(std::uint16_t handle) {
  const auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : it->second.get();
}

dos::Result<std::uint16_t> StandardDosFiles::open(std::string_view path, std::uint8_t mode) {
  const Place place = locate(path);
  if (place.error != dos::kOk) return {.error = place.error};
  if (!place.entry) return {.error = dos::kFileNotFound};
  if (place.entry->directory) return {.error = dos::kAccessDenied};
  const bool writable = (mode & 3) != dos::kRead;
  if (writable && read_only(place.entry->host)) return {.error = dos::kAccessDenied};
  return adopt(place.entry->host, writable);
}

dos::Result<std::uint16_t> StandardDosFiles::make(std::string_view path, std::uint8_t attribute,
                                                  Making how) {
  const Place place = locate(path);
  if (place.error != dos::kOk) return {.error = place.error};
  if (!platform::is_new_file_name(place.last)) return {.error = dos::kPathNotFound};
  if ((attribute & (dos::kDirectory | dos::kVolumeLabel)) != 0)
    return {.error = dos::kAccessDenied};
  const auto name = host_name_of(code_page_, place.last);
  if (!name) return {.error = dos::kPathNotFound};
  fs::path host = place.directory / *name;
  if (place.entry) {
    if (how == Making::only_new) return {.error = dos::kFileExists};
    if (place.entry->directory) return {.error = dos::kAccessDenied};
    host = place.entry->host;
    if (how == Making::private_new) {
      std::error_code error;
      if (!fs::remove(host, error) || error) return {.error = dos::kAccessDenied};
    } else if (read_only(host)) {
      return {.error = dos::kAccessDenied};
    }
  }
  {
    std::ofstream made(host, std::ios::binary | std::ios::trunc);
    if (!made) return {.error = dos::kAccessDenied};
  }
  if (how == Making::private_new) {
    std::error_code error;
    fs::permissions(host, fs::perms::owner_read | fs::perms::owner_write, error);
  }
  const auto made = adopt(host, true);
  // The creating handle still writes a read-only file, as on DOS.
  if (made.ok() && (attribute & dos::kReadOnly) != 0) {
    std::error_code error;
    fs::permissions(host, kWriteBits, fs::perm_options::remove, error);
  }
  return made;
}

dos::Result<std::uint16_t> StandardDosFiles::create(std::string_view path, std::uint8_t attribute) {
  return make(path, attribute, Making::truncating);
}

dos::Result<std::uint16_t> StandardDosFiles::create_new(std::string_view path,
                                                        std::uint8_t attribute) {
  return make(path, attribute, Making::only_new);
}

dos::Result<std::uint16_t> StandardDosFiles::create_private(std::string_view path,
                                                            std::uint8_t attribute) {
  return make(path, attribute, Making::private_new);
}

dos::Result<std::uint16_t> StandardDosFiles::read(std::uint16_t handle,
                                                  std::span<std::uint8_t> buffer) {
  Handle* open = handle_of(handle);
  if (open == nullptr) return {.error = dos::kInvalidHandle};
  // A seek in place lets the buffer turn from writing to reading.
  open->buffer.pubseekoff(0, std::ios::cur);
  const std::streamsize got = open->buffer.sgetn(reinterpret_cast<char*>(buffer.data()),
                                                 static_cast<std::streamsize>(buffer.size()));
  return {.value = static_cast<std::uint16_t>(std::max<std::streamsize>(got, 0))};
}

dos::Result<std::uint16_t> StandardDosFiles::write(std::uint16_t handle,
                                                   std::span<const std::uint8_t> bytes) {
  Handle* open = handle_of(handle);
  if (open == nullptr) return {.error = dos::kInvalidHandle};
  if (!open->writable) return {.error = dos::kAccessDenied};
  const auto at = open->buffer.pubseekoff(0, std::ios::cur);
  if (bytes.empty()) {
    std::error_code error;
    open->buffer.pubsync();
    fs::resize_file(open->host, static_cast<std::uintmax_t>(at), error);
    return {.error = error ? dos::kWriteFault : dos::kOk};
  }
  const std::streamsize put = open->buffer.sputn(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  if (put <= 0) return {.error = dos::kWriteFault};
  return {.value = static_cast<std::uint16_t>(put)};
}

dos::Result<std::uint32_t> StandardDosFiles::seek(std::uint16_t handle, std::int32_t offset,
                                                  std::uint8_t origin) {
  Handle* open = handle_of(handle);
  if (open == nullptr) return {.error = dos::kInvalidHandle};
  if (origin > dos::kFromEnd) return {.error = dos::kInvalidFunction};
  const auto way = origin == dos::kFromEnd       ? std::ios::end
                   : origin == dos::kFromCurrent ? std::ios::cur
                                                 : std::ios::beg;
  const auto at = open->buffer.pubseekoff(offset, way);
  if (at < 0) return {.error = dos::kAccessDenied};
  return {.value = static_cast<std::uint32_t>(at)};
}

dos::Result<void> StandardDosFiles::close(std::uint16_t handle) {
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return {.error = dos::kInvalidHandle};
  handles_.erase(it);
  return {};
}

dos::Result<dos::FileTime> StandardDosFiles::get_file_time(std::uint16_t handle) {
  Handle* open = handle_of(handle);
  if (open == nullptr) return {.error = dos::kInvalidHandle};
  open->buffer.pubsync();
  std::error_code error;
  const auto at = fs::last_write_time(open->host, error);
  if (error) return {.error = dos::kAccessDenied};
  return {.value = dos_time_of(at)};
}

dos::Result<void> StandardDosFiles::set_file_time(std::uint16_t handle, dos::FileTime stamp) {
  Handle* open = handle_of(handle);
  if (open == nullptr) return {.error = dos::kInvalidHandle};
  // Bytes still buffered would move the time again when they reach the file.
  open->buffer.pubsync();
  std::error_code error;
  fs::last_write_time(open->host, file_time_of(stamp), error);
  return {.error = error ? dos::kAccessDenied : dos::kOk};
}

dos::FindData StandardDosFiles::find_data(const Entry& entry) const {
  dos::FindData data;
  data.name = entry.dos_name;
  std::error_code error;
  if (entry.directory) {
    data.attribute = dos::kDirectory;
  } else {
    data.attribute = dos::kArchive;
    data.size = static_cast<std::uint32_t>(
        std::min<std::uintmax_t>(fs::file_size(entry.host, error), UINT32_MAX));
    if (read_only(entry.host)) data.attribute |= dos::kReadOnly;
  }
  if (entry.host_name.starts_with('.')) data.attribute |= dos::kHidden;
  const auto at = fs::last_write_time(entry.host, error);
  if (!error) data.stamp = dos_time_of(at);
  return data;
}

dos::Result<std::uint8_t> StandardDosFiles::get_attributes(std::string_view path) {
  const Place place = locate(path);
  if (place.error != dos::kOk) return {.error = place.error};
  if (!place.entry) return {.error = dos::kFileNotFound};
  return {.value = find_data(*place.entry).attribute};
}

dos::Result<void> StandardDosFiles::set_attributes(std::string_view path, std::uint8_t attribute) {
  const Place place = locate(path);
  if (place.error != dos::kOk) return {.error = place.error};
  if (!place.entry) return {.error = dos::kFileNotFound};
  if ((attribute & (dos::kDirectory | dos::kVolumeLabel)) != 0)
    return {.error = dos::kAccessDenied};
  std::error_code error;
  if ((attribute & dos::kReadOnly) != 0) {
    fs::permissions(place.entry->host, kWriteBits, fs::perm_options::remove, error);
  } else {
    fs::permissions(place.entry->host, fs::perms::owner_write, fs::perm_options::add, error);
  }
  return {.error = error ? dos::kAccessDenied : dos::kOk};
}

dos::Result<void> StandardDosFiles::remove(std::string_view path) {
  const Place place = locate(path);
  if (place.error != dos::kOk) return {.error = place.error};
  if (!place.entry) return {.error = dos::kFileNotFound};
  if (place.entry->directory || read_only(place.entry->host)) return {.error = dos::kAccessDenied};
  std::error_code error;
  return {.error = fs::remove(place.entry->host, error) && !error ? dos::kOk : dos::kAccessDenied};
}

dos::Result<void> StandardDosFiles::rename(std::string_view from, std::string_view to) {
  const Place source = locate(from);
  if (source.error != dos::kOk) return {.error = source.error};
  if (!source.entry) return {.error = dos::kFileNotFound};
  const Place target = locate(to);
  if (target.error != dos::kOk) return {.error = target.error};
  if (!platform::is_new_file_name(target.last)) return {.error = dos::kPathNotFound};
  // Never onto an existing name: DOS refuses, where a host would replace it.
  if (target.entry) return {.error = dos::kAccessDenied};
  const auto name = host_name_of(code_page_, target.last);
  if (!name) return {.error = dos::kPathNotFound};
  std::error_code error;
  fs::rename(source.entry->host, target.directory / *name, error);
  return {.error = error ? dos::kAccessDenied : dos::kOk};
}

dos::Result<dos::FindData> StandardDosFiles::find_first(std::string_view pattern,
                                                        std::uint8_t attribute,
                                                        dos::FindContext& context) {
  const Place place = locate(pattern);
  if (place.error != dos::kOk) return {.error = place.error};
  const platform::DosPattern names(place.last.empty() ? "*.*" : place.last);
  // A name without wildcards also finds the file it names as a host name,
  // which a host that ignores case may have spelt otherwise.
  const std::optional<Entry> named =
      platform::has_wildcards(place.last) ? std::nullopt : place.entry;
  const auto is_named = [&named](const Entry& entry) {
    std::error_code error;
    return named && fs::equivalent(named->host, entry.host, error);
  };
  Search search;
  for (const Entry& entry : list(place.directory)) {
    if (!names.matches(entry.dos_name) && !is_named(entry)) continue;
    dos::FindData data = find_data(entry);
    // Hidden files and directories only when the search asks for them.
    if ((data.attribute & ~attribute & (dos::kHidden | dos::kSystem | dos::kDirectory)) != 0) {
      continue;
    }
    search.found.push_back(std::move(data));
  }
  if (search.found.empty()) return {.error = dos::kNoMoreFiles};
  context.id = ++last_search_;
  searches_[context.id] = std::move(search);
  return find_next(context);
}

dos::Result<dos::FindData> StandardDosFiles::find_next(dos::FindContext& context) {
  const auto it = searches_.find(context.id);
  if (it == searches_.end()) return {.error = dos::kNoMoreFiles};
  Search& search = it->second;
  if (search.next >= search.found.size()) {
    searches_.erase(it);
    return {.error = dos::kNoMoreFiles};
  }
  return {.value = search.found[search.next++]};
}

dos::Result<std::string> StandardDosFiles::current_directory() {
  return {.value = "A:\\"};
}

dos::Result<void> StandardDosFiles::exec_overlay(std::string_view,
                                                 const std::vector<std::string>&) {
  return {.error = dos::kFileNotFound};
}

}  // namespace kumo::sim
