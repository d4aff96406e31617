// A restart of the selector, from its fork to its first complete frame on a
// pseudo-terminal, against the floor of the scan on the same 1023 files. As
// in a session, the restarts come after a selector that handed a batch file
// over.
//
// Besides the floor loop itself, the floor as a process: this program started
// again the same way, scanning like the floor and ringing the bell, which is
// the least any restart can cost on this machine.
// KUMO_SELECTOR_B=<another kumo-selector> sets that one's restarts beside.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "batch_files.h"
#include "first_frame.h"
#include "selector_b.h"
#include "selector_pty.h"
#include "target_report.h"

namespace {

using namespace kumo::bench;

SelectorSetup& setup() {
  static SelectorSetup shared;
  return shared;
}

// Files of their own for the restarts after a directory change: a change
// leaves the directory unlike what the last hand-over kept, and every
// restart after it would list the directory again.
SelectorSetup& changing_setup() {
  static SelectorSetup own;
  return own;
}

void BM_FloorListOpenReadClose(benchmark::State& state) {
  const std::string directory = setup().files.batch_directory().string();
  if (list_open_read_close(directory) == 0) {
    state.SkipWithError("the directory is empty");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(list_open_read_close(directory));
  state.SetItemsProcessed(state.iterations() * kBatchFiles);
}
BENCHMARK(BM_FloorListOpenReadClose)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly(true);

void BM_FloorProcessStart(benchmark::State& state) {
  SelectorSetup& s = setup();
  const auto command = floor_command(s);
  if (command.empty()) {
    state.SkipWithError("cannot find this program");
    return;
  }
  for (auto _ : state) {
    s.block.prepare_restart(restart_record());
    if (!time_one_start(state, s, command)) return;
  }
}
BENCHMARK(BM_FloorProcessStart)->Apply([](benchmark::internal::Benchmark* b) {
  one_start_each(b);
});

void timed_restarts(benchmark::State& state, SelectorSetup& s) {
  if (!ready(state, s) || !hand_over_once(state, s)) return;
  for (auto _ : state) {
    s.block.prepare_restart(restart_record());
    if (!time_one_start(state, s)) return;
  }
}

// The restart after the selector created, renamed or deleted a file: the
// directory changed just before the start.
void restart_after_directory_change(benchmark::State& state, SelectorSetup& s) {
  if (!ready(state, s) || !hand_over_once(state, s)) return;
  const auto scratch = s.files.batch_directory() / "NEW.TMP";
  for (auto _ : state) {
    std::ofstream(scratch).put('\n');
    std::filesystem::remove(scratch);
    s.block.prepare_restart(restart_record());
    if (!time_one_start(state, s)) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  run_floor_child_if_asked(argc, argv);
  register_a_and_b("BM_RestartToFirstFrame", setup, timed_restarts);
  register_a_and_b("BM_RestartAfterDirectoryChange", changing_setup,
                   restart_after_directory_change);
  return run_against_targets(
      argc, argv,
      with_b_rows(
          {{"restart to first frame / floor", "BM_RestartToFirstFrame", "", 1.5, "x",
            "BM_FloorListOpenReadClose"},
           {"restart after a directory change / floor", "BM_RestartAfterDirectoryChange", "", 1.5,
            "x", "BM_FloorListOpenReadClose"},
           {"floor process start / floor", "BM_FloorProcessStart", "", -1, "x",
            "BM_FloorListOpenReadClose"},
           {"restart to first frame / floor process", "BM_RestartToFirstFrame", "", 0.6, "x",
            "BM_FloorProcessStart"},
           {"restart to first frame", "BM_RestartToFirstFrame", "", -1, "ms"},
           {"restart after a directory change", "BM_RestartAfterDirectoryChange", "", -1, "ms"},
           {"floor process start", "BM_FloorProcessStart", "", -1, "ms"},
           {"floor: list, open, read, close", "BM_FloorListOpenReadClose", "", -1, "ms"}},
          {{"restart to first frame", "BM_RestartToFirstFrame"},
           {"restart after a directory change", "BM_RestartAfterDirectoryChange"}}),
      [](const Chosen& chosen) {
        // Files younger than a few seconds are not what a restart meets.
        static_cast<void>(setup());
        for (const std::string name :
             {"BM_RestartAfterDirectoryChange", "BM_RestartAfterDirectoryChange_B"}) {
          if (chosen(one_start_run_name(name))) static_cast<void>(changing_setup());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
      });
}
