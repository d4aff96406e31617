#include "loader/win32/child_process.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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

TEST(LoaderChildProcess, AHeldChildRunsOnlyOnceLetGo) {
  // The child would make the file at once; held, it has not made it yet.
  wchar_t directory[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, directory), 0u);
  const std::wstring marker = std::wstring(directory) + L"kumo_held_child_marker.txt";
  DeleteFileW(marker.c_str());
  StartedChild held({.command_line = L"cmd.exe /c echo ran> \"" + marker + L"\" & exit 4",
                     .environment = {},
                     .inherit = {}},
                    true);
  Sleep(300);
  EXPECT_EQ(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES);
  const auto ended = finish_child(std::move(held));
  ASSERT_TRUE(ended.started);
  EXPECT_EQ(ended.code, 4u);
  EXPECT_NE(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileW(marker.c_str());

  const auto missing = finish_child(StartedChild(
      {.command_line = L"no-such-program-here.exe", .environment = {}, .inherit = {}}, true));
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.code, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace kumo::loader::win32
