#pragma once
// The console host's hooks. Break keys are ordinary keys while the selector
// has the console (the console host's control handler), so the vectors are
// kept only so that hooks can be undone. The critical-error handler that
// answers fail is the system's error boxes turned off: the call simply
// fails.

#include <windows.h>

#include <optional>

#include "platform/kept_vectors.h"

namespace kumo::platform::win32 {

class ErrorModeHooks final : public KeptVectors {
 public:
  void set_vector(std::uint8_t n, std::uint32_t handler) override;

 private:
  std::optional<UINT> saved_error_mode_;  // while the critical-error handler answers fail
};

}  // namespace kumo::platform::win32
