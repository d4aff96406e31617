#pragma once
// DOS file services (INT 21h): handles, directory search, delete, rename,
// attributes, file times, the current directory and the overlay execution of
// a program in the caller's place. Paths are DOS paths in Shift_JIS bytes
// ("A:\BAT\X.BAT"); both '\' and '/' separate.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_types.h"

namespace kumo::platform {

struct DosFiles {
  virtual ~DosFiles() = default;

  // 3Dh: opens an existing file. mode is a dos::OpenMode.
  virtual dos::Result<std::uint16_t> open(std::string_view path, std::uint8_t mode) = 0;
  // 3Ch: creates or truncates, with the given attribute byte.
  virtual dos::Result<std::uint16_t> create(std::string_view path, std::uint8_t attribute) = 0;
  // 5Bh: creates only when no such file exists (error 80 when one does).
  virtual dos::Result<std::uint16_t> create_new(std::string_view path, std::uint8_t attribute) = 0;
  // A file for this user alone, made anew: one that exists is removed first
  // (error 5 when it cannot be, or is not this user's), and the new one is
  // made only where none is (error 80 when one appeared meanwhile). No other
  // user can read it or have a handle on it. It takes the name exactly as
  // given, never the spelling of an entry that matches it only in another
  // case, so that the name leads every later look-up to it. DOS, with one
  // user, takes it as a delete and 5Bh.
  virtual dos::Result<std::uint16_t> create_private(std::string_view path,
                                                    std::uint8_t attribute) = 0;
  virtual dos::Result<std::uint16_t> read(std::uint16_t handle, std::span<std::uint8_t> buffer) = 0;
  virtual dos::Result<std::uint16_t> write(std::uint16_t handle,
                                           std::span<const std::uint8_t> bytes) = 0;
  // 42h: new position from the start of the file.
  virtual dos::Result<std::uint32_t> seek(std::uint16_t handle, std::int32_t offset,
                                          std::uint8_t origin) = 0;
  virtual dos::Result<void> close(std::uint16_t handle) = 0;
  virtual dos::Result<dos::FileTime> get_file_time(std::uint16_t handle) = 0;
  virtual dos::Result<void> set_file_time(std::uint16_t handle, dos::FileTime stamp) = 0;

  // 4300h/4301h.
  virtual dos::Result<std::uint8_t> get_attributes(std::string_view path) = 0;
  virtual dos::Result<void> set_attributes(std::string_view path, std::uint8_t attribute) = 0;
  // 41h: error 5 for a read-only file.
  virtual dos::Result<void> remove(std::string_view path) = 0;
  // 56h: never replaces an existing file (error 5).
  virtual dos::Result<void> rename(std::string_view from, std::string_view to) = 0;

  // 4Eh/4Fh. attribute as DOS takes it: 0 lists ordinary files (read-only and
  // archive included); hidden, system and directory bits widen the search.
  // No match at all gives error 18 (or 2/3 for a missing path).
  virtual dos::Result<dos::FindData> find_first(std::string_view pattern, std::uint8_t attribute,
                                                dos::FindContext& context) = 0;
  virtual dos::Result<dos::FindData> find_next(dos::FindContext& context) = 0;

  // 19h + 47h: drive letter, colon, backslash, path ("A:\BAT").
  virtual dos::Result<std::string> current_directory() = 0;

  // 4B00h in the caller's place: on success this does not return; a failure
  // gives the error. arguments are the argv words after the program name.
  virtual dos::Result<void> exec_overlay(std::string_view program,
                                         const std::vector<std::string>& arguments) = 0;
};

}  // namespace kumo::platform
