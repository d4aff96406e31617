#pragma once
// One word of a Windows command line, written so that CommandLineToArgvW
// (and the C runtimes) read it back as it was.

#include <string>
#include <string_view>

namespace kumo::platform::win32 {

// The word as it is when nothing in it needs protecting, else in quotes
// with its backslashes and quotes escaped.
void append_quoted(std::wstring& out, std::wstring_view word);
std::wstring quoted_word(std::wstring_view word);

}  // namespace kumo::platform::win32
