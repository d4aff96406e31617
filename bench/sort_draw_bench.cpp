// Sorting a full catalogue by comment, and drawing one full page of it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "catalog/list_screen.h"
#include "catalog/sort.h"
#include "core/selector.h"
#include "platform/sim/sim_machine.h"

namespace {

using namespace kumo;

constexpr int kEntries = 1023;

// Comments of the kinds first lines give, Shift_JIS where Japanese; a few
// are empty, many share their first bytes.
constexpr std::array<std::string_view, 8> kComments = {
    " \x83\x6f\x83\x62\x83\x4e\x83\x41\x83\x62\x83\x76 A: -> B:",  //  バックアップ A: -> B:
    "@echo off",
    " start",
    " Compile the project with tcc and link it",
    " \x83\x52\x83\x93\x83\x70\x83\x43\x83\x8b (tcc -ml)",  //  コンパイル (tcc -ml)
    "",
    " \x93\xfa\x96\x7b\x8c\xea\x93\xfc\x97\xcd on",  //  日本語入力 on
    " a comment that runs on well past the sixty-two bytes that th",
};

void fill_catalogue(core::Selector& sel) {
  std::mt19937 random(1994);
  for (int i = 0; i < kEntries; ++i) {
    auto& e = sel.catalog->entries[static_cast<std::size_t>(i)];
    e.file_name = "J" + std::to_string(10000 + i) + ".BAT";
    e.comment = std::string(kComments[random() % kComments.size()]);
    // A number inside keeps most comments apart, as real ones are.
    if (!e.comment.empty()) e.comment.insert(1, std::to_string(random() % 500) + " ");
    if (e.comment.size() > core::kCommentBytes) e.comment.resize(core::kCommentBytes);
  }
  sel.state.entry_count = kEntries;
  sel.state.last_page = kEntries / sel.geometry.rows_per_page;
  sel.state.last_page_rows = kEntries % sel.geometry.rows_per_page;
}

void BM_SortByComment(benchmark::State& state) {
  sim::SimMachine sim;
  core::Selector sel(sim.machine());
  sel.geometry = {25, 23, 20};
  fill_catalogue(sel);
  auto& entries = sel.catalog->entries;
  std::mt19937 random(7);
  for (auto _ : state) {
    state.PauseTiming();
    std::shuffle(entries.begin(), entries.begin() + kEntries, random);
    sel.state.sort_mode = core::SortMode::by_comment;
    state.ResumeTiming();
    catalog::sort_catalog(*sel.catalog, sel.state);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SortByComment)->Unit(benchmark::kMicrosecond);

void BM_DrawPage(benchmark::State& state) {
  sim::SimMachine sim;
  core::Selector sel(sim.machine());
  sel.paths.current_directory = "A:\\";
  sel.geometry = {25, 23, 20};
  fill_catalogue(sel);
  sel.current_page = 1;  // a full page of 20 rows
  for (auto _ : state) {
    benchmark::DoNotOptimize(catalog::draw_page(sel, 0));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * sel.geometry.rows_per_page);
}
BENCHMARK(BM_DrawPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
