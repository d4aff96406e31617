// The line editor fed any keys in a field of any width and place: it never
// writes past the field's buffer and ends with RETURN or ESC (or when the
// keys run out).

#include "console/line_editor.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz_check.h"
#include "fuzz_keys.h"
#include "platform/sim/sim_machine.h"

using kumo::fuzz::check;
using namespace kumo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto max_length = input.ConsumeIntegralInRange<std::uint16_t>(1, 70);
  const auto column = input.ConsumeIntegralInRange<std::uint16_t>(0, 80 - max_length);
  const auto row = input.ConsumeIntegralInRange<std::uint16_t>(0, 25);
  const bool overwrite = input.ConsumeBool();
  std::string initial = input.ConsumeRandomLengthString(max_length);
  initial.erase(std::min(initial.find('\0'), initial.size()));
  const auto cursor =
      input.ConsumeIntegralInRange<std::uint16_t>(0, static_cast<std::uint16_t>(initial.size()));

  sim::SimMachine sim;
  sim.push_keys(fuzz::fuzzed_keys(input, 200));
  console::Console con{sim.machine()};
  // Exactly the field and its terminator, so that a write past it is seen.
  std::vector<char> buffer(max_length + 1U, '\0');
  std::memcpy(buffer.data(), initial.data(), initial.size());
  std::optional<bool> result;
  const auto end = sim::run(sim, [&](platform::Machine&) {
    result = console::edit_line(con, column, row, buffer.data(), max_length, cursor, overwrite);
  });
  check(!end.ended, "the editor never ends the program");
  if (!end.keys_exhausted) check(result.has_value(), "accepted or cancelled");
  check(std::memchr(buffer.data(), '\0', buffer.size()) != nullptr, "the text stays terminated");
  return 0;
}
