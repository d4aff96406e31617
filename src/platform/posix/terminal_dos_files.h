#pragma once
// The DOS files of the terminal host: those over host directories, with a
// direct run that gives the terminal to the program first.

#include "platform/forwarding_dos_files.h"
#include "platform/posix/terminal_host.h"

namespace kumo::platform::posix {

struct TerminalDosFiles final : ForwardingDosFiles {
  explicit TerminalDosFiles(TerminalHost& host) : ForwardingDosFiles(host.files), p(host) {}
  dos::Result<void> exec_overlay(std::string_view program,
                                 const std::vector<std::string>& arguments) override;

  TerminalHost& p;
};

}  // namespace kumo::platform::posix
