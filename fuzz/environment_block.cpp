// Environment blocks of any bytes, and blocks built from any strings: every
// look-up stays inside the block and the two look-ups agree.

#include "platform/environment_block.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/environment.h"
#include "fuzz_check.h"
#include "platform/sim/sim_machine.h"

using kumo::fuzz::check;
using namespace kumo;

namespace {

void look_up(console::Console& con, std::string_view name) {
  const std::string* found = console::find_environment(con, name);
  const std::string copy = found ? *found : std::string();
  std::string out = "unchanged";
  const bool got = console::get_environment(con, name, out);
  check(got == (found != nullptr), "get_environment finds what find_environment finds");
  check(got ? out == copy : out == "unchanged", "the value, or the buffer untouched");
  check(copy.find('\0') == std::string::npos, "a value ends at its terminator");
  check(copy.size() <= console::environment_segment(con).size(), "a value lies inside the block");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool built = input.ConsumeBool();
  const std::string name = input.ConsumeRandomLengthString(12);

  sim::SimMachine sim;
  if (built) {
    std::vector<std::string> strings(input.ConsumeIntegralInRange<std::size_t>(0, 8));
    for (std::string& s : strings) s = input.ConsumeRandomLengthString(40);
    const std::string path = input.ConsumeRandomLengthString(70);
    sim.set_environment_bytes(platform::make_environment_block(strings, path));
  } else {
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    sim.set_environment_bytes({bytes.begin(), bytes.end()});
  }
  console::Console con{sim.machine()};
  const auto end = sim::run(sim, [&](platform::Machine&) {
    for (const char* known : {"KUMO", "TMP", "COMSPEC", "EDITOR", "PAGER", "QXDEF"}) {
      look_up(con, known);
    }
    look_up(con, name);
    const std::string path = console::program_path(con);
    check(path.find('\0') == std::string::npos, "the program path ends at its terminator");
  });
  check(!end.ended && !end.keys_exhausted, "look-ups neither end nor wait");
  return 0;
}
