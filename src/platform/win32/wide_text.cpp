#include "platform/win32/wide_text.h"

#include <windows.h>

namespace kumo::platform::win32 {

namespace {

constexpr UINT kCodePage = 932;

}  // namespace

std::optional<std::wstring> wide_of(std::string_view sjis) {
  if (sjis.empty()) return std::wstring();
  const int in = static_cast<int>(sjis.size());
  const int n = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, sjis.data(), in, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  if (MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, sjis.data(), in, wide.data(), n) != n) {
    return std::nullopt;
  }
  return wide;
}

std::optional<std::string> sjis_of(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int in = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), in, nullptr, 0,
                                    nullptr, &lossy);
  if (n <= 0 || lossy) return std::nullopt;
  std::string sjis(static_cast<std::size_t>(n), '\0');
  if (WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), in, sjis.data(), n, nullptr,
                          &lossy) != n ||
      lossy) {
    return std::nullopt;
  }
  // Best-fit off still lets a few characters through as others; only a
  // round trip proves the bytes name the same text.
  const auto back = wide_of(sjis);
  if (!back || *back != wide) return std::nullopt;
  return sjis;
}

}  // namespace kumo::platform::win32
