#pragma once
// The selector's machine on a POSIX terminal: the terminal host
// (terminal_host.h) with the services every host shares.

#include <memory>
#include <string>

#include "platform/machine.h"
#include "platform/posix/posix_options.h"

namespace kumo::platform::posix {

struct TerminalMachine;

// The loader's block this process will hold decides what the loader runs
// next, so no other process may reach it through /proc/PID/fd,
// /proc/PID/mem or pidfd_getfd, nor trace this one: first thing, before the
// block is asked for.
void keep_from_other_processes();

class PosixMachine {
 public:
  explicit PosixMachine(const PosixOptions& options);
  ~PosixMachine();
  PosixMachine(const PosixMachine&) = delete;
  PosixMachine& operator=(const PosixMachine&) = delete;

  // Takes the terminal over; false with a message when it is no terminal or
  // is smaller than 80 columns by 20 lines.
  bool start(std::string& message);
  Machine& machine();

 private:
  std::unique_ptr<TerminalMachine> machine_;
};

}  // namespace kumo::platform::posix
