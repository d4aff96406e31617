#pragma once
// The comments of one start's catalogue, kept by a host for the next start
// of the selector, so that a restart reads only the files that changed.

#include <optional>
#include <span>
#include <string_view>

namespace kumo::platform {

struct KeptComments {
  struct Entry {
    std::string_view name;     // the DOS name the search gave
    std::string_view comment;  // what the scan made of its first line
  };
  virtual ~KeptComments() = default;
  // The comment kept for `path`, the DOS path of the file the latest search
  // has just found, when that file is as it was when its comment was read;
  // nothing when it has to be read. Valid until the next call.
  virtual std::optional<std::string_view> comment(std::string_view path) = 0;
  // Keeps the comments of the files that the latest search of `directory`
  // (a DOS path ending in a backslash) found, for the next start.
  virtual void keep(std::string_view directory, std::span<const Entry> entries) = 0;
};

}  // namespace kumo::platform
