#pragma once
// DOS file services over one host directory as drive A:, through the C++
// standard library alone: the simulated machine's files on a host whose own
// DOS layer is not written yet.
//
// The rules are the POSIX layer's, in their simplest form: DOS names are the
// upper-case 8.3 forms of host names in code page 932, else their aliases
// (platform/short_names.h), taken in host name order; find first/next lists
// a snapshot in that order; read-only = no write permission, hidden = a name
// that begins with '.', archive = every file. File times are read and set
// as UTC: the simulated machine keeps no time zone.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/dos_files.h"

namespace kumo::sim {

class StandardDosFiles final : public platform::DosFiles {
 public:
  static constexpr std::uint16_t kFirstHandle = 5;
  static constexpr std::size_t kMaxHandles = 64;

  explicit StandardDosFiles(std::filesystem::path root);
  ~StandardDosFiles() override;

  dos::Result<std::uint16_t> open(std::string_view path, std::uint8_t mode) override;
  dos::Result<std::uint16_t> create(std::string_view path, std::uint8_t attribute) override;
  dos::Result<std::uint16_t> create_new(std::string_view path, std::uint8_t attribute) override;
  dos::Result<std::uint16_t> create_private(std::string_view path, std::uint8_t attribute) override;
  dos::Result<std::uint16_t> read(std::uint16_t handle, std::span<std::uint8_t> buffer) override;
  // An empty write cuts the file at the handle's position, as on DOS.
  dos::Result<std::uint16_t> write(std::uint16_t handle,
                                   std::span<const std::uint8_t> bytes) override;
  dos::Result<std::uint32_t> seek(std::uint16_t handle, std::int32_t offset,
                                  std::uint8_t origin) override;
  dos::Result<void> close(std::uint16_t handle) override;
  dos::Result<dos::FileTime> get_file_time(std::uint16_t handle) override;
  dos::Result<void> set_file_time(std::uint16_t handle, dos::FileTime stamp) override;
  dos::Result<std::uint8_t> get_attributes(std::string_view path) override;
  dos::Result<void> set_attributes(std::string_view path, std::uint8_t attribute) override;
  dos::Result<void> remove(std::string_view path) override;
  dos::Result<void> rename(std::string_view from, std::string_view to) override;
  dos::Result<dos::FindData> find_first(std::string_view pattern, std::uint8_t attribute,
                                        dos::FindContext& context) override;
  dos::Result<dos::FindData> find_next(dos::FindContext& context) override;
  dos::Result<std::string> current_directory() override;
  // No program runs in the simulated machine's place: error 2.
  dos::Result<void> exec_overlay(std::string_view program,
                                 const std::vector<std::string>& arguments) override;

  // One entry of a host directory seen from DOS.
  struct Entry {
    std::filesystem::path host{};
    std::string host_name{};            // UTF-8
    std::string dos_name{};             // 8.3, Shift_JIS, upper case
    std::optional<std::string> sjis{};  // the host name in code page 932, when it converts
    bool directory = false;
  };

 private:
  // Where a DOS path leads: its directory, and the entry its last component
  // names when there is one.
  struct Place {
    dos::Error error = dos::kOk;
    std::filesystem::path directory{};
    std::string last{};  // the last component as given (Shift_JIS)
    std::optional<Entry> entry{};
  };
  struct Handle {
    std::filesystem::path host;
    std::filebuf buffer;
    bool writable = false;
  };
  struct Search {
    std::vector<dos::FindData> found;
    std::size_t next = 0;
  };

  std::vector<Entry> list(const std::filesystem::path& directory) const;
  Place locate(std::string_view path) const;
  // The entry a component names as a host name, found without a listing;
  // its dos_name is left empty.
  std::optional<Entry> direct_entry(const std::filesystem::path& directory,
                                    std::string_view part) const;
  enum class Making { truncating, only_new, private_new };
  dos::Result<std::uint16_t> make(std::string_view path, std::uint8_t attribute, Making how);
  dos::Result<std::uint16_t> adopt(const std::filesystem::path& host, bool writable);
  Handle* handle_of(std::uint16_t handle);
  dos::FindData find_data(const Entry& entry) const;

  std::filesystem::path root_;
  platform::CodePage932 code_page_;
  std::map<std::uint16_t, std::unique_ptr<Handle>> handles_;
  std::map<std::uint32_t, Search> searches_;
  std::uint32_t last_search_ = 0;
};

}  // namespace kumo::sim
