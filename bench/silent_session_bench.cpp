// A session on a machine without an audio device (no /dev/snd, no sound
// server), sound left on: the CPU time of the loader and its selector from
// the loader's start through the first frame, the ready beep and two seconds
// of idle, against the floor process over the same span; the loader's peak
// resident memory then; and how many bells each start rang.
//
// Each round starts both, one after the other on a pseudo-terminal of their
// own, the order changing every round; the figures are the medians (and
// minima, maxima) of the rounds, the ratio that of each round's pair. Run it
// pinned to see the figures on few processors: taskset -c 0,1 ...
//
// The selector is that of the loader beside it (KUMO_SELECTOR names another
// build's); KUMO_SELECTOR_B=<another kumo-selector> adds that build's loader
// and selector to every round, as a third side.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "first_frame.h"
#include "selector_b.h"
#include "selector_pty.h"
#include "target_report.h"

namespace {

using namespace kumo::bench;
using std::chrono::milliseconds;

constexpr auto kIdle = std::chrono::seconds(2);
// Long past the first frame: where the beep has not rung by then, it is lost.
constexpr milliseconds kBeepWait{1500};

// A process's CPU time, user and system, its ended threads included; -1 ms
// when it cannot be read.
double cpu_ms(pid_t pid) {
  clockid_t clock{};
  timespec ts{};
  if (pid <= 0 || clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &ts) != 0) {
    return -1;
  }
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The loader's only child: the selector.
pid_t child_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t child = -1;
  return in >> child ? child : -1;
}

// Whether this machine has a device the loader would open: then the figures
// are not those of a machine without one.
bool has_sound_card() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error)) {
    if (entry.path().filename().string().starts_with("pcm")) return true;
  }
  return false;
}

SelectorSetup& setup() {
  static SelectorSetup shared;
  // The loader makes its own block and channel; no sound server is named
  // (SelectorSetup passes neither XDG_RUNTIME_DIR, PULSE_SERVER nor
  // SDL_AUDIODRIVER on), and SELECTOR_AUDIO stays unset.
  static const bool cleaned = std::erase_if(shared.environment, [](const std::string& e) {
                                return e.starts_with("LOADER_");
                              }) > 0;
  static_cast<void>(cleaned);
  return shared;
}

struct Figures {
  double cpu_ms = -1;
  double own_cpu_ms = -1;  // the loader's alone
  double peak_mb = -1;
  double bells = 0;
};

// One start of the command (the loader, or the floor process) through its
// bell and the idle; `selector` adds the loader's child.
std::optional<Figures> one_start(SelectorSetup& s, const std::vector<std::string>& command,
                                 bool with_child) {
  PtySelector session(s);
  if (!session.start(command)) return std::nullopt;
  // The terminal's answer to the loader's probe, ready when it asks.
  if (with_child) session.send("\x1b[?62;22c");
  Figures f;
  if (session.read_until_bell(kBeepWait)) f.bells = 1;
  const std::string rest = session.read_until_quiet(kIdle, kIdle);
  f.bells += static_cast<double>(std::count(rest.begin(), rest.end(), '\a'));
  const double own = cpu_ms(session.pid());
  const double child = with_child ? cpu_ms(child_of(session.pid())) : 0;
  if (own < 0 || child < 0) return std::nullopt;
  f.cpu_ms = own + child;
  f.own_cpu_ms = own;
  f.peak_mb = static_cast<double>(session.status_number("VmHWM")) / 1024.0;
  return f;
}

// A side of a round: a loader, which starts the selector beside it, or the
// floor process.
struct Side {
  std::vector<std::string> command;
  bool with_child = false;
};

void BM_SilentSessionAgainstFloor(benchmark::State& state) {
  SelectorSetup& s = setup();
  if (!s.files.ok() || !s.block.ok()) {
    state.SkipWithError(s.problem().c_str());
    return;
  }
  if (has_sound_card()) {
    state.SkipWithError("this machine has a sound card in /dev/snd");
    return;
  }
  // Each selector comes with its own build's loader: that is the one that
  // starts it, and its CPU time and memory are part of the figures.
  std::vector<Side> sides = {{floor_command(s), false}};
  if (sides[0].command.empty()) {
    state.SkipWithError("cannot find this program");
    return;
  }
  for (const auto& selector : {std::optional(s.program), selector_b_path()}) {
    if (!selector) continue;
    const std::string loader = loader_of(*selector);
    if (loader.empty()) {
      state.SkipWithError(("no loader kumo that starts " + *selector).c_str());
      return;
    }
    sides.push_back({{loader}, true});
  }
  // Every order of the sides in turn, so that none always follows another.
  static std::vector<std::size_t> order;
  if (order.size() != sides.size()) {
    order.resize(sides.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  }
  std::vector<Figures> last(sides.size());
  for (auto _ : state) {
    std::ranges::next_permutation(order);
    for (const std::size_t i : order) {
      const auto f = one_start(s, sides[i].command, sides[i].with_child);
      if (!f) {
        state.SkipWithError("cannot start the loader or the floor process, or read their CPU time");
        return;
      }
      last[i] = *f;
    }
  }
  const Figures& base = last[0];
  const Figures& kumo = last[1];
  state.counters["cpu_ms"] = kumo.cpu_ms;
  state.counters["loader_cpu_ms"] = kumo.own_cpu_ms;
  state.counters["floor_cpu_ms"] = base.cpu_ms;
  state.counters["cpu_ratio"] = kumo.cpu_ms / base.cpu_ms;
  state.counters["loader_VmHWM_MB"] = kumo.peak_mb;
  state.counters["floor_VmHWM_MB"] = base.peak_mb;
  state.counters["bells"] = kumo.bells;
  if (last.size() < 3) return;
  const Figures& other = last[2];
  state.counters["cpu_ms_B"] = other.cpu_ms;
  state.counters["loader_cpu_ms_B"] = other.own_cpu_ms;
  state.counters["cpu_ratio_A_B"] = kumo.cpu_ms / other.cpu_ms;
  state.counters["loader_VmHWM_MB_B"] = other.peak_mb;
  state.counters["bells_B"] = other.bells;
}
BENCHMARK(BM_SilentSessionAgainstFloor)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(21)
    ->DisplayAggregatesOnly(true)
    ->Apply([](benchmark::internal::Benchmark* b) { with_spread(b); });

}  // namespace

int main(int argc, char** argv) {
  run_floor_child_if_asked(argc, argv);
  std::vector<Target> targets = {
      {"CPU of loader and selector, start and 2 s", "BM_SilentSessionAgainstFloor", "cpu_ms", -1,
       "ms"},
      {"CPU of the loader alone", "BM_SilentSessionAgainstFloor", "loader_cpu_ms", -1, "ms"},
      {"CPU of the floor process then", "BM_SilentSessionAgainstFloor", "floor_cpu_ms", -1, "ms"},
      {"that CPU / the floor's", "BM_SilentSessionAgainstFloor", "cpu_ratio", 1.2, "x"},
      {"loader's peak memory (VmHWM)", "BM_SilentSessionAgainstFloor", "loader_VmHWM_MB", 3.5,
       "MB"},
      {"floor process's peak memory (VmHWM)", "BM_SilentSessionAgainstFloor", "floor_VmHWM_MB", -1,
       "MB"},
      {"bells a start rang", "BM_SilentSessionAgainstFloor", "bells", -1, ""}};
  if (selector_b_path()) {
    targets.insert(
        targets.end(),
        {{"CPU of B's loader and selector", "BM_SilentSessionAgainstFloor", "cpu_ms_B", -1, "ms"},
         {"CPU of B's loader alone", "BM_SilentSessionAgainstFloor", "loader_cpu_ms_B", -1, "ms"},
         {"CPU, A / B (pairwise)", "BM_SilentSessionAgainstFloor", "cpu_ratio_A_B", -1, "x"},
         {"B's loader's peak memory (VmHWM)", "BM_SilentSessionAgainstFloor", "loader_VmHWM_MB_B",
          -1, "MB"},
         {"bells a start of B rang", "BM_SilentSessionAgainstFloor", "bells_B", -1, ""}});
  }
  return run_against_targets(argc, argv, targets);
}
