// The processor time an idle selector takes: 10 s with no key, the clock
// running, measured from outside on the process's own CPU clock.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string_view>

#include "first_frame.h"
#include "selector_pty.h"
#include "target_report.h"

namespace {

using namespace kumo::bench;
using std::chrono::milliseconds;

constexpr milliseconds kIdle{10000};

// A machine where an audio device opens (SDL's disk driver into /dev/null),
// so that what a device costs an idle selector shows.
SelectorSetup& setup() {
  static SelectorSetup shared(kDiskAudio);
  return shared;
}

void BM_IdleCpuOver10s(benchmark::State& state) {
  SelectorSetup& s = setup();
  if (!ready(state, s)) return;
  double cpu_ms = 0;
  double wakeups = 0;
  for (auto _ : state) {
    PtySelector selector(s);
    if (!restart_to_first_frame(state, s, selector)) return;
    // Past the ready beep and the first passes of the key loop.
    static_cast<void>(selector.read_until_quiet(milliseconds(1500), milliseconds(1500)));
    const auto cpu_before = selector.cpu_time();
    const long switches_before = selector.status_number("voluntary_ctxt_switches");
    static_cast<void>(selector.read_until_quiet(kIdle, kIdle));
    const auto cpu_after = selector.cpu_time();
    const long switches_after = selector.status_number("voluntary_ctxt_switches");
    if (cpu_before.count() < 0 || cpu_after.count() < 0) {
      state.SkipWithError("cannot read the selector's CPU clock");
      return;
    }
    cpu_ms += std::chrono::duration<double, std::milli>(cpu_after - cpu_before).count();
    wakeups += static_cast<double>(switches_after - switches_before);
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu_ms, benchmark::Counter::kAvgIterations);
  state.counters["wakeups"] = benchmark::Counter(wakeups, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleCpuOver10s)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return run_against_targets(argc, argv,
                             {{"CPU time over 10 s idle", "BM_IdleCpuOver10s", "cpu_ms", 10, "ms"},
                              {"wakeups over 10 s idle", "BM_IdleCpuOver10s", "wakeups", -1, ""}});
}
