#include "platform/win32/wide_text.h"

#include <windows.h>

#include <climits>

namespace kumo::platform::win32 {

namespace {

constexpr UINT kCodePage = 932;

// Bytes of a code page as UTF-16; nullopt at an invalid sequence.
std::optional<std::wstring> widen(UINT code_page, std::string_view text) {
  if (text.empty()) return std::wstring();
  if (text.size() > INT_MAX) return std::nullopt;
  const int in = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), in, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), in, wide.data(), n) != n) {
    return std::nullopt;
  }
  return wide;
}

}  // namespace

std::optional<std::wstring> wide_of(std::string_view sjis) {
  return widen(kCodePage, sjis);
}

std::optional<std::wstring> wide_of_utf8(std::string_view utf8) {
  return widen(CP_UTF8, utf8);
}

std::optional<std::string> exact_utf8_of(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  if (wide.size() > INT_MAX) return std::nullopt;
  const int in = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), in, nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(n), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), in, utf8.data(), n, nullptr,
                          nullptr) != n) {
    return std::nullopt;
  }
  return utf8;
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
