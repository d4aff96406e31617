#include "platform/win32/argument_quoting.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

namespace kumo::platform::win32 {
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

TEST(ArgumentQuoting, QuotedWordsComeBackAsTheyWere) {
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
    EXPECT_EQ(words_of(L"x.exe " + quoted_word(word)), (std::vector<std::wstring>{L"x.exe", word}))
        << testing::PrintToString(word);
  }
  EXPECT_EQ(quoted_word(L"cmd.exe"), L"cmd.exe");  // nothing to protect: as it is
}

}  // namespace
}  // namespace kumo::platform::win32
