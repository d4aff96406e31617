#pragma once
// The date and the running clock of the title line, and the small number
// helpers they use.

#include <array>
#include <cstdint>
#include <span>

namespace kumo::console {

struct Console;

// Reads the time, gives the idle call, draws "hh:mm:ss" (characters only).
void show_time(Console& con, std::uint16_t column, std::uint16_t row);
// Reads the date, draws "yyyy/mm/dd" (characters only).
void show_date(Console& con, std::uint16_t column, std::uint16_t row);

// "0" + n / 10 and "0" + n % 10.
std::array<char, 2> two_digits(std::uint16_t number);
// A 9-character right-justified decimal field and a zero byte (10 bytes);
// for 655,360,000 and above only the zero byte.
void format_decimal(std::uint32_t number, std::span<char, 10> out);
// Copies up to and including the zero byte, dropping blanks; in place allowed.
void remove_blanks(const char* source, char* destination);
void zero_fill(std::span<char> buffer);

}  // namespace kumo::console
