#pragma once
// The simulated machine's DOS files: the host DOS layer over a temporary
// directory, with faults a test can inject.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_files.h"

namespace kumo::sim {

struct FileFaults {
  // Writes stop after this many bytes in all (a full disk): the write that
  // crosses the limit takes only what is left.
  std::optional<std::uint64_t> disk_full_after;
  // Paths (DOS form, compared without case) whose open fails with error 5,
  // and whose reads fail with error 30.
  std::vector<std::string> unopenable;
  std::vector<std::string> unreadable;
};

// Made by the host's DOS layer (posix_host_files.cpp or win32_host_files.cpp
// beside this file): drive A: over root, current directory A:\.
std::unique_ptr<platform::DosFiles> make_host_files(const std::filesystem::path& root);

class SimFiles final : public platform::DosFiles {
 public:
  SimFiles(std::filesystem::path root);
  ~SimFiles() override;

  FileFaults faults;
  // The direct run: what exec_overlay was asked to start.
  std::optional<std::string> exec_program;
  std::vector<std::string> exec_arguments;
  dos::Error exec_error = dos::kOk;  // kOk: the start succeeds (the process ends)
  std::string current_dir = "A:\\";

  // Writes a host file below the drive root, for fixtures (path relative, '/').
  void put(const std::string& relative, std::string_view bytes);
  std::optional<std::string> get(const std::string& relative) const;
  // Every file and directory below the drive root as the host has them
  // (relative, '/'), in byte order: what an action made or moved.
  std::vector<std::string> host_entries() const;

  dos::Result<std::uint16_t> open(std::string_view path, std::uint8_t mode) override;
  dos::Result<std::uint16_t> create(std::string_view path, std::uint8_t attribute) override;
  dos::Result<std::uint16_t> create_new(std::string_view path, std::uint8_t attribute) override;
  dos::Result<std::uint16_t> create_private(std::string_view path, std::uint8_t attribute) override;
  dos::Result<std::uint16_t> read(std::uint16_t handle, std::span<std::uint8_t> buffer) override;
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
  dos::Result<void> exec_overlay(std::string_view program,
                                 const std::vector<std::string>& arguments) override;

  // Set by the machine: the direct run's success ends the process.
  std::function<void()> on_exec_success;

 private:
  std::filesystem::path root_;
  std::unique_ptr<platform::DosFiles> host_;
  std::uint64_t written_ = 0;
  std::map<std::uint16_t, std::string> handle_paths_;
};

}  // namespace kumo::sim
