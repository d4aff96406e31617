#include "platform/win32/argument_quoting.h"

namespace kumo::platform::win32 {

void append_quoted(std::wstring& out, std::wstring_view word) {
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    out += word;
    return;
  }
  // Backslashes count only before a quote: there they are doubled, and one
  // more escapes the quote itself.
  out += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
}

std::wstring quoted_word(std::wstring_view word) {
  std::wstring out;
  append_quoted(out, word);
  return out;
}

}  // namespace kumo::platform::win32
