#include "platform/win32/direct_run.h"

#include <gtest/gtest.h>
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

namespace kumo::platform::win32 {
namespace {

// What a started program reads back from its command line.
std::vector<std::wstring> words_of(const std::wstring& line) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::wstring> out(words, words + count);
  LocalFree(words);
  return out;
}

TEST(DirectRun, ArgumentsComeBackWordForWord) {
  const std::vector<std::vector<std::wstring>> cases = {
      {},
      {L"a", L"b"},
      {L""},  // an empty argument is still an argument
      {L"two words"},
      {L"say \"hi\""},
      {L"C:\\dir\\"},          // a trailing backslash inside quotes
      {L"C:\\my dir\\"},       // ...that must not escape the closing quote
      {L"a\\\\\"b", L"\\\\"},  // backslashes before a quote
      {L"tab\there"},
      {L"\u6F22\u5B57"},
  };
  for (const auto& arguments : cases) {
    for (const std::wstring program : {L"C:\\bin\\tool.exe", L"C:\\Program Files\\tool.exe"}) {
      const std::wstring line = command_line(program, arguments);
      std::vector<std::wstring> expected = {program};
      expected.insert(expected.end(), arguments.begin(), arguments.end());
      EXPECT_EQ(words_of(line), expected) << std::string(line.begin(), line.end());
    }
  }
}

TEST(DirectRun, LoaderVariablesStayBehind) {
  struct Case {
    std::wstring block;
    std::wstring expected;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {L"PATH=C:\\\0LOADER_BLOCK_HANDLE=12\0TMP=C:\\t\0\0"s, L"PATH=C:\\\0TMP=C:\\t\0\0"s},
      // Windows names are the same in any case.
      {L"loader_x=1\0Loader_Y=2\0\0"s, L"\0\0"s},
      {L"LOADERS=1\0=C:=C:\\\0\0"s, L"LOADERS=1\0=C:=C:\\\0\0"s},
      {L"\0"s, L"\0\0"s},
  };
  for (const Case& c : cases) EXPECT_EQ(without_loader_variables(c.block.c_str()), c.expected);
}

}  // namespace
}  // namespace kumo::platform::win32
