#pragma once
// Runs the registered benchmarks and then sets their medians beside the
// figures they must stay within: one line per target, with the ratio.

#include <benchmark/benchmark.h>
#include <regex.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kumo::bench {

struct Target {
  std::string what;       // as printed
  std::string benchmark;  // the benchmark's function name
  std::string counter;    // a user counter, or "" for the real time per iteration (ms)
  double limit = -1;      // below 0: no limit, the figure is shown for reference
  std::string unit;
  std::string relative_to = "";  // another benchmark: the median is the ratio of the two
};

namespace detail {

inline double milliseconds(double value, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond:
      return value / 1e6;
    case benchmark::kMicrosecond:
      return value / 1e3;
    case benchmark::kMillisecond:
      return value;
    case benchmark::kSecond:
      return value * 1e3;
  }
  return value;
}

// The console's report, keeping the median of every benchmark (or its only
// run, when it ran once).
class MedianKeeper final : public benchmark::ConsoleReporter {
 public:
  struct Figures {
    double real_ms = 0;
    std::map<std::string, double> counters;
  };

  // Colours only for a terminal.
  MedianKeeper() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && run.run_type != Run::RT_Iteration) continue;
      auto& into = median ? medians_ : single_;
      Figures& f = into[run.run_name.function_name];
      f.real_ms = milliseconds(run.GetAdjustedRealTime(), run.time_unit);
      for (const auto& [name, counter] : run.counters) f.counters[name] = counter.value;
    }
    ConsoleReporter::ReportRuns(reports);
  }

  const Figures* find(const std::string& name) const {
    if (auto it = medians_.find(name); it != medians_.end()) return &it->second;
    if (auto it = single_.find(name); it != single_.end()) return &it->second;
    return nullptr;
  }

 private:
  std::map<std::string, Figures> medians_;
  std::map<std::string, Figures> single_;
};

inline bool figure(const MedianKeeper& keeper, const std::string& name, const std::string& counter,
                   double& out) {
  const auto* f = keeper.find(name);
  if (f == nullptr) return false;
  if (counter.empty()) {
    out = f->real_ms;
    return true;
  }
  const auto it = f->counters.find(counter);
  if (it == f->counters.end()) return false;
  out = it->second;
  return true;
}

}  // namespace detail

// Whether the command line's --benchmark_filter lets the benchmark of a run
// name run, decided as the library decides it: an extended regular
// expression found anywhere in the name, or after "-" not found.
class Chosen {
 public:
  explicit Chosen(const std::string& filter) {
    std::string_view expression = filter;
    if (expression.empty() || expression == "all") expression = ".";
    negative_ = expression.front() == '-';
    if (negative_) expression.remove_prefix(1);
    compiled_ = regcomp(&pattern_, std::string(expression).c_str(), REG_EXTENDED | REG_NOSUB) == 0;
  }
  ~Chosen() {
    if (compiled_) regfree(&pattern_);
  }
  Chosen(const Chosen&) = delete;
  Chosen& operator=(const Chosen&) = delete;

  // True also when the filter does not compile: the library then says so.
  bool operator()(const std::string& run_name) const {
    if (!compiled_) return true;
    const bool found = regexec(&pattern_, run_name.c_str(), 0, nullptr, 0) == 0;
    return found != negative_;
  }

 private:
  regex_t pattern_{};
  bool compiled_ = false;
  bool negative_ = false;
};

// BENCHMARK_MAIN with the targets' table after the benchmarks' own.
// The repetitions of all benchmarks run interleaved in a random order,
// unless the command line says otherwise, so that a slow moment of the
// machine falls on both sides of a ratio alike.
// prepare, when given, makes what the chosen benchmarks need before any of
// them runs.
inline int run_against_targets(int argc, char** argv, const std::vector<Target>& targets,
                               const std::function<void(const Chosen&)>& prepare = {}) {
  std::vector<char*> args(argv, argv + argc);
  static char interleaved[] = "--benchmark_enable_random_interleaving=true";
  const bool given = std::any_of(args.begin(), args.end(), [](const char* a) {
    return std::string_view(a).starts_with("--benchmark_enable_random_interleaving");
  });
  if (!given) args.insert(args.begin() + 1, interleaved);
  argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (prepare) prepare(Chosen(benchmark::GetBenchmarkFilter()));
  detail::MedianKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  benchmark::Shutdown();

  std::printf("\n%-44s %12s %10s %8s\n", "target (medians)", "figure", "limit", "ratio");
  for (const Target& t : targets) {
    double value = 0;
    if (!detail::figure(keeper, t.benchmark, t.counter, value)) {
      std::printf("%-44s %12s\n", t.what.c_str(), "not run");
      continue;
    }
    if (!t.relative_to.empty()) {
      double base = 0;
      if (!detail::figure(keeper, t.relative_to, t.counter, base) || base <= 0) {
        std::printf("%-44s %12s\n", t.what.c_str(), "no base");
        continue;
      }
      value /= base;
    }
    if (t.limit < 0) {
      std::printf("%-44s %9.3f %-2s\n", t.what.c_str(), value, t.unit.c_str());
      continue;
    }
    const bool met = value <= t.limit;
    char ratio[16] = "-";
    if (t.limit > 0) std::snprintf(ratio, sizeof ratio, "%.2f", value / t.limit);
    std::printf("%-44s %9.3f %-2s %7.3f %-2s %8s  %s\n", t.what.c_str(), value, t.unit.c_str(),
                t.limit, t.unit.c_str(), ratio, met ? "met" : "MISSED");
  }
  return 0;
}

}  // namespace kumo::bench
