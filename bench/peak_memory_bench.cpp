// The selector's peak resident memory with 1023 batch files, read from
// /proc once its first frame has come.

#include <benchmark/benchmark.h>

#include <chrono>

#include "selector_pty.h"
#include "target_report.h"

namespace {

using namespace kumo::bench;

SelectorSetup& setup() {
  static SelectorSetup shared;
  return shared;
}

void BM_PeakMemoryAfterFirstFrame(benchmark::State& state) {
  SelectorSetup& s = setup();
  if (!s.ok()) {
    state.SkipWithError(s.problem().c_str());
    return;
  }
  double peak = 0;
  double resident = 0;
  for (auto _ : state) {
    s.block.prepare_restart(restart_record());
    PtySelector selector(s);
    if (!selector.start() || !selector.read_until_bell(std::chrono::seconds(10))) {
      state.SkipWithError("no first frame");
      return;
    }
    const long hwm = selector.status_number("VmHWM");
    const long rss = selector.status_number("VmRSS");
    if (hwm < 0 || rss < 0) {
      state.SkipWithError("no VmHWM in /proc/PID/status");
      return;
    }
    peak += static_cast<double>(hwm) / 1024.0;
    resident += static_cast<double>(rss) / 1024.0;
  }
  state.counters["VmHWM_MB"] = benchmark::Counter(peak, benchmark::Counter::kAvgIterations);
  state.counters["VmRSS_MB"] = benchmark::Counter(resident, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PeakMemoryAfterFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return run_against_targets(
      argc, argv,
      {{"peak memory (VmHWM) after the first frame", "BM_PeakMemoryAfterFirstFrame", "VmHWM_MB", 12,
        "MB"},
       {"resident memory (VmRSS) then", "BM_PeakMemoryAfterFirstFrame", "VmRSS_MB", -1, "MB"}});
}
