#include "core/selector_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace kumo::core {
namespace {

// Every field differs from the others, and every 16-bit field has distinct
// low and high bytes, so a field at the wrong offset or in the wrong byte
// order shows in the bytes.
SelectorState fixture_state() {
  SelectorState s;
  s.command = static_cast<CommandCode>(0x0104);
  s.options = -2;  // FE FF
  s.action_window = static_cast<ListWindow>(0x0210);
  s.cursor_row = 0x1234;
  s.window = static_cast<ListWindow>(-32768);  // 00 80
  s.page = 0x7FFF;
  s.last_page = 0x0A0B;
  s.entry_count = 0x03FF;
  s.last_page_rows = -257;  // FF FE
  s.saved_function_key = {'E',  'X',  'I',  'T',  ' ',  0x0D, 0x0A, 0x00,
                          0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8};
  s.sort_mode = static_cast<SortMode>(0x0203);
  return s;
}

constexpr std::array<std::uint8_t, kStateBytes> kFixtureBytes = {
    0x04, 0x01,                                                  // 0 command
    0xFE, 0xFF,                                                  // 2 options
    0x10, 0x02,                                                  // 4 action_window
    0x34, 0x12,                                                  // 6 cursor_row
    0x00, 0x80,                                                  // 8 window
    0xFF, 0x7F,                                                  // 10 page
    0x0B, 0x0A,                                                  // 12 last_page
    0xFF, 0x03,                                                  // 14 entry_count
    0xFF, 0xFE,                                                  // 16 last_page_rows
    'E',  'X',  'I',  'T',  ' ',  0x0D, 0x0A, 0x00,              // 18 saved_function_key
    0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0x03, 0x02,  // 34 sort_mode
};

TEST(SelectorStateRecord, EncodesEveryFieldLittleEndianAtItsOffset) {
  EXPECT_EQ(encode_state(fixture_state()), kFixtureBytes);
}

TEST(SelectorStateRecord, DecodesEveryFieldFromItsOffset) {
  EXPECT_EQ(decode_state(kFixtureBytes), fixture_state());
}

TEST(SelectorStateRecord, BytesSurviveDecodeAndEncode) {
  // Each of the 36 bytes distinct, high bit set in many: no byte may be
  // dropped, moved or sign-extended into its neighbour.
  std::array<std::uint8_t, kStateBytes> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(0x80 + i * 3);
  }
  EXPECT_EQ(encode_state(decode_state(bytes)), bytes);
}

TEST(SelectorStateRecord, ExtremeValuesRoundTrip) {
  SelectorState s;
  s.command = static_cast<CommandCode>(-1);
  s.options = 0xFF;
  s.cursor_row = -4;
  s.page = -32768;
  s.last_page = 32767;
  s.saved_function_key.fill(0xFF);
  s.sort_mode = static_cast<SortMode>(-1);
  EXPECT_EQ(decode_state(encode_state(s)), s);
}

}  // namespace
}  // namespace kumo::core
