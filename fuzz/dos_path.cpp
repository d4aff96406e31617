// DOS paths of any bytes over a small host tree on drive A: (no other drive
// mapped): what a path names always lies inside the drive's directory, and
// the shortcut that skips the walk agrees with itself.

#include "platform/posix/dos_path.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_check.h"
#include "platform/sim/fresh_directory.h"

using kumo::fuzz::check;
using namespace kumo::platform::posix;

namespace {

// A tree with the kinds of names the walk must tell apart, made once for the
// run and removed at its end.
class Tree {
 public:
  Tree() {
    root_ = std::filesystem::canonical(kumo::sim::make_fresh_directory("fuzz-dospath-"));
    std::filesystem::create_directories(root_ / "Long-Named-Dir" / "Sub");
    std::ofstream(root_ / "Long-Named-Dir" / "Sub" / "file.txt") << "x";
    std::filesystem::create_directories(root_ / "ソフト");  // ソ ends in 5Ch in Shift_JIS
    std::ofstream(root_ / "ソフト" / "x.bat") << "x";
    std::filesystem::create_directories(root_ / "BAT");
    std::ofstream(root_ / "BAT" / "ONE.BAT") << "x";
    std::ofstream(root_ / "BAT" / ".hidden") << "x";
    std::ofstream(root_ / "BAT" / "a long name.bat") << "x";
  }
  ~Tree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

bool inside(const std::filesystem::path& root, const std::filesystem::path& path) {
  const std::string r = root.string();
  // A path too long for the host to resolve is still judged by its components.
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) resolved = path.lexically_normal();
  const std::string p = resolved.string();
  return p.compare(0, r.size(), r) == 0 && (p.size() == r.size() || p[r.size()] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Tree tree;
  FuzzedDataProvider input(data, size);
  DriveMap drives;
  drives.roots = {};
  drives.roots[0] = tree.root();
  drives.current = input.ConsumeBool() ? "A:\\" : "A:\\LONG-N~1\\SUB";
  const std::string path = input.ConsumeRemainingBytesAsString();

  DosPaths paths(drives);
  const Location where = paths.locate(path);
  if (where.error == 0) check(inside(tree.root(), where.directory), "a path stays on its drive");
  if (where.exists()) check(inside(tree.root(), where.host_path()), "an entry lies on its drive");
  const auto resolved = paths.resolve(path);
  check(resolved.has_value() == where.exists(), "resolve finds what locate finds");

  const auto direct = paths.direct(path);
  std::string host;
  check(paths.direct_path(path, host) == direct.has_value(), "both shortcuts take a path alike");
  if (direct) {
    check(host == direct->host_path().string(), "both shortcuts lead to the same host path");
    check(inside(tree.root(), direct->host_path()), "a shortcut stays on its drive");
  }
  static_cast<void>(paths.host_word(path));
  static_cast<void>(paths.current_directory());
  return 0;
}
