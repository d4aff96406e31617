#pragma once
// Shift_JIS (code page 932), UTF-8 and the UTF-16 of the Win32 API. Nothing is
// replaced on the way: a byte or character with no form on the other side
// gives nullopt, so a name is never changed into another name.

#include <optional>
#include <string>
#include <string_view>

namespace kumo::platform::win32 {

std::optional<std::wstring> wide_of(std::string_view sjis);
std::optional<std::string> sjis_of(std::wstring_view wide);

// UTF-8 and UTF-16; nullopt at an invalid sequence or a lone surrogate.
std::optional<std::wstring> wide_of_utf8(std::string_view utf8);
std::optional<std::string> exact_utf8_of(std::wstring_view wide);

}  // namespace kumo::platform::win32
