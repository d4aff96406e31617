#pragma once

namespace kumo::platform {

struct Process {
  virtual ~Process() = default;
  // Ends the selector's process with the exit status; never returns.
  [[noreturn]] virtual void end(int status) = 0;
};

}  // namespace kumo::platform
