#pragma once
// The terminal host's catalogue kept for the next start, in the loader's
// block file past the block.

#include <optional>
#include <span>
#include <string_view>

#include "platform/kept_comments.h"
#include "platform/posix/kept_after_block.h"
#include "platform/posix/terminal_host.h"

namespace kumo::platform::posix {

struct TerminalKeptComments final : KeptComments {
  explicit TerminalKeptComments(TerminalHost& host) : p(host) {}
  std::optional<std::string_view> comment(std::string_view path) override {
    return p.files.kept_comment(path);
  }
  void keep(std::string_view directory, std::span<const Entry> entries) override {
    static_cast<void>(
        write_kept_after_block(p.block_fd, p.files.catalogue_to_keep(directory, entries)));
  }

  TerminalHost& p;
};

}  // namespace kumo::platform::posix
