// The directory scan against its floor: listing the same directory and
// reading the first line of each file with plain POSIX calls.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "catalog/scan.h"
#include "core/selector.h"
#include "platform/sim/sim_machine.h"

namespace {

using namespace kumo;

constexpr int kFiles = 1023;

// First lines of the kinds a batch directory holds, Shift_JIS where Japanese.
constexpr std::array<std::string_view, 10> kFirstLines = {
    "rem \x83\x6f\x83\x62\x83\x4e\x83\x41\x83\x62\x83\x76 A: -> B:\r\n",  // rem バックアップ A: ->
                                                                          // B:
    "@echo off\r\n",
    ":start\r\n",
    "REM Compile the project with tcc and link it\r\n",
    "rem \x83\x52\x83\x93\x83\x70\x83\x43\x83\x8b (tcc -ml)\r\n",  // rem コンパイル (tcc -ml)
    "echo Formatting drive %1 ...\r\n",
    "\r\n",
    "rem \x93\xfa\x96\x7b\x8c\xea\x93\xfc\x97\xcd on\r\n",  // rem 日本語入力 on
    "::\x83\x51\x81\x5b\x83\x80\x8b\x4e\x93\xae, the long way round through the menu of games\r\n",
    // ::ゲーム起動, the long way round through the menu of games
    "rem a comment that runs on well past the sixty-two bytes that the list keeps of it\r\n",
};

constexpr std::string_view kBody =
    "cd \\work\r\n"
    "if errorlevel 1 goto fail\r\n"
    "lha a a:\\backup\\work.lzh *.*\r\n"
    "copy *.bak a:\\old > nul\r\n"
    "goto end\r\n"
    ":fail\r\n"
    "echo failed\r\n"
    ":end\r\n";

// One directory of batch files for the whole run, A:\BAT of a simulated machine.
struct BatchDirectory {
  BatchDirectory() {
    for (int i = 0; i < kFiles; ++i) {
      std::string bytes(kFirstLines[static_cast<std::size_t>(i) % kFirstLines.size()]);
      for (int k = 0; k <= i % 4; ++k) bytes += kBody;
      sim.files().put("BAT/J" + std::to_string(10000 + i) + ".BAT", bytes);
    }
    sim.set_environment({"KUMO=A:\\BAT", "COMSPEC=A:\\COMMAND.COM"});
  }
  sim::SimMachine sim;
  std::filesystem::path host_path() const { return sim.root() / "BAT"; }
};

BatchDirectory& batch_directory() {
  static BatchDirectory directory;
  return directory;
}

void BM_ScanCatalog(benchmark::State& state) {
  BatchDirectory& dir = batch_directory();
  core::Selector sel(dir.sim.machine());
  sel.paths.current_directory = "A:\\";
  sel.geometry = {25, 23, 20};
  if (catalog::scan_catalog(sel) != kFiles) {
    state.SkipWithError("the scan did not find every file");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(catalog::scan_catalog(sel));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ScanCatalog)->Unit(benchmark::kMicrosecond);

bool is_batch_name(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view ext = name.substr(name.size() - 4);
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(ext[0]) == '.' && lower(ext[1]) == 'b' && lower(ext[2]) == 'a' &&
         lower(ext[3]) == 't';
}

// The least any scan must do: list the directory, then open each batch file,
// read up to its first LF (at most 1023 bytes) and close it.
std::size_t list_open_read_close(const std::string& directory) {
  std::size_t bytes = 0;
  DIR* d = opendir(directory.c_str());
  if (d == nullptr) return 0;
  std::array<char, 1024> line{};
  while (const dirent* e = readdir(d)) {
    if (!is_batch_name(e->d_name)) continue;
    const int fd = openat(dirfd(d), e->d_name, O_RDONLY);
    if (fd < 0) continue;
    std::size_t have = 0;
    while (have < 1023) {
      const ssize_t got = read(fd, line.data() + have, std::min<std::size_t>(512, 1023 - have));
      if (got <= 0) break;
      const auto* lf = static_cast<const char*>(
          std::memchr(line.data() + have, '\n', static_cast<std::size_t>(got)));
      have += static_cast<std::size_t>(got);
      if (lf != nullptr) {
        have = static_cast<std::size_t>(lf - line.data()) + 1;
        break;
      }
    }
    bytes += have;
    close(fd);
  }
  closedir(d);
  return bytes;
}

void BM_FloorListOpenReadClose(benchmark::State& state) {
  const std::string directory = batch_directory().host_path().string();
  if (list_open_read_close(directory) == 0) {
    state.SkipWithError("the directory is empty");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(list_open_read_close(directory));
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FloorListOpenReadClose)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
