#include "console/text_mode_file.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "console/console.h"
#include "console/file_services.h"

namespace kumo::console {

namespace {

// Small enough that a chunk's count always fits the 16-bit result of a write.
constexpr std::size_t kWriteChunk = 4096;

// Takes the next chunk of the file into the reader's buffer, CRs dropped. A
// Ctrl-Z or a read error ends the file as the end of its bytes does. A short
// count is only what one read gave: the end is a count of 0.
void refill(Console& con, TextReader& reader) {
  reader.position = 0;
  reader.length = 0;
  char* bytes = reader.buffer.data();
  const auto got = con.machine.files.read(
      *reader.handle, std::span(reinterpret_cast<std::uint8_t*>(bytes), reader.buffer.size()));
  if (!got.ok() || got.value == 0) {
    reader.at_end = true;
    return;
  }
  std::size_t length = got.value;
  if (const void* stop = std::memchr(bytes, 0x1A, length)) {
    length = static_cast<std::size_t>(static_cast<const char*>(stop) - bytes);
    reader.at_end = true;
  }
  // The runs between CRs move down in place.
  std::size_t kept = 0;
  for (std::size_t from = 0; from < length;) {
    const void* cr = std::memchr(bytes + from, '\r', length - from);
    const std::size_t next =
        cr == nullptr ? length : static_cast<std::size_t>(static_cast<const char*>(cr) - bytes);
    if (kept != from) std::memmove(bytes + kept, bytes + from, next - from);
    kept += next - from;
    from = next + 1;
  }
  reader.length = kept;
}

}  // namespace

bool open_text(Console& con, TextReader& reader, std::string_view path) {
  reader = TextReader{};
  reader.handle = dos_open(con, path, 0);
  return reader.handle.has_value();
}

std::string read_text_line(Console& con, TextReader& reader, std::size_t max_bytes) {
  std::string line;
  if (!reader.handle) return line;
  while (line.size() < max_bytes) {
    if (reader.position >= reader.length) {
      if (reader.at_end) break;
      refill(con, reader);
      continue;
    }
    const std::string_view rest =
        std::string_view(reader.buffer.data() + reader.position, reader.length - reader.position)
            .substr(0, max_bytes - line.size());
    const std::size_t lf = rest.find('\n');
    const std::size_t take = lf == std::string_view::npos ? rest.size() : lf + 1;
    line.append(rest.substr(0, take));
    reader.position += take;
    if (lf != std::string_view::npos) break;
  }
  return line;
}

void close_text(Console& con, TextReader& reader) {
  if (reader.handle) dos_close(con, *reader.handle);
  reader = TextReader{};
}

bool write_text(Console& con, std::uint16_t handle, std::string_view text) {
  std::string out;
  out.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  for (const char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  // A write of no bytes would truncate the file at its position: never ask.
  for (std::size_t at = 0; at < out.size(); at += kWriteChunk) {
    const std::size_t count = std::min(kWriteChunk, out.size() - at);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(out.data()) + at, count);
    const auto written = con.machine.files.write(handle, bytes);
    if (!written.ok() || written.value != count) return false;
  }
  return true;
}

}  // namespace kumo::console
