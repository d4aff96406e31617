#include "platform/win32/host_words.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/dos_path.h"
#include "platform/win32/wide_text.h"

namespace kumo::platform::win32 {
namespace {

// A directory with a long name holding a blank, and a batch file in it: its
// DOS path goes through an alias that only this program knows.
class HostWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    std::wstring base(temp);
    if (base.ends_with(L'\\')) base.pop_back();
    root_ = base + L"\\kumo words " + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
    file_ = root_ + L"\\RUN.BAT";
    HANDLE h = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    const auto dos = dos_path_of(root_);
    ASSERT_TRUE(dos.ok());
    dos_root_ = dos.value;
    ASSERT_EQ(dos_root_.find(' '), std::string::npos) << dos_root_;
  }
  void TearDown() override {
    DeleteFileW(file_.c_str());
    RemoveDirectoryW(root_.c_str());
  }
  std::wstring wide(const std::string& sjis) { return wide_of(sjis).value_or(L"?"); }

  std::wstring root_, file_;
  std::string dos_root_;
};

TEST_F(HostWordsTest, AliasedPathsBecomeHostPathsAndTheRestStaysAsWritten) {
  const std::string run = dos_root_ + "\\RUN.BAT";
  const std::string made = dos_root_ + "\\NEW.BAT";  // not there yet: its directory is
  const struct {
    std::string line;
    std::wstring expected;
  } cases[] = {
      {"C:\\WINDOWS\\SYSTEM32\\CMD.EXE /c " + run + "  alpha \"two words\" 3",
       L"C:\\WINDOWS\\SYSTEM32\\CMD.EXE /c \"" + file_ + L"\"  alpha \"two words\" 3"},
      {"EDIT " + made, L"EDIT \"" + root_ + L"\\NEW.BAT\""},
      {"\"" + run + "\"", L"\"" + file_ + L"\""},
      {"vz /x:y Q:\\NO\\SUCH", L"vz /x:y Q:\\NO\\SUCH"},
      {"", L""},
  };
  for (const auto& c : cases) {
    const auto got = host_line(c.line);
    ASSERT_TRUE(got) << c.line;
    EXPECT_EQ(*got, c.expected) << c.line;
  }
}

TEST_F(HostWordsTest, AWordWindowsReadsAsItIsKeepsItsSpelling) {
  const std::string run = dos_root_ + "\\run.bat";
  EXPECT_NE(*host_word(run), wide(run));  // through the alias: the host path
  EXPECT_EQ(*host_word(run), file_);
  const auto host_spelled = sjis_of(file_);
  ASSERT_TRUE(host_spelled);
  EXPECT_EQ(*host_word(*host_spelled), file_);
  EXPECT_EQ(*host_word("/c"), L"/c");
  EXPECT_FALSE(host_word("\x81"));  // a lone lead byte has no UTF-16 form
}

}  // namespace
}  // namespace kumo::platform::win32
