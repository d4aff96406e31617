// A batch file of any lines checked for its errorlevel blocks, and the order
// test over any numbers against its plain meaning.

#include "actions/errorlevel_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/selector.h"
#include "fuzz_check.h"
#include "platform/sim/sim_machine.h"

using kumo::fuzz::check;
using namespace kumo;

namespace {

bool falls(const std::vector<std::int32_t>& numbers, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = i + 1; j < count; ++j) {
      if (static_cast<std::uint32_t>(numbers[i]) <= static_cast<std::uint32_t>(numbers[j])) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::int32_t> numbers(input.ConsumeIntegralInRange<std::size_t>(0, 12));
  for (std::int32_t& n : numbers) n = input.ConsumeIntegral<std::int32_t>();
  const auto count = input.ConsumeIntegralInRange<std::size_t>(0, numbers.size());
  check(actions::check_block_order(numbers, count) == falls(numbers, count),
        "in order exactly when every number is above each one after it");

  sim::SimMachine sim;
  sim.files().put("BAT/T.BAT", input.ConsumeRemainingBytesAsString());
  core::Selector sel{sim.machine()};
  sel.geometry = {25, 23, 20};
  sel.batch_directory = "A:\\BAT";
  const std::size_t blocks = sim.memory.live_blocks();
  const auto end =
      sim::run(sim, [&](platform::Machine&) { actions::check_errorlevels(sel, "A:\\BAT\\T.BAT"); });
  check(!end.ended && !end.keys_exhausted, "the check neither ends nor waits");
  check(sim.memory.live_blocks() == blocks, "every block is given back");
  return 0;
}
