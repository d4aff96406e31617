// Code page 932 through the Windows code page services (wide_text.h, which
// checks each conversion by a round trip).
#include "platform/code_page.h"
#include "platform/win32/wide_text.h"

namespace kumo::platform {

// The services keep no state between calls.
struct CodePage932::Converters {};

CodePage932::CodePage932() : converters_(std::make_unique<Converters>()) {}
CodePage932::~CodePage932() = default;

std::optional<std::string> CodePage932::host_to_utf8(std::string_view cp932) const {
  const auto wide = win32::wide_of(cp932);
  // Only text that comes back as itself: sjis_of checks the round trip.
  if (!wide || !win32::sjis_of(*wide)) return std::nullopt;
  return win32::exact_utf8_of(*wide);
}

std::optional<std::string> CodePage932::host_from_utf8(std::string_view utf8) const {
  const auto wide = win32::wide_of_utf8(utf8);
  if (!wide) return std::nullopt;
  return win32::sjis_of(*wide);
}

}  // namespace kumo::platform
