#pragma once
// The DOS file services over Win32 files, on Windows' own drive letters and
// current directories (dos_path.h), with DOS names of our own making
// (directory_names.h).
//
// Find first/next lists a snapshot taken at find first, in the order of the
// names' UTF-8 bytes. The file a search has just handed out, and any file
// the latest search for names alone (a scan) found in a directory named
// whole from a drive, opened for reading by the path the search spelt (its
// directory as in the pattern, and the name found), is opened from the
// snapshot's host path: a scan that opens its files, as it finds them or
// after its search, resolves its directory once, not once per file. A
// change made here (a file made, removed, renamed or marked) or the next
// search ends that. Should that host path fail, the path is resolved afresh
// as for any other open. Attributes are the file system's: read-only, hidden,
// system, directory and archive as Windows keeps them. Handles are 5 and up
// (0 to 4 belong to DOS's standard devices and are not served here). A read,
// as on DOS, gives what one host read gives.
//
// The host sets SetErrorMode(SEM_FAILCRITICALERRORS) before using this, so
// that a drive without its medium fails the call instead of asking the user.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos_files.h"

namespace kumo::platform::win32 {

// Windows has no overlay: the host's direct run starts the program (its host
// path) with the arguments as the selector gave them, and answers with a DOS
// error when it cannot. On success it does not return.
using DirectRun = std::function<dos::Error(const std::wstring& program,
                                           const std::vector<std::string>& arguments)>;

class Win32DosFiles final : public platform::DosFiles {
 public:
  static constexpr std::uint16_t kFirstHandle = 5;
  static constexpr std::size_t kMaxHandles = 64;

  explicit Win32DosFiles(DirectRun direct_run = {});
  ~Win32DosFiles() override;
  Win32DosFiles(const Win32DosFiles&) = delete;
  Win32DosFiles& operator=(const Win32DosFiles&) = delete;

  dos::Result<std::uint16_t> open(std::string_view path, std::uint8_t mode) override;
  // Read-only, hidden and system bits of attribute go to the new file; the
  // creating handle stays writable, as on DOS.
  dos::Result<std::uint16_t> create(std::string_view path, std::uint8_t attribute) override;
  dos::Result<std::uint16_t> create_new(std::string_view path, std::uint8_t attribute) override;
  // DeleteFileW, then a new file shared with nobody, whose access list
  // grants this user alone.
  dos::Result<std::uint16_t> create_private(std::string_view path, std::uint8_t attribute) override;
  dos::Result<std::uint16_t> read(std::uint16_t handle, std::span<std::uint8_t> buffer) override;
  // An empty write cuts the file at the handle's position, as on DOS.
  dos::Result<std::uint16_t> write(std::uint16_t handle,
                                   std::span<const std::uint8_t> bytes) override;
  dos::Result<std::uint32_t> seek(std::uint16_t handle, std::int32_t offset,
                                  std::uint8_t origin) override;
  dos::Result<void> close(std::uint16_t handle) override;
  // Local time, from and onto the last write time.
  dos::Result<dos::FileTime> get_file_time(std::uint16_t handle) override;
  dos::Result<void> set_file_time(std::uint16_t handle, dos::FileTime stamp) override;
  dos::Result<std::uint8_t> get_attributes(std::string_view path) override;
  dos::Result<void> set_attributes(std::string_view path, std::uint8_t attribute) override;
  dos::Result<void> remove(std::string_view path) override;
  // MoveFileExW without MOVEFILE_REPLACE_EXISTING, nor a copy: within one
  // volume; a file or directory may move to another directory.
  dos::Result<void> rename(std::string_view from, std::string_view to) override;
  dos::Result<dos::FindData> find_first(std::string_view pattern, std::uint8_t attribute,
                                        dos::FindContext& context) override;
  dos::Result<dos::FindData> find_next(dos::FindContext& context) override;
  dos::Result<std::string> current_directory() override;
  // The direct run given at construction with the program's host path;
  // error 2 for a program that does not exist or when there is no direct run.
  dos::Result<void> exec_overlay(std::string_view program,
                                 const std::vector<std::string>& arguments) override;

 private:
  enum class Making { truncating, only_new, private_new };
  // What a find first listed; shared by its search and, for a scan, by
  // what is kept of it once the search has ended.
  struct Listing {
    std::vector<dos::FindData> found;
    std::vector<std::wstring> host_names;  // of each found entry
    std::wstring directory;                // the host directory searched
    // The pattern's directory as given ("C:\\BAT\\"); empty when it was not
    // a full path, which a later change of directory would lead elsewhere.
    std::string dos_directory;
  };
  struct Search {
    std::shared_ptr<const Listing> listing;
    std::size_t next = 0;
  };
  // The file a search handed out last.
  struct JustFound {
    std::shared_ptr<const Listing> listing;
    std::size_t at = 0;
  };
  // The latest scan's listing, its files opened by the names found. Where
  // the next open is likely to be (a catalogue reads them in order), and
  // each name's place once an open was not there.
  struct Scan {
    std::shared_ptr<const Listing> listing;
    std::size_t next_open = 0;
    std::unordered_map<std::string_view, std::size_t> by_name{};
  };
  dos::Result<std::uint16_t> make(std::string_view path, std::uint8_t attribute, Making how);
  // A DOS handle for a host file handle, which it then owns.
  dos::Result<std::uint16_t> take_handle(void* file);
  void* file_of(std::uint16_t handle) const;
  dos::FindData take(std::uint32_t search);
  // The host path of the file that a search handed out last, or the latest
  // scan found, under the DOS path as the search spelt it; none otherwise.
  std::optional<std::wstring> found_host_path(std::string_view path);
  // What this process changes in a directory may change what a name there
  // names: the files found are then looked up afresh.
  void forget_just_found() {
    just_found_.reset();
    scan_.reset();
  }

  DirectRun direct_run_;
  // The host handle (a HANDLE) of each DOS handle from kFirstHandle on;
  // nullptr when free.
  std::array<void*, kMaxHandles> handles_{};
  std::map<std::uint32_t, Search> searches_;
  std::optional<JustFound> just_found_;
  std::optional<Scan> scan_;
  std::uint32_t last_search_ = 0;
};

}  // namespace kumo::platform::win32
