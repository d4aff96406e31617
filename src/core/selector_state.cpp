#include "core/selector_state.h"

#include <algorithm>

namespace kumo::core {

namespace {

void put16(std::span<std::uint8_t, kStateBytes> out, std::size_t at, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  out[at] = static_cast<std::uint8_t>(u & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(u >> 8);
}

std::int16_t get16(std::span<const std::uint8_t, kStateBytes> in, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(in[at] | in[at + 1] << 8));
}

// The record holds each code as the word its enum stands for.
template <class Code>
void put_code(std::span<std::uint8_t, kStateBytes> out, std::size_t at, Code code) {
  put16(out, at, static_cast<std::int16_t>(code));
}
template <class Code>
Code get_code(std::span<const std::uint8_t, kStateBytes> in, std::size_t at) {
  return static_cast<Code>(get16(in, at));
}

}  // namespace

std::array<std::uint8_t, kStateBytes> encode_state(const SelectorState& s) {
  std::array<std::uint8_t, kStateBytes> out{};
  put_code(out, 0, s.command);
  put16(out, 2, s.options);
  put_code(out, 4, s.action_window);
  put16(out, 6, s.cursor_row);
  put_code(out, 8, s.window);
  put16(out, 10, s.page);
  put16(out, 12, s.last_page);
  put16(out, 14, s.entry_count);
  put16(out, 16, s.last_page_rows);
  std::copy(s.saved_function_key.begin(), s.saved_function_key.end(), out.begin() + 18);
  put_code(out, 34, s.sort_mode);
  return out;
}

SelectorState decode_state(std::span<const std::uint8_t, kStateBytes> in) {
  SelectorState s;
  s.command = get_code<CommandCode>(in, 0);
  s.options = get16(in, 2);
  s.action_window = get_code<ListWindow>(in, 4);
  s.cursor_row = get16(in, 6);
  s.window = get_code<ListWindow>(in, 8);
  s.page = get16(in, 10);
  s.last_page = get16(in, 12);
  s.entry_count = get16(in, 14);
  s.last_page_rows = get16(in, 16);
  std::copy(in.begin() + 18, in.begin() + 34, s.saved_function_key.begin());
  s.sort_mode = get_code<SortMode>(in, 34);
  return s;
}

}  // namespace kumo::core
