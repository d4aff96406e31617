#include "loader/win32/child_process.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace kumo::loader::win32 {
namespace {

// What a program started with the line reads as its argv.
std::vector<std::wstring> words_of(const std::wstring& line) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(line.c_str(), &argc);
  std::vector<std::wstring> words;
  for (int i = 0; argv != nullptr && i < argc; ++i) words.emplace_back(argv[i]);
  if (argv != nullptr) LocalFree(argv);
  return words;
}

TEST(LoaderChildProcess, QuotedWordsComeBackAsTheyWere) {
  const std::wstring cases[] = {
      L"cmd.exe",
      L"C:\\Program Files\\kumo\\kumo-selector.exe",
      L"",
      L"say \"hi\"",
      L"ends in a backslash\\",
      L"two\\\\\"quotes\"",
      L"tab\there",
  };
  for (const auto& word : cases) {
    EXPECT_EQ(words_of(L"x.exe " + quoted(word)), (std::vector<std::wstring>{L"x.exe", word}))
        << testing::PrintToString(word);
  }
  EXPECT_EQ(quoted(L"cmd.exe"), L"cmd.exe");  // nothing to protect: as it is
}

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
