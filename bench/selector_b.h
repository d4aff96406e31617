#pragma once
// Another build's kumo-selector set against this one's, when KUMO_SELECTOR_B
// names it: each selector benchmark then runs for both programs, name and
// name_B, in the same random interleaving and on the same files, so that the
// two sides meet the same moments of the machine. Two runs of the benchmark,
// one for each build, differ by more than most changes do.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "first_frame.h"
#include "selector_pty.h"
#include "target_report.h"

namespace kumo::bench {

inline constexpr const char* kSelectorBVariable = "KUMO_SELECTOR_B";

// The other selector, or nullopt when none is named.
inline std::optional<std::string> selector_b_path() {
  const char* given = std::getenv(kSelectorBVariable);
  if (given == nullptr || *given == '\0') return std::nullopt;
  return std::string(given);
}

// The other selector's setup beside a: the same files, its own block and
// link, so that neither meets what the other kept for its restarts.
inline SelectorSetup& b_setup_of(const SelectorSetup& a) {
  static std::map<const SelectorSetup*, std::unique_ptr<SelectorSetup>> made;
  auto& slot = made[&a];
  if (!slot)
    slot = std::make_unique<SelectorSetup>(a.files, selector_b_path().value_or(""), a.extra);
  return *slot;
}

using SetupOf = std::function<SelectorSetup&()>;
using StartsOn = std::function<void(benchmark::State&, SelectorSetup&)>;

// name, timing `starts` on the selector of setup(), one start each
// repetition; and name_B beside it on the other selector when one is named.
inline void register_a_and_b(const std::string& name, const SetupOf& setup, const StartsOn& starts,
                             int repetitions = 21) {
  one_start_each(benchmark::RegisterBenchmark(
                     name.c_str(), [=](benchmark::State& state) { starts(state, setup()); }),
                 repetitions);
  if (!selector_b_path()) return;
  one_start_each(benchmark::RegisterBenchmark(
                     (name + "_B").c_str(),
                     [=](benchmark::State& state) { starts(state, b_setup_of(setup())); }),
                 repetitions);
}

struct AgainstB {
  std::string what;
  std::string benchmark;  // registered with register_a_and_b
};

// The targets, and with the other selector named, for each of `pairs` its
// median and this build's over it.
inline std::vector<Target> with_b_rows(std::vector<Target> targets,
                                       const std::vector<AgainstB>& pairs) {
  if (!selector_b_path()) return targets;
  for (const AgainstB& p : pairs) {
    targets.push_back({p.what + ", B", p.benchmark + "_B", "", -1, "ms"});
    targets.push_back({p.what + ", A / B", p.benchmark, "", -1, "x", p.benchmark + "_B"});
  }
  return targets;
}

}  // namespace kumo::bench
