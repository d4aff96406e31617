#pragma once
// Code page 932 (Shift_JIS with the NEC and IBM extensions) and Unicode, both
// ways. Each host converts with its own service (iconv on POSIX,
// MultiByteToWideChar and WideCharToMultiByte on Windows); what the hosts
// share is here and in code_page.cpp.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kumo::platform {

// Holds the host's converters, opened once, so that converting many names or
// the cells of a screen row costs no set-up per call. Conversions are exact:
// a byte sequence that is no code page 932 text, or a character that code
// page 932 lacks, gives nullopt, never a replacement character.
class CodePage932 {
 public:
  CodePage932();
  ~CodePage932();
  CodePage932(const CodePage932&) = delete;
  CodePage932& operator=(const CodePage932&) = delete;

  std::optional<std::string> to_utf8(std::string_view cp932) const;
  std::optional<std::string> from_utf8(std::string_view utf8) const;

  // The one code point of one character (a single byte or a lead and trail
  // pair); nullopt when the bytes are not exactly one character.
  std::optional<char32_t> code_point(std::string_view cp932) const;

 private:
  // The host's part: text beyond ASCII, which the shared part passes on.
  struct Converters;
  std::optional<std::string> host_to_utf8(std::string_view cp932) const;
  std::optional<std::string> host_from_utf8(std::string_view utf8) const;

  std::unique_ptr<Converters> converters_;
};

}  // namespace kumo::platform
