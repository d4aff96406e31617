/*
 * Calls make_fresh_directory twice and checks where each result lies, its name, that it is empty
 * and who may use it.
 */
#include "platform/sim/fresh_directory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kumo::sim {
namespace {

TEST(FreshDirectory, EachCallMakesAnEmptyDirectoryOfItsOwnForItsOwner) {
  namespace fs = std::filesystem;
  const fs::path first = make_fresh_directory("kumo-fresh-");
  // The same prefix again, so only the random digits can keep the two apart.
  const fs::path second = make_fresh_directory("kumo-fresh-");
  for (const fs::path& made : {first, second}) {
    EXPECT_EQ(made, fs::temp_directory_path() / made.filename());
    EXPECT_TRUE(made.filename().string().starts_with("kumo-fresh-")) << made;
    EXPECT_TRUE(fs::is_directory(made)) << made;
    EXPECT_TRUE(fs::is_empty(made)) << made;
#ifndef _WIN32
    // Windows keeps no group or other bits: only a POSIX host can show them.
    EXPECT_EQ(fs::status(made).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none)
        << made;
#endif
  }
  EXPECT_NE(first, second);
  // remove takes a directory only when it is empty, which the checks above expect.
  fs::remove(first);
  fs::remove(second);
}

}  // namespace
}  // namespace kumo::sim
