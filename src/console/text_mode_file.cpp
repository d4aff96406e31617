#include "console/text_mode_file.h"

#include <algorithm>
#include <array>
#include <span>

#include "console/console.h"
#include "console/environment.h"

namespace kumo::console {

namespace {

constexpr std::size_t kReadChunk = 512;
// Small enough that a chunk's count always fits the 16-bit result of a write.
constexpr std::size_t kWriteChunk = 4096;

// Takes the next chunk of the file into the reader's buffer, CRs dropped. A
// Ctrl-Z or a read error ends the file as the end of its bytes does.
void refill(Console& con, TextReader& reader) {
  reader.buffer.clear();
  reader.position = 0;
  std::array<std::uint8_t, kReadChunk> chunk{};
  const auto got = con.machine.files.read(reader.handle, chunk);
  if (!got.ok() || got.value == 0) {
    reader.at_end = true;
    return;
  }
  for (std::size_t i = 0; i < got.value; ++i) {
    const std::uint8_t c = chunk[i];
    if (c == 0x1A) {
      reader.at_end = true;
      return;
    }
    if (c != '\r') reader.buffer.push_back(static_cast<char>(c));
  }
}

}  // namespace

bool open_text(Console& con, TextReader& reader, std::string_view path) {
  reader = TextReader{};
  reader.handle = dos_open(con, path, 0);
  return reader.handle != 0;
}

std::string read_text_line(Console& con, TextReader& reader, std::size_t max_bytes) {
  std::string line;
  if (reader.handle == 0) return line;
  while (line.size() < max_bytes) {
    if (reader.position >= reader.buffer.size()) {
      if (reader.at_end) break;
      refill(con, reader);
      continue;
    }
    const char c = reader.buffer[reader.position++];
    line.push_back(c);
    if (c == '\n') break;
  }
  return line;
}

void close_text(Console& con, TextReader& reader) {
  if (reader.handle != 0) dos_close(con, reader.handle);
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
