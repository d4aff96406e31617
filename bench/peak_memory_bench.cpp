// The selector's peak resident memory with 1023 batch files, read from
// /proc once its first frame has come, and again after it has sounded.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "first_frame.h"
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
  if (!ready(state, s)) return;
  double peak = 0;
  double resident = 0;
  for (auto _ : state) {
    PtySelector selector(s);
    if (!restart_to_first_frame(state, s, selector)) return;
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

// A machine where a device opens: SDL's disk driver plays into /dev/null.
SelectorSetup& sounding_setup() {
  static SelectorSetup shared(kDiskAudio);
  return shared;
}

// The ready beep, five clicks up the name window and the beep at its top,
// then two seconds of the clock: whatever sound costs the selector has been
// paid by then.
void BM_PeakMemoryWithSound(benchmark::State& state) {
  SelectorSetup& s = sounding_setup();
  if (!ready(state, s)) return;
  double peak = 0;
  double cpu_ms = 0;
  double threads = 0;
  for (auto _ : state) {
    PtySelector selector(s);
    if (!restart_to_first_frame(state, s, selector)) return;
    for (int i = 0; i < 6; ++i) selector.send("\x1b[A");
    static_cast<void>(selector.read_until_quiet(std::chrono::milliseconds(2000),
                                                std::chrono::milliseconds(4000)));
    const long hwm = selector.status_number("VmHWM");
    const auto cpu = selector.cpu_time();
    if (hwm < 0 || cpu.count() < 0) {
      state.SkipWithError("cannot read /proc/PID/status or the CPU clock");
      return;
    }
    peak += static_cast<double>(hwm) / 1024.0;
    cpu_ms += std::chrono::duration<double, std::milli>(cpu).count();
    threads += static_cast<double>(selector.status_number("Threads"));
  }
  state.counters["VmHWM_MB"] = benchmark::Counter(peak, benchmark::Counter::kAvgIterations);
  state.counters["cpu_ms"] = benchmark::Counter(cpu_ms, benchmark::Counter::kAvgIterations);
  state.counters["threads"] = benchmark::Counter(threads, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PeakMemoryWithSound)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return run_against_targets(
      argc, argv,
      {{"peak memory (VmHWM) after the first frame", "BM_PeakMemoryAfterFirstFrame", "VmHWM_MB", 12,
        "MB"},
       {"resident memory (VmRSS) then", "BM_PeakMemoryAfterFirstFrame", "VmRSS_MB", -1, "MB"},
       {"peak memory (VmHWM) after a start with sounds and 2 s", "BM_PeakMemoryWithSound",
        "VmHWM_MB", 6, "MB"},
       {"CPU time of that start with sounds and 2 s", "BM_PeakMemoryWithSound", "cpu_ms", -1, "ms"},
       {"the selector's threads then", "BM_PeakMemoryWithSound", "threads", -1, ""}});
}
