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

}  // namespace

std::array<std::uint8_t, kStateBytes> encode_state(const SelectorState& s) {
  std::array<std::uint8_t, kStateBytes> out{};
  put16(out, 0, s.command);
  put16(out, 2, s.options);
  put16(out, 4, s.action_window);
  put16(out, 6, s.cursor_row);
  put16(out, 8, s.window);
  put16(out, 10, s.page);
  put16(out, 12, s.last_page);
  put16(out, 14, s.entry_count);
  put16(out, 16, s.last_page_rows);
  std::copy(s.saved_function_key.begin(), s.saved_function_key.end(), out.begin() + 18);
  put16(out, 34, s.sort_mode);
  return out;
}

SelectorState decode_state(std::span<const std::uint8_t, kStateBytes> in) {
  SelectorState s;
  s.command = get16(in, 0);
  s.options = get16(in, 2);
  s.action_window = get16(in, 4);
  s.cursor_row = get16(in, 6);
  s.window = get16(in, 8);
  s.page = get16(in, 10);
  s.last_page = get16(in, 12);
  s.entry_count = get16(in, 14);
  s.last_page_rows = get16(in, 16);
  std::copy(in.begin() + 18, in.begin() + 34, s.saved_function_key.begin());
  s.sort_mode = get16(in, 34);
  return s;
}

}  // namespace kumo::core
