// The CPU time a session costs: the loader and its selector together, from
// the loader's start through the selector's first frame and two seconds of
// idle, read from the scheduler's own counts in /proc.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "first_frame.h"
#include "selector_pty.h"
#include "target_report.h"

namespace {

using namespace kumo::bench;

// Nanoseconds a process's threads have run, or -1.
double cpu_ns(pid_t pid) {
  double total = 0;
  bool any = false;
  for (const auto& task : std::filesystem::directory_iterator(
           "/proc/" + std::to_string(pid) + "/task",
           std::filesystem::directory_options::skip_permission_denied)) {
    std::ifstream in(task.path() / "schedstat");
    double ran = 0;
    if (in >> ran) {
      total += ran;
      any = true;
    }
  }
  return any ? total : -1;
}

// The selector: the loader's only child.
pid_t child_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t child = -1;
  return in >> child ? child : -1;
}

SelectorSetup& setup() {
  static SelectorSetup shared;
  // The loader makes its own block and tells the selector itself.
  static const bool cleaned = std::erase_if(shared.environment, [](const std::string& e) {
                                return e.rfind("LOADER_", 0) == 0;
                              }) > 0;
  static_cast<void>(cleaned);
  return shared;
}

void BM_SessionStartAndIdleCpu(benchmark::State& state) {
  SelectorSetup& s = setup();
  const std::string loader = loader_of(s.program);
  if (loader.empty()) {
    state.SkipWithError(("no loader kumo that starts " + s.program).c_str());
    return;
  }
  double cpu_ms = 0;
  for (auto _ : state) {
    PtySelector session(s);
    if (!session.start({loader})) {
      state.SkipWithError("cannot start the loader");
      return;
    }
    // The terminal's answer to the loader's probe, ready when it asks.
    session.send("\x1b[?62;22c");
    if (!session.read_until_bell(std::chrono::seconds(10))) {
      state.SkipWithError("no first frame");
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const pid_t selector = child_of(session.pid());
    const double both = cpu_ns(session.pid()) + (selector > 0 ? cpu_ns(selector) : -1);
    if (selector <= 0 || both < 0) {
      state.SkipWithError("cannot read the processes' CPU time");
      return;
    }
    cpu_ms += both / 1e6;
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu_ms, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SessionStartAndIdleCpu)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(21)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return run_against_targets(argc, argv,
                             {{"CPU of loader and selector over a start and 2 s idle",
                               "BM_SessionStartAndIdleCpu", "cpu_ms", 12, "ms"}});
}
