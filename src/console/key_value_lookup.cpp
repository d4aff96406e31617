#include "console/key_value_lookup.h"

#include "console/console.h"

namespace kumo::console {

namespace {

bool is_blank(std::uint8_t c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::optional<std::uint32_t> find_key_value(Console& con, std::uint16_t segment,
                                            std::uint32_t offset, std::string_view key,
                                            std::span<char> value) {
  if (key.empty()) return std::nullopt;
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
    if (at >= end || text[at] == 0) return std::nullopt;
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
