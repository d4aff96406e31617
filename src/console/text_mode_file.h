#pragma once
// Text-mode file access over DOS handles, as a DOS C runtime gives it: reading
// drops every CR and ends at the first Ctrl-Z; writing turns LF into CR LF.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kumo::console {

struct Console;

struct TextReader {
  static constexpr std::size_t kChunk = 512;  // bytes asked of each read

  std::optional<std::uint16_t> handle;  // none: not open
  bool at_end = false;
  std::array<char, kChunk> buffer{};  // the last chunk read, CRs dropped
  std::size_t length = 0;             // of the chunk in buffer
  std::size_t position = 0;           // of the first byte not yet taken
};

// Opens for reading; false when the file cannot be opened.
bool open_text(Console& con, TextReader& reader, std::string_view path);
// The next line with its LF, at most max_bytes bytes (a longer line comes in
// pieces). Empty at the end of the file.
std::string read_text_line(Console& con, TextReader& reader, std::size_t max_bytes);
void close_text(Console& con, TextReader& reader);

// Writes text with each LF as CR LF; false on a write error or a short write.
bool write_text(Console& con, std::uint16_t handle, std::string_view text);

}  // namespace kumo::console
