// What the selector sends to an 80 x 25 terminal: the first frame, one DOWN,
// one page turn, one second of the clock, and a pass that changes nothing.
// Counted over a pseudo-terminal; the counters are bytes.
//
// The clock draws at each second of the system clock, so every key is sent
// early in a second and its answer read until the line is quiet, well before
// the next second's digits.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>

#include "selector_pty.h"
#include "target_report.h"

namespace {

using namespace kumo::bench;
using std::chrono::milliseconds;

constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kUp = "\x1b[A";
constexpr std::string_view kPageDown = "\x1b[6~";
constexpr std::string_view kPageUp = "\x1b[5~";
constexpr std::string_view kNoCommand = "x";  // bound to nothing in the list
constexpr milliseconds kQuiet{80};

SelectorSetup& setup() {
  static SelectorSetup shared;
  return shared;
}

void count(benchmark::State& state, double bytes) {
  state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}

// The first frame is whole when the last row's legend and the list are in it.
bool looks_whole(std::string_view frame) {
  return frame.find("sHell") != std::string_view::npos &&
         frame.find("Getdir") != std::string_view::npos &&
         frame.find("J10") != std::string_view::npos;
}

int millisecond_of_second() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<int>(std::chrono::duration_cast<milliseconds>(now).count() % 1000);
}

// Reads (and drops) what comes until the second is at `from` ms, within
// [from, from + 400); the clock has drawn by then.
void wait_for_phase(PtySelector& selector, int from) {
  const int now = millisecond_of_second();
  if (now >= from && now < from + 400) return;
  const int wait = (from - now + 1000) % 1000;
  static_cast<void>(selector.read_until_quiet(milliseconds(wait), milliseconds(wait)));
}

// A selector past its first frame and its first clock, for the key counts.
struct Running {
  PtySelector selector{setup()};
  std::size_t first_frame_bytes = 0;
  std::size_t after_beep_bytes = 0;
  bool ok = false;
  Running() {
    setup().block.prepare_restart(restart_record());
    if (!selector.start()) return;
    const auto frame = selector.read_until_bell(std::chrono::seconds(10));
    ok = frame && looks_whole(*frame);
    if (frame) first_frame_bytes = frame->size();
    // The beep lasts 100 ms; then the loop draws the bar and the time.
    after_beep_bytes = selector.read_until_quiet(milliseconds(300), milliseconds(1500)).size();
  }
  // The bytes one key brings back.
  std::size_t answer(std::string_view key) {
    wait_for_phase(selector, 100);
    static_cast<void>(selector.read_until_quiet(milliseconds(0), milliseconds(0)));
    selector.send(key);
    return selector.read_until_quiet(kQuiet, milliseconds(500)).size();
  }
};

bool started(benchmark::State& state, const Running& run) {
  if (!setup().ok()) {
    state.SkipWithError(setup().problem().c_str());
    return false;
  }
  if (!run.ok) state.SkipWithError("no whole first frame");
  return run.ok;
}

// Everything up to the ready beep, the terminal's set-up included; apart,
// what comes once the beep has ended.
void BM_FirstFrameBytes(benchmark::State& state) {
  double total = 0;
  double after_beep = 0;
  for (auto _ : state) {
    Running run;
    if (!started(state, run)) return;
    total += static_cast<double>(run.first_frame_bytes);
    after_beep += static_cast<double>(run.after_beep_bytes);
  }
  count(state, total);
  state.counters["after_beep"] = benchmark::Counter(after_beep, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstFrameBytes)->Iterations(3)->Repetitions(5)->DisplayAggregatesOnly(true);

// A key and the key that undoes it; only the first is counted.
void key_there_and_back(benchmark::State& state, std::string_view key, std::string_view back) {
  Running run;
  if (!started(state, run)) return;
  double total = 0;
  for (auto _ : state) {
    total += static_cast<double>(run.answer(key));
    static_cast<void>(run.answer(back));
  }
  count(state, total);
}

void BM_DownBytes(benchmark::State& state) {
  key_there_and_back(state, kDown, kUp);
}
BENCHMARK(BM_DownBytes)->Iterations(4)->Repetitions(5)->DisplayAggregatesOnly(true);

void BM_PageTurnBytes(benchmark::State& state) {
  key_there_and_back(state, kPageDown, kPageUp);
}
BENCHMARK(BM_PageTurnBytes)->Iterations(4)->Repetitions(5)->DisplayAggregatesOnly(true);

void BM_UnchangedFrameBytes(benchmark::State& state) {
  Running run;
  if (!started(state, run)) return;
  double total = 0;
  for (auto _ : state) total += static_cast<double>(run.answer(kNoCommand));
  count(state, total);
}
BENCHMARK(BM_UnchangedFrameBytes)->Iterations(4)->Repetitions(5)->DisplayAggregatesOnly(true);

// Everything from the middle of one second to the middle of the next.
void BM_ClockSecondBytes(benchmark::State& state) {
  Running run;
  if (!started(state, run)) return;
  double total = 0;
  for (auto _ : state) {
    wait_for_phase(run.selector, 500);
    static_cast<void>(run.selector.read_until_quiet(milliseconds(0), milliseconds(0)));
    const int left = 1000 - millisecond_of_second() + 500;
    total += static_cast<double>(
        run.selector.read_until_quiet(milliseconds(left), milliseconds(left)).size());
  }
  count(state, total);
}
BENCHMARK(BM_ClockSecondBytes)->Iterations(4)->Repetitions(5)->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return run_against_targets(
      argc, argv,
      {{"first frame, 80x25", "BM_FirstFrameBytes", "bytes", 6144, "B"},
       {"then, after the beep (bar, clock)", "BM_FirstFrameBytes", "after_beep", -1, "B"},
       {"one DOWN", "BM_DownBytes", "bytes", 80, "B"},
       {"one page turn", "BM_PageTurnBytes", "bytes", 3072, "B"},
       {"one second of the clock", "BM_ClockSecondBytes", "bytes", 24, "B"},
       {"a pass with no change", "BM_UnchangedFrameBytes", "bytes", 0, "B"}});
}
