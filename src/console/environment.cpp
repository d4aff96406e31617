#include "console/environment.h"

#include <algorithm>

#include "console/console.h"

namespace kumo::console {

namespace {

bool is_blank(std::uint8_t c) {
  return c == ' ' || c == '\t';
}

// The zero-terminated string at `from`; one that runs to the end of the
// block ends there.
std::string_view string_at(std::span<const std::uint8_t> block, std::size_t from) {
  if (from >= block.size()) return {};
  const auto rest = block.subspan(from);
  const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
  return {reinterpret_cast<const char*>(rest.data()), static_cast<std::size_t>(end - rest.begin())};
}

// Where the value starts when `entry` is the string of `name`, else npos.
std::size_t value_start(std::string_view entry, std::string_view name) {
  if (!entry.starts_with(name)) return std::string_view::npos;
  std::size_t at = name.size();
  // Only '=' after the blanks makes this the variable itself and not a
  // longer name that merely begins with it (TMPDIR for TMP).
  while (at < entry.size() && is_blank(static_cast<std::uint8_t>(entry[at]))) ++at;
  if (at >= entry.size() || entry[at] != '=') return std::string_view::npos;
  while (at < entry.size() && (entry[at] == '=' || is_blank(static_cast<std::uint8_t>(entry[at]))))
    ++at;
  return at;
}

}  // namespace

std::span<const std::uint8_t> environment_segment(Console& con) {
  return con.machine.environment.block();
}

std::string program_path(Console& con) {
  const auto block = environment_segment(con);
  for (std::size_t i = 0; i + 1 < block.size(); ++i) {
    if (block[i] == 0 && block[i + 1] == 0) {
      // The strings' end, then the 16-bit count, then the path.
      return std::string(string_at(block, i + 4));
    }
  }
  return {};
}

const std::string* find_environment(Console& con, std::string_view name) {
  // An empty name would answer the first string that begins with '='.
  if (name.empty()) return nullptr;
  const auto block = environment_segment(con);
  std::size_t at = 0;
  while (at < block.size() && block[at] != 0) {
    const std::string_view entry = string_at(block, at);
    if (const std::size_t start = value_start(entry, name); start != std::string_view::npos) {
      // DOS keeps no empty variable (SET X= removes X): a value of nothing,
      // or of blanks alone, leaves the name unset and the search goes on.
      const std::string_view value = entry.substr(start);
      if (std::all_of(value.begin(), value.end(),
                      [](char c) { return is_blank(static_cast<std::uint8_t>(c)); })) {
        at += entry.size() + 1;
        continue;
      }
      con.environment_value.assign(value);
      return &con.environment_value;
    }
    at += entry.size() + 1;
  }
  return nullptr;
}

int get_environment(Console& con, std::string_view name, std::string& out) {
  const std::string* value = find_environment(con, name);
  if (value == nullptr) return 0;
  out = *value;
  return 1;
}

std::uint16_t dos_open(Console& con, std::string_view path, std::uint8_t mode) {
  const auto opened = con.machine.files.open(path, mode);
  return opened.ok() ? opened.value : std::uint16_t{0};
}

void dos_close(Console& con, std::uint16_t handle) {
  (void)con.machine.files.close(handle);
}

std::uint16_t load_text_file(Console& con, std::string_view path, std::uint16_t max_bytes,
                             std::uint16_t segment) {
  const std::span<std::uint8_t> block = con.machine.memory.bytes(segment);
  // The terminating zero needs a byte of the block too.
  if (block.empty()) return 0;
  const std::size_t limit = std::min<std::size_t>(max_bytes, block.size() - 1);

  const std::uint16_t handle = dos_open(con, path, 0);
  if (handle == 0) return 0;
  std::size_t loaded = 0;
  // A host may hand a file over in more than one read; DOS would give all.
  while (loaded < limit) {
    const auto got = con.machine.files.read(handle, block.subspan(loaded, limit - loaded));
    if (!got.ok()) {
      dos_close(con, handle);
      return 0;
    }
    if (got.value == 0) break;
    loaded += got.value;
  }
  block[loaded] = 0;
  dos_close(con, handle);
  return static_cast<std::uint16_t>(loaded);
}

std::uint32_t find_key_value(Console& con, std::uint16_t segment, std::uint32_t offset,
                             std::string_view key, std::span<char> value) {
  if (key.empty()) return 0;
  const std::span<const std::uint8_t> text = con.machine.memory.bytes(segment);
  const std::size_t end = text.size();
  std::size_t at = offset;
  for (;;) {
    while (at < end && is_blank(text[at])) ++at;
    // The comparison stops at the first differing byte, so it never runs on
    // past the text's zero (a key holds none).
    std::size_t same = 0;
    while (same < key.size() && at + same < end &&
           text[at + same] == static_cast<std::uint8_t>(key[same]))
      ++same;
    if (same == key.size()) break;
    // The search for the line's end starts where the comparison did, so a
    // line whose first byte after the blanks is its LF is not skipped.
    while (at < end && text[at] != '\n' && text[at] != 0) ++at;
    if (at >= end || text[at] == 0) return 0;
    ++at;
  }

  std::size_t from = at + key.size();
  std::size_t stored = 0;
  const std::size_t room = value.empty() ? 0 : value.size() - 1;
  for (; from < end; ++from) {
    const std::uint8_t c = text[from];
    if (c == '\r' || c == 0 || c == ';') break;
    if (c == '\t') continue;
    // Only the first bytes count; the rest of the value is passed over.
    if (stored < room) value[stored++] = static_cast<char>(c);
  }
  if (!value.empty()) value[stored] = '\0';
  return static_cast<std::uint32_t>(from);
}

}  // namespace kumo::console
