#include "loader/win32/child_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kumo::loader::win32 {
namespace {

TEST(LoaderChildProcess, ReportsTheExitCodeOrWhyItCouldNotStart) {
  const auto ran =
      run_child({.command_line = L"cmd.exe /c exit 7", .environment = {}, .inherit = {}});
  ASSERT_TRUE(ran.started);
  EXPECT_EQ(ran.code, 7u);
  const auto missing =
      run_child({.command_line = L"no-such-program-here.exe", .environment = {}, .inherit = {}});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.code, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(LoaderChildProcess, TheChildSeesTheEnvironmentItIsGiven) {
  const std::wstring environment(L"KUMO_TEST_VALUE=42\0SystemRoot=C:\\windows\0\0", 43);
  const auto ran = run_child({.command_line = L"cmd.exe /c if \"%KUMO_TEST_VALUE%\"==\"42\" exit 3",
                              .environment = environment,
                              .inherit = {}});
  ASSERT_TRUE(ran.started);
  EXPECT_EQ(ran.code, 3u);
}

}  // namespace
}  // namespace kumo::loader::win32
