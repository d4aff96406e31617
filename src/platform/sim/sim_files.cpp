/*
 * Passes DOS file calls to a host layer rooted at one directory, and injects the failures a test
 * sets in faults. The calls that open or create a file remember the handle's path in
 * handle_paths_; read looks it up to decide whether to fail, and close forgets it. put, get and
 * host_entries go to the directory itself, past the DOS layer, so a test can lay out files and
 * inspect results. current_directory and exec_overlay answer from fields and never ask the host.
 */
#include "platform/sim/sim_files.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "platform/code_page.h"

namespace kumo::sim {

namespace {

// Compares the spelling alone, with ASCII case and the two slashes folded: "a:/x.bat" equals
// "A:\X.BAT", but a relative path never equals a full one.
bool same_path(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) {
      if (c == '/') return '\\';
      return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool listed(const std::vector<std::string>& paths, std::string_view path) {
  return std::any_of(paths.begin(), paths.end(),
                     [&](const std::string& p) { return same_path(p, path); });
}

bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // 0 marks a byte that cannot start a character: a continuation byte (80h-BFh), or C0h and C1h,
    // which would only begin overlong forms. A Shift_JIS name starting with 83h therefore fails
    // here and is tried as code page 932.
    const std::size_t size = byte < 0x80    ? 1
                             : byte >= 0xF0 ? 4
                             : byte >= 0xE0 ? 3
                             : byte >= 0xC2 ? 2
                                            : 0;
    // The length check comes before the loop below, which would otherwise read past the end of a
    // sequence cut short.
    if (size == 0 || i + size > text.size()) return false;
    for (std::size_t k = 1; k < size; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += size;
  }
  return true;
}

// A fixture's host path. Where host names are bytes (POSIX) they are the
// bytes given. Where they are UTF-16 (Windows), bytes are taken as UTF-8, or
// else as code page 932, the way a test writes a Shift_JIS name.
std::filesystem::path host_path(const std::filesystem::path& root, const std::string& relative) {
  if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
    return root / relative;
  } else {
    const std::optional<std::string> utf8 =
        is_utf8(relative) ? relative : platform::CodePage932().to_utf8(relative);
    if (!utf8) return root / relative;
    return root / std::filesystem::path(std::u8string(utf8->begin(), utf8->end()));
  }
}

}  // namespace

// host_ is built from root_, so root_ has to stay declared before host_: members are initialized
// in the order of their declaration, not of this list.
SimFiles::SimFiles(std::filesystem::path root)
    : root_(std::move(root)), host_(make_host_files(root_)) {}
SimFiles::~SimFiles() = default;

void SimFiles::put(const std::string& relative, std::string_view bytes) {
  const auto path = host_path(root_, relative);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> SimFiles::get(const std::string& relative) const {
  std::ifstream in(host_path(root_, relative), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream all;
  // Inserting an empty file's buffer sets the failbit of the string stream, but str() still gives
  // "", so an empty file stays distinct from a missing one.
  all << in.rdbuf();
  return all.str();
}

std::vector<std::string> SimFiles::host_entries() const {
  std::vector<std::string> out;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, error)) {
    out.push_back(entry.path().lexically_relative(root_).generic_string());
  }
  // Directory iteration has no specified order; sorting lets a test compare the whole list.
  std::sort(out.begin(), out.end());
  return out;
}

dos::Result<std::uint16_t> SimFiles::open(std::string_view path, std::uint8_t mode) {
  // Refused before the host is asked, so no handle exists that would need closing.
  if (listed(faults.unopenable, path)) return {.error = dos::kAccessDenied, .value = 0};
  auto r = host_->open(path, mode);
  // Assignment, not insertion: a handle number the host gives out again takes the new path.
  if (r.ok()) handle_paths_[r.value] = std::string(path);
  return r;
}

dos::Result<std::uint16_t> SimFiles::create(std::string_view path, std::uint8_t attribute) {
  auto r = host_->create(path, attribute);
  if (r.ok()) handle_paths_[r.value] = std::string(path);
  return r;
}

dos::Result<std::uint16_t> SimFiles::create_new(std::string_view path, std::uint8_t attribute) {
  auto r = host_->create_new(path, attribute);
  if (r.ok()) handle_paths_[r.value] = std::string(path);
  return r;
}

dos::Result<std::uint16_t> SimFiles::create_private(std::string_view path, std::uint8_t attribute) {
  auto r = host_->create_private(path, attribute);
  if (r.ok()) handle_paths_[r.value] = std::string(path);
  return r;
}

dos::Result<std::uint16_t> SimFiles::read(std::uint16_t handle, std::span<std::uint8_t> buffer) {
  auto it = handle_paths_.find(handle);
  // The path is looked up at each read, so a fault added after the file was opened still takes
  // effect.
  if (it != handle_paths_.end() && listed(faults.unreadable, it->second)) {
    return {.error = dos::kReadFault, .value = 0};
  }
  return host_->read(handle, buffer);
}

dos::Result<std::uint16_t> SimFiles::write(std::uint16_t handle,
                                           std::span<const std::uint8_t> bytes) {
  if (faults.disk_full_after) {
    // The limit counts bytes over all handles together. With a limit of 10 and 8 written, a write
    // of 5 is cut to 2 and the next one to 0. The comparison keeps the unsigned subtraction from
    // wrapping when the limit is lowered below what was written.
    const std::uint64_t room =
        written_ >= *faults.disk_full_after ? 0 : *faults.disk_full_after - written_;
    if (bytes.size() > room) bytes = bytes.first(static_cast<std::size_t>(room));
  }
  // A full disk shows as success with a count below the one asked for, as DOS reports it, so
  // callers must compare counts. A write of no bytes ends here too and never reaches the host.
  if (bytes.empty()) return {.error = dos::kOk, .value = 0};
  auto r = host_->write(handle, bytes);
  // Counts what the host took, not what was asked. Removing a file gives no room back.
  if (r.ok()) written_ += r.value;
  return r;
}

dos::Result<std::uint32_t> SimFiles::seek(std::uint16_t handle, std::int32_t offset,
                                          std::uint8_t origin) {
  return host_->seek(handle, offset, origin);
}

dos::Result<void> SimFiles::close(std::uint16_t handle) {
  // Forgotten whether or not the host's close succeeds, so a fault on the old path cannot follow
  // the number to another file.
  handle_paths_.erase(handle);
  return host_->close(handle);
}

dos::Result<dos::FileTime> SimFiles::get_file_time(std::uint16_t handle) {
  return host_->get_file_time(handle);
}
dos::Result<void> SimFiles::set_file_time(std::uint16_t handle, dos::FileTime stamp) {
  return host_->set_file_time(handle, stamp);
}
dos::Result<std::uint8_t> SimFiles::get_attributes(std::string_view path) {
  return host_->get_attributes(path);
}
dos::Result<void> SimFiles::set_attributes(std::string_view path, std::uint8_t attribute) {
  return host_->set_attributes(path, attribute);
}
dos::Result<void> SimFiles::remove(std::string_view path) {
  return host_->remove(path);
}
dos::Result<void> SimFiles::rename(std::string_view from, std::string_view to) {
  return host_->rename(from, to);
}
dos::Result<dos::FindData> SimFiles::find_first(std::string_view pattern, std::uint8_t attribute,
                                                dos::FindContext& context) {
  return host_->find_first(pattern, attribute, context);
}
dos::Result<dos::FindData> SimFiles::find_next(dos::FindContext& context) {
  return host_->find_next(context);
}

dos::Result<std::string> SimFiles::current_directory() {
  return {.error = dos::kOk, .value = current_dir};
}

dos::Result<void> SimFiles::exec_overlay(std::string_view program,
                                         const std::vector<std::string>& arguments) {
  // Recorded before the error is looked at, so a test can see what was asked for even when the
  // exec fails.
  exec_program = std::string(program);
  exec_arguments = arguments;
  if (exec_error != dos::kOk) return {.error = exec_error};
  // Runs only on success, and then control returns to the caller.
  if (on_exec_success) on_exec_success();
  return {};
}

}  // namespace kumo::sim
