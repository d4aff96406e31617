#include "console/clock_display.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "platform/sim/sim_machine.h"

namespace kumo::console {
namespace {

TEST(ClockNumbers, TwoDigitsPutsTensFirst) {
  struct Case {
    std::uint16_t number;
    const char* text;
  };
  for (const Case& c : {Case{0, "00"}, Case{5, "05"}, Case{9, "09"}, Case{10, "10"}, Case{59, "59"},
                        Case{99, "99"}}) {
    const auto digits = two_digits(c.number);
    EXPECT_EQ(std::string(digits.data(), 2), c.text) << c.number;
  }
}

TEST(ClockNumbers, FormatDecimalRightJustifiesWithBlanks) {
  struct Case {
    std::uint32_t number;
    const char* field;  // nine characters
  };
  for (const Case& c :
       {Case{0, "        0"}, Case{1, "        1"}, Case{1994, "     1994"},
        Case{10000, "    10000"}, Case{100000, "   100000"}, Case{655359999, "655359999"}}) {
    std::array<char, 10> out;
    out.fill('x');
    format_decimal(c.number, out);
    EXPECT_EQ(std::string(out.data(), 9), c.field) << c.number;
    EXPECT_EQ(out[9], '\0') << c.number;
  }
}

TEST(ClockNumbers, FormatDecimalPastSixteenBitQuotientIsEmpty) {
  for (std::uint32_t number : {655360000u, 700000000u, 0xFFFFFFFFu}) {
    std::array<char, 10> out;
    out.fill('x');
    format_decimal(number, out);
    EXPECT_EQ(out[0], '\0') << number;
  }
}

TEST(ClockNumbers, RemoveBlanksInPlace) {
  struct Case {
    const char* source;
    const char* result;
  };
  for (const Case& c : {Case{"     1994", "1994"}, Case{"a b  c ", "abc"}, Case{"", ""},
                        Case{"   ", ""}, Case{"1994", "1994"}, Case{"\t1 9", "\t19"}}) {
    std::array<char, 16> buffer{};
    std::copy_n(c.source, std::char_traits<char>::length(c.source) + 1, buffer.begin());
    remove_blanks(buffer.data(), buffer.data());
    EXPECT_STREQ(buffer.data(), c.result) << '"' << c.source << '"';
  }
}

TEST(ClockNumbers, RemoveBlanksStopsAfterTheZeroByte) {
  const char source[] = {' ', 'a', ' ', 'b', '\0', 'z', ' ', 'z', '\0'};
  std::array<char, 8> destination;
  destination.fill('x');
  remove_blanks(source, destination.data());
  EXPECT_EQ(std::string(destination.data(), 5), std::string("ab\0xx", 5));
}

// The title line as the list screen leaves it: blanks in TITLE_COLOR's
// attribute (green, reverse).
struct ClockScreen : ::testing::Test {
  static constexpr std::uint16_t kTitleAttr = 0x85;
  sim::SimMachine sim;
  Console con{sim.machine()};
  ClockScreen() {
    for (int column = 1; column <= 80; ++column) {
      sim.planes[1][static_cast<std::size_t>(column - 1)] = kTitleAttr;
    }
  }
};

TEST_F(ClockScreen, ShowTimeDrawsTwoDigitFields) {
  struct Case {
    dos::ClockTime time;
    const char* text;
  };
  for (const Case& c : {Case{{9, 5, 7, 99}, "09:05:07"}, Case{{0, 0, 0, 0}, "00:00:00"},
                        Case{{23, 59, 59, 0}, "23:59:59"}, Case{{12, 30, 0, 0}, "12:30:00"}}) {
    sim.set_clock({1994, 3, 7}, c.time);
    show_time(con, 72, 1);
    EXPECT_EQ(sim::text_row(sim, 1), std::string(71, ' ') + c.text + " ") << c.text;
    EXPECT_STREQ(con.clock.time_text.data(), c.text);
  }
  EXPECT_EQ(sim.idle_calls, 4u);
}

TEST_F(ClockScreen, ShowDateDrawsYearMonthDay) {
  struct Case {
    dos::ClockDate date;
    const char* text;
  };
  for (const Case& c : {Case{{1994, 3, 7}, "1994/03/07"}, Case{{1980, 1, 1}, "1980/01/01"},
                        Case{{2000, 10, 5}, "2000/10/05"}, Case{{2099, 12, 31}, "2099/12/31"}}) {
    sim.set_clock(c.date, {9, 5, 7, 0});
    show_date(con, 60, 1);
    EXPECT_EQ(sim::text_row(sim, 1), std::string(59, ' ') + c.text + std::string(11, ' '))
        << c.text;
  }
  EXPECT_EQ(sim.idle_calls, 0u);
}

TEST_F(ClockScreen, TitleLineKeepsItsAttributes) {
  show_date(con, 60, 1);
  show_time(con, 72, 1);
  EXPECT_EQ(sim::text_row(sim, 1), std::string(59, ' ') + "1994/03/07  09:05:07 ");
  EXPECT_EQ(sim::attr_row(sim, 1), std::vector<std::uint8_t>(80, kTitleAttr));
}

// A clock that looks at the screen when the idle call comes: resident
// programs (and the host's frame) run there, so the time must be ready in
// its text but not yet drawn.
struct WatchedClock final : platform::Clock {
  platform::Clock& inner;
  sim::SimMachine& sim;
  Console* con = nullptr;
  std::string text_at_idle, screen_at_idle;
  WatchedClock(platform::Clock& c, sim::SimMachine& s) : inner(c), sim(s) {}
  dos::ClockTime time() override { return inner.time(); }
  dos::ClockDate date() override { return inner.date(); }
  void idle() override {
    text_at_idle = con->clock.time_text.data();
    screen_at_idle = sim::text_row(sim, 1).substr(71, 8);
    inner.idle();
  }
};

TEST(ClockIdle, ComesAfterTheTextIsFilledAndBeforeItIsDrawn) {
  sim::SimMachine sim;
  platform::Machine& base = sim.machine();
  WatchedClock clock(base.clock, sim);
  platform::Machine machine{
      base.screen, base.keyboard,      base.buzzer, base.files, base.memory, base.environment,
      base.loader, base.function_keys, base.hooks,  clock,      base.process};
  Console con(machine);
  clock.con = &con;
  sim.set_clock({1994, 3, 7}, {21, 45, 30, 0});
  show_time(con, 72, 1);
  EXPECT_EQ(clock.text_at_idle, "21:45:30");
  EXPECT_EQ(clock.screen_at_idle, "        ");
  EXPECT_EQ(sim::text_row(sim, 1).substr(71, 8), "21:45:30");
  EXPECT_EQ(sim.idle_calls, 1u);
}

}  // namespace
}  // namespace kumo::console
