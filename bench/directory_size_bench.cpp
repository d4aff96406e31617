// A first start of the selector, to its first complete frame on a
// pseudo-terminal, on directories of three sizes: the 1023 batch files
// alone, among 10,000 other files whose long names share a prefix (each one
// needs an alias), and among 100,000 other files. Each is set against the
// floor process on the same directory: this program started the same way,
// listing the directory and reading the first line of every batch file.
// KUMO_SELECTOR_B=<another kumo-selector> sets that one's starts beside.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "batch_files.h"
#include "first_frame.h"
#include "selector_b.h"
#include "selector_pty.h"
#include "target_report.h"

namespace {

using namespace kumo::bench;

enum class Others { none, long_named, many };

// otherfile_with_a_long_name_000001.txt ... or o000001.txt ...
void add_others(const std::filesystem::path& directory, Others kind) {
  const int count = kind == Others::long_named ? 10'000 : kind == Others::many ? 100'000 : 0;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(1'000'000 + i).substr(1);
    const std::string name =
        kind == Others::long_named ? "otherfile_with_a_long_name_" + n + ".txt" : "o" + n + ".txt";
    std::ofstream(directory / name).put('x');
  }
}

// Made when first asked for: main asks for those of the chosen benchmarks
// before any of them runs.
SelectorSetup& setup(Others kind) {
  static std::unique_ptr<SelectorSetup> made[3];
  auto& slot = made[static_cast<int>(kind)];
  if (!slot) {
    slot = std::make_unique<SelectorSetup>();
    if (slot->files.ok() && kind != Others::none) {
      add_others(slot->files.batch_directory(), kind);
      slot->files.settle();
    }
  }
  return *slot;
}

void floor_start(benchmark::State& state, SelectorSetup& s) {
  const auto command = floor_command(s);
  if (command.empty()) {
    state.SkipWithError("cannot find this program");
    return;
  }
  for (auto _ : state) {
    s.block.prepare_first_start();
    if (!time_one_start(state, s, command)) return;
  }
}

void selector_start(benchmark::State& state, SelectorSetup& s) {
  if (!ready(state, s)) return;
  for (auto _ : state) {
    s.block.prepare_first_start();
    const bool timed = time_one_start(state, s, {}, [&](PtySelector& selector) {
      state.counters["VmHWM_MB"] = static_cast<double>(selector.status_number("VmHWM")) / 1024.0;
    });
    if (!timed) return;
  }
}

struct Case {
  Others kind;
  const char* floor;
  const char* start;
};
constexpr Case kCases[] = {
    {Others::none, "BM_FloorProcess", "BM_FirstStart"},
    {Others::long_named, "BM_FloorProcessLongNamed", "BM_FirstStartLongNamed"},
    {Others::many, "BM_FloorProcessMany", "BM_FirstStartMany"},
};

// Each 21 times, the repetitions of all interleaved (run_against_targets),
// so that a slow moment of the machine falls on both sides; the selector's
// also for KUMO_SELECTOR_B's.
void register_cases() {
  for (const Case& c : kCases) {
    const Others kind = c.kind;
    one_start_each(benchmark::RegisterBenchmark(
        c.floor, [kind](benchmark::State& state) { floor_start(state, setup(kind)); }));
    register_a_and_b(
        c.start, [kind]() -> SelectorSetup& { return setup(kind); }, selector_start);
  }
}

// The setups of the chosen cases, made before any timing and old enough to
// be what a start meets.
void make_chosen_setups(const Chosen& chosen) {
  bool made = false;
  for (const Case& c : kCases) {
    const std::string start = c.start;
    if (chosen(one_start_run_name(c.floor)) || chosen(one_start_run_name(start)) ||
        chosen(one_start_run_name(start + "_B"))) {
      static_cast<void>(setup(c.kind));
      made = true;
    }
  }
  if (made) std::this_thread::sleep_for(std::chrono::milliseconds(3500));
}

}  // namespace

int main(int argc, char** argv) {
  run_floor_child_if_asked(argc, argv);
  register_cases();
  return run_against_targets(
      argc, argv,
      with_b_rows({{"start to first frame, 1023 files / floor process", "BM_FirstStart", "", 0.8,
                    "x", "BM_FloorProcess"},
                   {"among 10,000 long-named others / floor process", "BM_FirstStartLongNamed", "",
                    1.5, "x", "BM_FloorProcessLongNamed"},
                   {"among 100,000 others / floor process", "BM_FirstStartMany", "", 1.0, "x",
                    "BM_FloorProcessMany"},
                   {"start to first frame, 1023 files", "BM_FirstStart", "", -1, "ms"},
                   {"among 10,000 long-named others", "BM_FirstStartLongNamed", "", -1, "ms"},
                   {"among 100,000 others", "BM_FirstStartMany", "", -1, "ms"},
                   {"peak memory, 1023 files", "BM_FirstStart", "VmHWM_MB", 6, "MB"},
                   {"peak memory among 100,000 others", "BM_FirstStartMany", "VmHWM_MB", -1, "MB"}},
                  {{"start to first frame, 1023 files", "BM_FirstStart"},
                   {"among 10,000 long-named others", "BM_FirstStartLongNamed"},
                   {"among 100,000 others", "BM_FirstStartMany"}}),
      make_chosen_setups);
}
