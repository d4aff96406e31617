#include "platform/win32/error_mode_hooks.h"

#include <utility>

namespace kumo::platform::win32 {

namespace {

constexpr std::uint8_t kCriticalErrorVector = 0x24;

}  // namespace

void ErrorModeHooks::set_vector(std::uint8_t n, std::uint32_t handler) {
  KeptVectors::set_vector(n, handler);
  if (n != kCriticalErrorVector) return;
  if (handler == kHandlerAnswerFail && !saved_error_mode_) {
    saved_error_mode_ = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  } else if (handler != kHandlerAnswerFail && saved_error_mode_) {
    SetErrorMode(*std::exchange(saved_error_mode_, std::nullopt));
  }
}

}  // namespace kumo::platform::win32
