#pragma once
// One start of the selector timed to its ready beep, which comes right after
// its first complete page, and the floor process that starts the same way:
// this benchmark program again, scanning as the floor does and ringing the
// bell.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "batch_files.h"
#include "selector_pty.h"

namespace kumo::bench {

inline constexpr const char* kFloorChild = "--floor-child";

// The least and the most of the repetitions beside their median.
inline benchmark::internal::Benchmark* with_spread(benchmark::internal::Benchmark* b) {
  return b
      ->ComputeStatistics("min",
                          [](const std::vector<double>& v) { return *std::ranges::min_element(v); })
      ->ComputeStatistics(
          "max", [](const std::vector<double>& v) { return *std::ranges::max_element(v); });
}

// How every benchmark of single timed starts runs: one start a repetition,
// its own time; the repetitions of all interleaved (run_against_targets), so
// that a slow moment of the machine falls on both sides of a ratio.
inline benchmark::internal::Benchmark* one_start_each(benchmark::internal::Benchmark* b,
                                                      int repetitions = 21) {
  return b->Unit(benchmark::kMicrosecond)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(repetitions)
      ->DisplayAggregatesOnly(true)
      ->Apply([](benchmark::internal::Benchmark* with) { with_spread(with); });
}

// The library's name for the runs of one_start_each, which --benchmark_filter
// is matched against.
inline std::string one_start_run_name(const std::string& name, int repetitions = 21) {
  return name + "/iterations:1/repeats:" + std::to_string(repetitions) + "/manual_time";
}

// Times one start of the selector, or of command, from its fork to the bell;
// `after` looks at the process then. The block is the caller's to prepare.
inline bool time_one_start(benchmark::State& state, SelectorSetup& s,
                           const std::vector<std::string>& command = {},
                           const std::function<void(PtySelector&)>& after = {}) {
  constexpr auto kLimit = std::chrono::seconds(30);
  PtySelector selector(s);
  const auto started = selector.start(command);
  if (!started) {
    state.SkipWithError("cannot start the program");
    return false;
  }
  const auto frame = selector.read_until_bell(kLimit);
  const auto done = Clock::now();
  if (!frame) {
    state.SkipWithError("no bell in time");
    return false;
  }
  state.SetIterationTime(std::chrono::duration<double>(done - *started).count());
  if (after) after(selector);
  return true;
}

// Whether the setup can start the selector; the benchmark is skipped, with
// the reason, when it cannot.
inline bool ready(benchmark::State& state, const SelectorSetup& s) {
  if (!s.ok()) state.SkipWithError(s.problem().c_str());
  return s.ok();
}

// A restart of the selector up to its first frame, for a benchmark that
// looks at the process then; false, with the benchmark skipped, when none
// comes.
inline bool restart_to_first_frame(benchmark::State& state, SelectorSetup& s,
                                   PtySelector& selector) {
  s.block.prepare_restart(restart_record());
  if (!selector.start() || !selector.read_until_bell(std::chrono::seconds(10))) {
    state.SkipWithError("no first frame");
    return false;
  }
  return true;
}

// What every restart but the first one after the loader's start comes
// after: a selector that ran a batch file, handed it over and ended, keeping
// what it keeps for the next start (the timed starts are killed after their
// frame). Once per setup; false, with the benchmark skipped, when it fails.
inline bool hand_over_once(benchmark::State& state, SelectorSetup& s) {
  if (s.handed_over_once) return true;
  PtySelector selector(s);
  s.block.prepare_restart(restart_record());
  if (!selector.start() || !selector.read_until_bell(std::chrono::seconds(10))) {
    state.SkipWithError("no first frame before the hand-over");
    return false;
  }
  selector.send("\r");
  if (!selector.wait_for_end(std::chrono::seconds(10))) {
    state.SkipWithError("the selector did not hand over");
    return false;
  }
  s.handed_over_once = true;
  return true;
}

// The floor process on the setup's batch directory, or {} when this program
// cannot find itself.
inline std::vector<std::string> floor_command(const SelectorSetup& s) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !s.files.ok()) return {};
  return {self.string(), kFloorChild, s.files.batch_directory().string()};
}

// This program as the floor process when started so: scan, bell, wait to
// be killed. Call first thing in main.
inline void run_floor_child_if_asked(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], kFloorChild) != 0) return;
  benchmark::DoNotOptimize(list_open_read_close(argv[2]));
  (void)!write(STDOUT_FILENO, "\a", 1);
  for (;;) pause();
}

}  // namespace kumo::bench
