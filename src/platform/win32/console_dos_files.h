#pragma once
// The DOS files of the console host: the DOS layer over Win32 files, with a
// direct run that gives the console to the program first.

#include "platform/forwarding_dos_files.h"
#include "platform/win32/console_host.h"

namespace kumo::platform::win32 {

struct ConsoleDosFiles final : ForwardingDosFiles {
  explicit ConsoleDosFiles(ConsoleHost& host) : ForwardingDosFiles(host.files), p(host) {}
  dos::Result<void> exec_overlay(std::string_view program,
                                 const std::vector<std::string>& arguments) override;

  ConsoleHost& p;
};

}  // namespace kumo::platform::win32
