#include "console/clock_display.h"

#include <algorithm>
#include <string_view>

#include "console/console.h"
#include "console/text_screen.h"

namespace kumo::console {

namespace {

void put_two_digits(char* at, std::uint16_t number) {
  const auto digits = two_digits(number);
  at[0] = digits[0];
  at[1] = digits[1];
}

}  // namespace

void show_time(Console& con, std::uint16_t column, std::uint16_t row) {
  const auto now = con.machine.clock.time();
  auto& text = con.clock.time_text;
  put_two_digits(&text[0], now.hour);
  put_two_digits(&text[3], now.minute);
  put_two_digits(&text[6], now.second);
  // Resident programs get their time while the key loop waits.
  con.machine.clock.idle();
  put_string(con, column, row, std::string_view(text.data()));
}

void show_date(Console& con, std::uint16_t column, std::uint16_t row) {
  std::array<char, 64> scratch;
  zero_fill(scratch);
  const auto today = con.machine.clock.date();
  format_decimal(today.year, std::span<char, 10>(scratch.data(), 10));
  remove_blanks(scratch.data(), scratch.data());
  auto& text = con.clock.date_text;
  std::copy_n(scratch.begin(), 4, text.begin());
  put_two_digits(&text[5], today.month);
  put_two_digits(&text[8], today.day);
  put_string(con, column, row, std::string_view(text.data()));
}

std::array<char, 2> two_digits(std::uint16_t number) {
  return {static_cast<char>('0' + number / 10), static_cast<char>('0' + number % 10)};
}

void format_decimal(std::uint32_t number, std::span<char, 10> out) {
  // The field is made of two 16-bit halves, so a quotient past 16 bits has no
  // field at all.
  const std::uint32_t quotient = number / 10000;
  if (quotient > 0xFFFF) {
    out[0] = '\0';
    return;
  }
  const std::uint32_t remainder = number % 10000;
  constexpr std::array<std::uint32_t, 5> kHighPlaces{10000, 1000, 100, 10, 1};
  constexpr std::array<std::uint32_t, 4> kLowPlaces{1000, 100, 10, 1};
  std::size_t at = 0;
  bool leading = true;
  auto emit = [&](std::uint32_t digit) {
    if (digit != 0) leading = false;
    out[at++] = leading ? ' ' : static_cast<char>('0' + digit);
  };
  for (auto place : kHighPlaces) emit(quotient / place % 10);
  for (auto place : kLowPlaces) emit(remainder / place % 10);
  if (out[8] == ' ') out[8] = '0';
  out[9] = '\0';
}

void remove_blanks(const char* source, char* destination) {
  // Forward copy: the destination never overtakes the source, so in place works.
  for (;; ++source) {
    const char c = *source;
    if (c == ' ') continue;
    *destination++ = c;
    if (c == '\0') return;
  }
}

void zero_fill(std::span<char> buffer) {
  std::fill(buffer.begin(), buffer.end(), '\0');
}

}  // namespace kumo::console
