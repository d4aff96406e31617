// The loader's block with any bytes, as both sides read it: the loader's
// command tail, and the selector's state record and hand-over. A record read
// and stored again leaves the block as it was; a command the selector hands
// over comes back to the loader as the same words.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/loader_link.h"
#include "core/selector.h"
#include "fuzz_check.h"
#include "loader/posix/loader_block.h"
#include "platform/command_tail.h"
#include "platform/command_words.h"
#include "platform/sim/sim_machine.h"

using kumo::fuzz::check;
using namespace kumo;

namespace {

void loader_side(std::span<const std::uint8_t> bytes) {
  static_cast<void>(platform::read_command_tail(bytes));
  loader::LoaderBlock block;
  if (!loader::create_loader_block(block)) return;
  std::copy_n(bytes.begin(), std::min(bytes.size(), block.size), block.bytes);
  static_cast<void>(loader::block_status(block));
  static_cast<void>(platform::read_command_tail(block.view()));
  loader::destroy_loader_block(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto block_size = input.ConsumeIntegralInRange<std::size_t>(0, 0x400);
  const auto state_offset = input.ConsumeIntegral<std::uint16_t>();
  const auto state_size = input.ConsumeIntegral<std::uint16_t>();
  const auto status = input.ConsumeIntegral<std::uint8_t>();
  const auto asked = input.ConsumeIntegralInRange<std::uint16_t>(0, 64);
  const std::string command = input.ConsumeRandomLengthString(140);
  const std::vector<std::uint8_t> filler = input.ConsumeRemainingBytes<std::uint8_t>();
  loader_side(filler);

  sim::SimMachine sim;
  sim.make_loader_block(status, state_size);
  auto& block = *sim.loader_block;
  std::copy_n(filler.begin(), std::min(filler.size(), block.size() - sim::kStateAreaAt),
              block.begin() + sim::kStateAreaAt);
  block[core::kStateOffsetAt] = static_cast<std::uint8_t>(state_offset & 0xFF);
  block[core::kStateOffsetAt + 1] = static_cast<std::uint8_t>(state_offset >> 8);
  block.resize(block_size);

  core::Selector sel{sim.machine()};
  const auto end = sim::run(sim, [&](platform::Machine&) {
    if (!core::open_loader_block(sel)) return;
    const std::vector<std::uint8_t> before = *sim.loader_block;
    core::load_state(sel, asked);
    core::store_state(sel, asked);
    check(*sim.loader_block == before, "a record read and stored again changes nothing");

    check(core::hand_over(sel, command), "a found block takes the command");
    const std::string_view line = std::string_view(command).substr(0, command.find('\0'));
    const auto tail = platform::read_command_tail(*sim.loader_block);
    if (line.size() <= core::kTailCommandBytes && line.find('\r') == std::string_view::npos) {
      // Blanks part the words, quotes group them, on both sides alike.
      const auto words = platform::command_words(line);
      if (line.empty()) {
        check(tail && tail->shell, "the empty command is the shell");
      } else if (!words.empty()) {
        check(tail && !tail->shell && tail->words == words, "the loader reads the same words");
      }
    }
  });
  check(!end.ended && !end.keys_exhausted, "the block's users neither end nor wait");
  return 0;
}
