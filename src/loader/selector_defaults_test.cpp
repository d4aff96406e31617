#include "loader/selector_defaults.h"

#include <gtest/gtest.h>

#include <fstream>

#include "loader/dos_form_variables.h"

namespace kumo::loader {
namespace {

namespace fs = std::filesystem;

TEST(SelectorDefaults, FillOnlyWhatTheUserLeavesUnset) {
  struct Case {
    const char* name;
    DefaultInputs in;
    std::vector<std::string> entries;
  };
  const auto with = [](DefaultInputs in) {
    in.bridge = "C:\\K\\KUMO-CMD";
    in.viewer = "C:\\K\\KUM~VIEW";
    in.edit_wrapper = "C:\\K\\KUM~EDIT";
    return in;
  };
  const Case cases[] = {
      {"nothing set",
       with({}),
       {"COMSPEC=C:\\K\\KUMO-CMD", "PAGER=C:\\K\\KUM~VIEW", "EDITOR=C:\\K\\KUM~EDIT"}},
      {"all set",
       with({.comspec = "cmd", .pager = "most", .editor = "vim", .visual = "emacs"}),
       {}},
      // The selector counts an empty or blank value as unset: so does the loader.
      {"empty and blank",
       with({.comspec = "", .pager = " \t", .editor = "", .visual = " "}),
       {"COMSPEC=C:\\K\\KUMO-CMD", "PAGER=C:\\K\\KUM~VIEW", "EDITOR=C:\\K\\KUM~EDIT"}},
      {"VISUAL without EDITOR",
       with({.comspec = "c", .pager = "p", .visual = "code -w"}),
       {"EDITOR=code -w"}},
  };
  for (const auto& c : cases) EXPECT_EQ(selector_defaults(c.in), c.entries) << c.name;
}

TEST(SelectorDefaults, ReplaceEntriesOfTheSameName) {
  EXPECT_EQ(with_entries({"PAGER=", "PAGERX=1", "HOME=/h"}, {"PAGER=C:\\V"}),
            (std::vector<std::string>{"PAGERX=1", "HOME=/h", "PAGER=C:\\V"}));
}

// The selector splits a handed-over line at blanks: a helper's DOS path holds
// none, and the loader's walk finds the helper again by it.
TEST(SelectorDefaults, NameAHelperByItsDosPath) {
  const fs::path root = fs::temp_directory_path() / ("kumo-defaults-" + std::to_string(::getpid()));
  fs::create_directories(root / "my tools");
  std::ofstream(root / "my tools" / "kumo-view") << "#!/bin/sh\n";
  platform::posix::DriveMap drives;
  drives.roots[3] = root;  // D:
  platform::posix::DosPaths paths(drives);
  const auto dos = dos_form_text(root / "my tools" / "kumo-view", paths);
  EXPECT_EQ(dos.rfind("D:\\", 0), 0u) << dos;
  EXPECT_EQ(dos.find(' '), std::string::npos) << dos;
  EXPECT_EQ(paths.host_word(dos), (root / "my tools" / "kumo-view").string());
  // Outside every drive, the host path serves.
  drives.roots[2].reset();
  platform::posix::DosPaths no_root(drives);
  EXPECT_EQ(dos_form_text("/usr/bin/less", no_root), "/usr/bin/less");
  fs::remove_all(root);
}

}  // namespace
}  // namespace kumo::loader
