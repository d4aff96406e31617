// Code page 932 through the Windows code page services, checked by a round
// trip: the services replace what they cannot convert (a default character,
// a "best fit" look-alike) unless told otherwise, and where they are told,
// the round trip still catches what slips through.
#include <windows.h>

#include <climits>

#include "platform/code_page.h"

namespace kumo::platform {

namespace {

constexpr UINT kCodePage = 932;

// Bytes of a code page as UTF-16; nullopt at an invalid sequence.
std::optional<std::wstring> widen(UINT code_page, std::string_view text) {
  if (text.size() > INT_MAX) return std::nullopt;
  const int in_size = static_cast<int>(text.size());
  const int size =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), in_size, nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), in_size, wide.data(),
                          size) != size) {
    return std::nullopt;
  }
  return wide;
}

// UTF-16 as bytes of a code page; nullopt where a character has no form
// there.
std::optional<std::string> narrow(UINT code_page, std::wstring_view wide) {
  if (wide.size() > INT_MAX) return std::nullopt;
  const int in_size = static_cast<int>(wide.size());
  // UTF-8 takes neither a default character nor the best-fit flag.
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used = utf8 ? nullptr : &used_default;
  const int size =
      WideCharToMultiByte(code_page, flags, wide.data(), in_size, nullptr, 0, nullptr, used);
  if (size <= 0 || used_default) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(code_page, flags, wide.data(), in_size, text.data(), size, nullptr,
                          used) != size ||
      used_default) {
    return std::nullopt;
  }
  return text;
}

// UTF-16 in code page 932 when it comes back as itself from there. The bytes
// of a round trip need not be the ones converted: the NEC and IBM extensions
// hold some characters twice.
std::optional<std::string> exact_bytes(std::wstring_view wide) {
  auto bytes = narrow(kCodePage, wide);
  if (!bytes) return std::nullopt;
  const auto back = widen(kCodePage, *bytes);
  if (!back || *back != wide) return std::nullopt;
  return bytes;
}

}  // namespace

// The services keep no state between calls.
struct CodePage932::Converters {};

CodePage932::CodePage932() : converters_(std::make_unique<Converters>()) {}
CodePage932::~CodePage932() = default;

std::optional<std::string> CodePage932::host_to_utf8(std::string_view cp932) const {
  const auto wide = widen(kCodePage, cp932);
  if (!wide || !exact_bytes(*wide)) return std::nullopt;
  return narrow(CP_UTF8, *wide);
}

std::optional<std::string> CodePage932::host_from_utf8(std::string_view utf8) const {
  const auto wide = widen(CP_UTF8, utf8);
  if (!wide) return std::nullopt;
  return exact_bytes(*wide);
}

}  // namespace kumo::platform
