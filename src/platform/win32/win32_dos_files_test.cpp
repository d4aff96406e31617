#include "platform/win32/win32_dos_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "platform/win32/dos_path.h"
#include "platform/win32/wide_text.h"

namespace kumo::platform::win32 {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The \\?\ form reaches paths longer than MAX_PATH, which the fixture makes
// and removes.
std::wstring long_form(const std::wstring& path) {
  return L"\\\\?\\" + path;
}

void remove_tree(const std::wstring& path) {
  SetFileAttributesW(long_form(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(long_form(path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring_view name(found.cFileName);
      if (name == L"." || name == L"..") continue;
      const std::wstring inner = path + L"\\" + found.cFileName;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        remove_tree(inner);
      } else {
        SetFileAttributesW(long_form(inner).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(long_form(inner).c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(long_form(path).c_str());
}

std::wstring current_host_directory() {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, buffer);
  return std::wstring(buffer, n);
}

// A fresh directory under the user's temporary directory, named K and seven
// hex digits so that it is its own DOS name; dos_ is its DOS path.
class Win32DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    std::wstring base(temp);
    if (base.ends_with(L'\\')) base.pop_back();
    for (DWORD n = GetCurrentProcessId() * 131 + GetTickCount();; ++n) {
      wchar_t name[16];
      swprintf(name, 16, L"K%07X", n & 0xFFFFFFF);
      root_ = base + L"\\" + name;
      if (CreateDirectoryW(root_.c_str(), nullptr)) break;
      ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    }
    dos_ = sjis_of(root_).value_or("(no Shift_JIS form)");
    was_current_ = current_host_directory();
  }
  void TearDown() override {
    SetCurrentDirectoryW(was_current_.c_str());
    files_.reset();
    remove_tree(root_);
  }

  std::wstring host(const std::wstring& relative) const { return root_ + L"\\" + relative; }
  void put(const std::wstring& relative, std::string_view text) {
    HANDLE file = CreateFileW(long_form(host(relative)).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
    CloseHandle(file);
  }
  void directory(const std::wstring& relative) {
    ASSERT_TRUE(CreateDirectoryW(long_form(host(relative)).c_str(), nullptr));
  }
  void add_attributes(const std::wstring& relative, DWORD attributes) {
    const DWORD now = GetFileAttributesW(host(relative).c_str());
    ASSERT_TRUE(SetFileAttributesW(host(relative).c_str(), now | attributes));
  }
  std::optional<std::string> get(const std::wstring& relative) const {
    HANDLE file = CreateFileW(long_form(host(relative)).c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string text(4096, '\0');
    DWORD got = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    CloseHandle(file);
    text.resize(got);
    return text;
  }
  // Everything find lists: name and attribute, in order.
  std::vector<std::pair<std::string, int>> find_all(std::string_view pattern,
                                                    std::uint8_t attribute) {
    std::vector<std::pair<std::string, int>> found;
    dos::FindContext context;
    for (auto r = files_->find_first(pattern, attribute, context); r.ok();
         r = files_->find_next(context)) {
      found.emplace_back(r.value.name, r.value.attribute);
    }
    return found;
  }
  std::string read_all(std::string_view path) {
    const auto handle = files_->open(path, dos::kRead);
    if (!handle.ok()) return "(error " + std::to_string(handle.error) + ")";
    std::string text;
    std::uint8_t buffer[7];  // short reads, so that a position is kept
    for (auto r = files_->read(handle.value, buffer); r.ok() && r.value > 0;
         r = files_->read(handle.value, buffer)) {
      text.append(reinterpret_cast<const char*>(buffer), r.value);
    }
    EXPECT_EQ(files_->close(handle.value), dos::kOk);
    return text;
  }
  std::string at(std::string_view relative) const { return dos_ + "\\" + std::string(relative); }

  std::wstring root_;
  std::string dos_;
  std::wstring was_current_;
  std::optional<Win32DosFiles> files_;
};

class Win32DosFind : public Win32DosFilesTest {
 protected:
  void SetUp() override {
    Win32DosFilesTest::SetUp();
    put(L"b.bat", "b");
    put(L"A.BAT", "a");
    put(L"c.txt", "c");
    put(L"hidden.bat", "h");
    add_attributes(L"hidden.bat", FILE_ATTRIBUTE_HIDDEN);
    put(L"sys.bat", "s");
    add_attributes(L"sys.bat", FILE_ATTRIBUTE_SYSTEM);
    put(L"ro.bat", "r");
    add_attributes(L"ro.bat", FILE_ATTRIBUTE_READONLY);
    directory(L"dir.bat");
    put(L"LongFileName.bat", "long");
    files_.emplace();
  }
};

TEST_F(Win32DosFind, AttributeZeroListsOrdinaryFilesInNameOrder) {
  const std::vector<std::pair<std::string, int>> expected = {
      {"A.BAT", 0x20}, {"LON~6NF7.BAT", 0x20}, {"B.BAT", 0x20}, {"RO.BAT", 0x21}};
  EXPECT_EQ(find_all(at("*.bat"), 0), expected);
  // Either separator, either case.
  std::string forward = dos_ + "/*.BAT";
  for (char& c : forward)
    c = c == '\\' ? '/' : c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  EXPECT_EQ(find_all(forward, 0), expected);
}

TEST_F(Win32DosFind, HiddenSystemAndDirectoryBitsWidenTheSearch) {
  EXPECT_EQ(find_all(at("*.bat"), dos::kHidden | dos::kSystem),
            (std::vector<std::pair<std::string, int>>{{"A.BAT", 0x20},
                                                      {"LON~6NF7.BAT", 0x20},
                                                      {"B.BAT", 0x20},
                                                      {"HIDDEN.BAT", 0x22},
                                                      {"RO.BAT", 0x21},
                                                      {"SYS.BAT", 0x24}}));
  EXPECT_EQ(find_all(at("D*.*"), dos::kDirectory),
            (std::vector<std::pair<std::string, int>>{{"DIR.BAT", 0x10}}));
  // One named file, as a copy looks up its source's attribute.
  EXPECT_EQ(find_all(at("ro.bat"), 0x16),
            (std::vector<std::pair<std::string, int>>{{"RO.BAT", 0x21}}));
  EXPECT_EQ(find_all(at("longfilename.bat"), 0),
            (std::vector<std::pair<std::string, int>>{{"LON~6NF7.BAT", 0x20}}));
}

TEST_F(Win32DosFind, TakesASnapshotAndReportsSizeAndStamp) {
  dos::FindContext context;
  auto r = files_->find_first(at("*.BAT"), 0, context);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value.name, "A.BAT");
  put(L"aa.bat", "new");  // sorts right after A.BAT
  SetFileAttributesW(host(L"ro.bat").c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(host(L"ro.bat").c_str());
  std::vector<std::string> rest;
  for (r = files_->find_next(context); r.ok(); r = files_->find_next(context)) {
    rest.push_back(r.value.name);
  }
  EXPECT_EQ(r.error, dos::kNoMoreFiles);
  EXPECT_EQ(rest, (std::vector<std::string>{"LON~6NF7.BAT", "B.BAT", "RO.BAT"}));

  const auto found = files_->find_first(at("LON~6NF7.BAT"), 0, context);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value.size, 4u);
  const auto handle = files_->open(at("LON~6NF7.BAT"), dos::kRead);
  ASSERT_TRUE(handle.ok());
  EXPECT_EQ(found.value.stamp, files_->get_file_time(handle.value).value);
  EXPECT_EQ(files_->close(handle.value), dos::kOk);
}

TEST_F(Win32DosFind, Errors) {
  dos::FindContext context;
  EXPECT_EQ(files_->find_first(at("*.exe"), 0, context).error, dos::kNoMoreFiles);
  EXPECT_EQ(files_->find_first(at("nosuch.bat"), 0, context).error, dos::kNoMoreFiles);
  EXPECT_EQ(files_->find_first(at("hidden.bat"), 0, context).error, dos::kNoMoreFiles);
  EXPECT_EQ(files_->find_first(at("nosuch\\*.bat"), 0, context).error, dos::kPathNotFound);
  EXPECT_EQ(files_->find_first(at("c.txt\\*.bat"), 0, context).error, dos::kPathNotFound);
  EXPECT_EQ(files_->find_next(context).error, dos::kNoMoreFiles);
}

// Windows (and Wine) also find a file by the short name the volume made for
// it; that is not its DOS name and must name nothing here.
TEST_F(Win32DosFind, TheVolumesOwnShortNamesNameNothing) {
  wchar_t own[MAX_PATH];
  const DWORD n = GetShortPathNameW(host(L"LongFileName.bat").c_str(), own, MAX_PATH);
  const std::wstring path(own, n);
  const std::wstring name = path.substr(path.rfind(L'\\') + 1);
  if (n == 0 || n >= MAX_PATH || name == L"LongFileName.bat") {
    GTEST_SKIP() << "no short names on this volume";
  }
  ASSERT_NE(sjis_of(name).value_or("LON~6NF7.BAT"), "LON~6NF7.BAT");
  EXPECT_EQ(read_all(at(*sjis_of(name))), "(error 2)");
  EXPECT_EQ(files_->get_attributes(at(*sjis_of(name))).error, dos::kFileNotFound);
}

using Win32DosNames = Win32DosFilesTest;

TEST_F(Win32DosNames, JapaneseNamesAndNamesWithoutAShiftJisForm) {
  put(L"\u65e5\u672c\u8a9e.bat", "nihongo");  // 日本語.bat
  put(L"\u30bd\u30d5\u30c8.bat", "soft");     // ソフト.bat: its pairs end in 5Ch
  put(L"caf\u00e9.bat", "cafe");              // é has no code page 932 form
  files_.emplace();
  EXPECT_EQ(find_all(at("*.BAT"), 0), (std::vector<std::pair<std::string, int>>{
                                          {"CAF~KCQW.BAT", 0x20},
                                          {"\x83\x5c\x83\x74\x83\x67.BAT", 0x20},
                                          {"\x93\xfa\x96\x7b\x8c\xea.BAT", 0x20},
                                      }));
  EXPECT_EQ(read_all(at("\x93\xfa\x96\x7b\x8c\xea.BAT")), "nihongo");
  EXPECT_EQ(read_all(at("\x83\x5c\x83\x74\x83\x67.bat")), "soft");
  EXPECT_EQ(read_all(at("CAF~KCQW.BAT")), "cafe");
  EXPECT_EQ(read_all(at("caf.bat")), "(error 2)");

  // A Shift_JIS name given to create is the same name in UTF-16.
  const auto made = files_->create(at("\x95\x5c.txt"), 0);  // 表.txt
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(files_->close(made.value), dos::kOk);
  EXPECT_TRUE(get(L"\u8868.txt"));
}

TEST_F(Win32DosNames, PathsLeadThroughAliasesWithoutRegardToCase) {
  directory(L"Long-Named-Dir");
  directory(L"Long-Named-Dir\\Sub Dir");
  put(L"Long-Named-Dir\\Sub Dir\\MixedCase.Txt", "mixed");
  files_.emplace();
  EXPECT_EQ(find_all(at("LON~13I5\\*.*"), dos::kDirectory),
            (std::vector<std::pair<std::string, int>>{{"SUB~0Z3I", 0x10}}));
  for (const char* path :
       {"LON~13I5\\SUB~0Z3I\\MIX~9382.TXT", "long-named-dir/sub dir/MIXEDCASE.txt",
        "lon~13i5\\Sub Dir\\mix~9382.txt", "LON~13I5\\.\\SUB~0Z3I\\..\\SUB~0Z3I\\MIX~9382.TXT"}) {
    EXPECT_EQ(read_all(at(path)), "mixed") << path;
  }
  EXPECT_EQ(files_->get_attributes(at("LON~13I5\\SUB~0Z3I")).value, dos::kDirectory);
  EXPECT_EQ(read_all(at("LON~13I5\\NOSUCH\\MIX~9382.TXT")), "(error 3)");
  EXPECT_EQ(read_all(at("LON~13I5\\SUB~0Z3I\\MIX~9382.TXT\\X")), "(error 3)");

  // A new name keeps the case given; creating it again in another case
  // truncates that file and makes no second one.
  const auto made = files_->create(at("LON~13I5\\NewFile.Bat"), 0);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(files_->write(made.value, bytes_of("old text")).value, 8);
  EXPECT_EQ(files_->close(made.value), dos::kOk);
  EXPECT_EQ(get(L"Long-Named-Dir\\NewFile.Bat"), "old text");
  const auto again = files_->create(at("LON~13I5\\NEWFILE.BAT"), 0);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(files_->close(again.value), dos::kOk);
  EXPECT_EQ(find_all(at("LON~13I5\\NEW*.*"), 0),
            (std::vector<std::pair<std::string, int>>{{"NEWFILE.BAT", 0x20}}));
  EXPECT_EQ(get(L"Long-Named-Dir\\NewFile.Bat"), "");
}

// A scan opens each file its search has just found, by the directory as the
// pattern spelt it and the name found: that open reads the file the search
// listed, from the directory it searched, without resolving the path again.
// Here the path would now lead elsewhere: a directory named LON~13I5 came
// after the search and took that DOS name from Long-Named-Dir.
TEST_F(Win32DosNames, TheFileASearchHasJustFoundOpensFromTheDirectorySearched) {
  directory(L"Long-Named-Dir");
  put(L"Long-Named-Dir\\GAME.BAT", "listed");
  put(L"Long-Named-Dir\\MORE.BAT", "more");
  files_.emplace();
  dos::FindContext context;
  const auto found = files_->find_first(at("LON~13I5\\*.BAT"), 0, context);
  ASSERT_TRUE(found.ok());
  ASSERT_EQ(found.value.name, "GAME.BAT");
  directory(L"LON~13I5");
  put(L"LON~13I5\\GAME.BAT", "other");
  put(L"LON~13I5\\MORE.BAT", "other more");

  EXPECT_EQ(read_all(at("LON~13I5\\GAME.BAT")), "listed");
  // Any other spelling is resolved as it stands now.
  EXPECT_EQ(read_all(at("lon~13i5\\GAME.BAT")), "other");
  EXPECT_EQ(read_all(at("LON~13I5\\GAME.BAT")), "listed");

  // The last file too, though the search then has nothing left.
  const auto last = files_->find_next(context);
  ASSERT_TRUE(last.ok());
  ASSERT_EQ(last.value.name, "MORE.BAT");
  EXPECT_EQ(files_->find_next(context).error, dos::kNoMoreFiles);
  EXPECT_EQ(read_all(at("LON~13I5\\MORE.BAT")), "more");
  // Gone from the directory searched: the path names what it leads to now.
  ASSERT_TRUE(DeleteFileW(host(L"Long-Named-Dir\\MORE.BAT").c_str()));
  EXPECT_EQ(read_all(at("LON~13I5\\MORE.BAT")), "other more");
}

// Windows opens paths longer than MAX_PATH in their extended form: so does
// the DOS layer, whether the DOS path is long too (the host's own names) or
// short (aliases of long names).
TEST_F(Win32DosNames, DirectoriesBeyondMaxPathAreListedAndOpened) {
  std::wstring deep;
  std::string deep_own;  // the same path by the names' own Shift_JIS forms
  for (const wchar_t letter : {L'a', L'b', L'c', L'd', L'e'}) {
    const std::wstring name = L"Level " + std::wstring(60, letter);
    deep += (deep.empty() ? L"" : L"\\") + name;
    deep_own += (deep_own.empty() ? "" : "\\") + sjis_of(name).value();
    directory(deep);
  }
  ASSERT_GT(host(deep).size(), static_cast<std::size_t>(MAX_PATH));
  put(deep + L"\\GAME.BAT", "game");
  put(deep + L"\\" + std::wstring(40, L'n') + L".bat", "long name");
  files_.emplace();

  const auto dos = dos_path_of(host(deep));
  ASSERT_TRUE(dos.ok()) << dos.error;
  EXPECT_LT(dos.value.size(), static_cast<std::size_t>(MAX_PATH));
  const auto listed = find_all(dos.value + "\\*.BAT", 0);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].first, "GAME.BAT");
  EXPECT_TRUE(listed[1].first.starts_with("NNN~")) << listed[1].first;
  EXPECT_EQ(read_all(dos.value + "\\GAME.BAT"), "game");
  EXPECT_EQ(read_all(dos.value + "\\" + listed[1].first), "long name");
  EXPECT_EQ(read_all(at(deep_own + "\\GAME.BAT")), "game");
  EXPECT_EQ(find_all(at(deep_own + "\\G*.*"), 0),
            (std::vector<std::pair<std::string, int>>{{"GAME.BAT", 0x20}}));
  EXPECT_EQ(files_->get_attributes(dos.value).value, dos::kDirectory);

  // Made, renamed, marked and removed there.
  const auto made = files_->create(dos.value + "\\NEW.BAT", 0);
  ASSERT_TRUE(made.ok()) << made.error;
  EXPECT_EQ(files_->write(made.value, bytes_of("new")).value, 3);
  EXPECT_EQ(files_->close(made.value), dos::kOk);
  EXPECT_EQ(get(deep + L"\\NEW.BAT"), "new");
  EXPECT_EQ(files_->rename(dos.value + "\\NEW.BAT", dos.value + "\\RENAMED.BAT"), dos::kOk);
  EXPECT_EQ(get(deep + L"\\RENAMED.BAT"), "new");
  EXPECT_EQ(files_->set_attributes(dos.value + "\\RENAMED.BAT", dos::kHidden | dos::kArchive),
            dos::kOk);
  EXPECT_EQ(files_->get_attributes(dos.value + "\\RENAMED.BAT").value,
            dos::kHidden | dos::kArchive);
  EXPECT_EQ(files_->set_attributes(dos.value + "\\RENAMED.BAT", 0), dos::kOk);
  EXPECT_EQ(files_->remove(dos.value + "\\RENAMED.BAT"), dos::kOk);
  EXPECT_FALSE(get(deep + L"\\RENAMED.BAT"));
  const auto again = files_->create_private(dos.value + "\\GAME.BAT", 0);
  ASSERT_TRUE(again.ok()) << again.error;
  EXPECT_EQ(files_->close(again.value), dos::kOk);
  EXPECT_EQ(get(deep + L"\\GAME.BAT"), "");
}

using Win32DosHandles = Win32DosFilesTest;

TEST_F(Win32DosHandles, ReadWriteSeek) {
  files_.emplace();
  const auto made = files_->create(at("DATA.BIN"), 0);
  ASSERT_TRUE(made.ok());
  EXPECT_GE(made.value, Win32DosFiles::kFirstHandle);
  EXPECT_EQ(files_->write(made.value, bytes_of("hello\r\nworld\x1a")).value, 13);
  EXPECT_EQ(files_->seek(made.value, -1, dos::kFromEnd).value, 12u);
  EXPECT_EQ(files_->write(made.value, bytes_of("!")).value, 1);
  EXPECT_EQ(files_->seek(made.value, 5, dos::kFromStart).value, 5u);
  EXPECT_EQ(files_->write(made.value, {}).value, 0);  // an empty write cuts the file here
  EXPECT_EQ(files_->close(made.value), dos::kOk);
  EXPECT_EQ(get(L"DATA.BIN"), "hello");  // bytes as written: no text translation

  const auto rw = files_->open(at("data.bin"), dos::kReadWrite);
  ASSERT_TRUE(rw.ok());
  EXPECT_EQ(files_->seek(rw.value, 0, dos::kFromEnd).value, 5u);
  EXPECT_EQ(files_->write(rw.value, bytes_of("\r\n")).value, 2);
  EXPECT_EQ(files_->seek(rw.value, -3, dos::kFromCurrent).value, 4u);
  EXPECT_EQ(files_->close(rw.value), dos::kOk);
  EXPECT_EQ(read_all(at("DATA.BIN")), "hello\r\n");

  const auto ro = files_->open(at("DATA.BIN"), dos::kRead);
  ASSERT_TRUE(ro.ok());
  EXPECT_EQ(files_->write(ro.value, bytes_of("x")).error, dos::kAccessDenied);
  EXPECT_EQ(files_->seek(ro.value, 0, 3).error, 1);
  EXPECT_EQ(files_->close(ro.value), dos::kOk);
}

TEST_F(Win32DosHandles, Errors) {
  directory(L"dir");
  put(L"ro.txt", "x");
  add_attributes(L"ro.txt", FILE_ATTRIBUTE_READONLY);
  files_.emplace();
  std::uint8_t buffer[4];
  EXPECT_EQ(files_->open(at("nosuch.txt"), dos::kRead).error, dos::kFileNotFound);
  EXPECT_EQ(files_->open(at("nosuch\\file.txt"), dos::kRead).error, dos::kPathNotFound);
  EXPECT_EQ(files_->open(at("*.txt"), dos::kRead).error, dos::kFileNotFound);
  EXPECT_EQ(files_->open(at("DIR"), dos::kRead).error, dos::kAccessDenied);
  EXPECT_EQ(files_->open(at("ro.txt"), dos::kWrite).error, dos::kAccessDenied);
  EXPECT_EQ(files_->open(at("ro.txt"), dos::kReadWrite).error, dos::kAccessDenied);
  EXPECT_EQ(files_->create(at("ro.txt"), 0).error, dos::kAccessDenied);
  EXPECT_EQ(files_->create(at("nosuch\\x.txt"), 0).error, dos::kPathNotFound);
  EXPECT_EQ(files_->create(at("a*b.txt"), 0).error, dos::kPathNotFound);
  EXPECT_EQ(files_->create(at("a<b.txt"), 0).error, dos::kPathNotFound);
  EXPECT_EQ(files_->create(at("DIR"), 0).error, dos::kAccessDenied);
  EXPECT_EQ(files_->read(7, buffer).error, dos::kInvalidHandle);
  EXPECT_EQ(files_->read(0, buffer).error, dos::kInvalidHandle);
  EXPECT_EQ(files_->close(9), dos::kInvalidHandle);
  EXPECT_EQ(files_->get_file_time(6).error, dos::kInvalidHandle);
}

TEST_F(Win32DosHandles, TooManyOpenFiles) {
  put(L"x.txt", "x");
  files_.emplace();
  std::vector<std::uint16_t> open;
  for (std::size_t i = 0; i < Win32DosFiles::kMaxHandles; ++i) {
    const auto handle = files_->open(at("X.TXT"), dos::kRead);
    ASSERT_TRUE(handle.ok()) << i;
    open.push_back(handle.value);
  }
  EXPECT_EQ(files_->open(at("X.TXT"), dos::kRead).error, dos::kTooManyOpenFiles);
  EXPECT_EQ(files_->create(at("Y.TXT"), 0).error, dos::kTooManyOpenFiles);
  // A closed number is the next one given.
  EXPECT_EQ(files_->close(open[3]), dos::kOk);
  EXPECT_EQ(files_->open(at("X.TXT"), dos::kRead).value, open[3]);
}

TEST_F(Win32DosHandles, CreateNewAndCreatePrivate) {
  put(L"LongOldName.bat", "keep");
  put(L"work.bat", "old work");
  put(L"ro.bat", "keep");
  add_attributes(L"ro.bat", FILE_ATTRIBUTE_READONLY);
  files_.emplace();
  for (const char* name : {"longoldname.bat", "LON~GPK6.BAT"}) {
    EXPECT_EQ(files_->create_new(at(name), 0).error, dos::kFileExists) << name;
  }
  EXPECT_EQ(find_all(at("LON*.BAT"), 0),
            (std::vector<std::pair<std::string, int>>{{"LON~GPK6.BAT", 0x20}}));
  EXPECT_EQ(get(L"LongOldName.bat"), "keep");
  const auto made = files_->create_new(at("New.bat"), 0);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(files_->close(made.value), dos::kOk);
  EXPECT_EQ(get(L"New.bat"), "");
  EXPECT_EQ(files_->create_new(at("NEW.BAT"), 0).error, dos::kFileExists);

  // Made anew, and no one else may open it while it is open.
  const auto work = files_->create_private(at("WORK.BAT"), 0);
  ASSERT_TRUE(work.ok());
  EXPECT_EQ(files_->write(work.value, bytes_of("new")).value, 3);
  EXPECT_EQ(files_->open(at("WORK.BAT"), dos::kRead).error, dos::kAccessDenied);
  EXPECT_EQ(files_->close(work.value), dos::kOk);
  EXPECT_EQ(read_all(at("WORK.BAT")), "new");
  EXPECT_EQ(files_->create_private(at("RO.BAT"), 0).error, dos::kAccessDenied);
  EXPECT_EQ(get(L"ro.bat"), "keep");
}

// The work copy takes its name exactly as given: under Wine a directory
// keeps names apart that Windows would take for one, and the interpreter
// opens the name as given first.
TEST_F(Win32DosHandles, CreatePrivateTakesTheNameExactlyAsGiven) {
  put(L"$kumo$.bat", "stale");
  files_.emplace();
  const auto made = files_->create_private(at("$KUMO$.BAT"), dos::kArchive);
  ASSERT_TRUE(made.ok()) << made.error;
  EXPECT_EQ(files_->write(made.value, bytes_of("mine")).value, 4);
  EXPECT_EQ(files_->close(made.value), dos::kOk);
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data{};
  HANDLE search = FindFirstFileW(host(L"*").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    if (std::wstring_view(data.cFileName) != L"." && std::wstring_view(data.cFileName) != L"..") {
      names.emplace_back(data.cFileName);
    }
  } while (FindNextFileW(search, &data));
  FindClose(search);
  EXPECT_EQ(names, std::vector<std::wstring>{L"$KUMO$.BAT"});
  EXPECT_EQ(get(L"$KUMO$.BAT"), "mine");
}

TEST_F(Win32DosHandles, CreateAppliesAttributesAndSetAttributesChangesThem) {
  directory(L"dir");
  files_.emplace();
  const auto made = files_->create(at("RO.BAT"), dos::kReadOnly | dos::kArchive);
  ASSERT_TRUE(made.ok());
  // The creating handle may still write, as on DOS.
  EXPECT_EQ(files_->write(made.value, bytes_of("rem x")).value, 5);
  EXPECT_EQ(files_->close(made.value), dos::kOk);
  EXPECT_EQ(get(L"RO.BAT"), "rem x");
  EXPECT_EQ(files_->get_attributes(at("ro.bat")).value, dos::kReadOnly | dos::kArchive);
  EXPECT_EQ(files_->open(at("RO.BAT"), dos::kWrite).error, dos::kAccessDenied);
  EXPECT_EQ(files_->create(at("NEW.BAT"), dos::kDirectory).error, dos::kAccessDenied);

  // Each with the archive bit, which Wine gives every file whatever it is told.
  const std::uint8_t settings[] = {dos::kArchive, dos::kHidden | dos::kArchive,
                                   dos::kSystem | dos::kArchive,
                                   dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kArchive};
  for (const std::uint8_t attribute : settings) {
    EXPECT_EQ(files_->set_attributes(at("RO.BAT"), attribute), dos::kOk);
    EXPECT_EQ(files_->get_attributes(at("RO.BAT")).value, attribute);
  }
  EXPECT_EQ(files_->set_attributes(at("RO.BAT"), dos::kDirectory), dos::kAccessDenied);
  EXPECT_EQ(files_->get_attributes(at("DIR")).value & dos::kDirectory, dos::kDirectory);
  EXPECT_EQ(files_->get_attributes(at("nosuch")).error, dos::kFileNotFound);
  EXPECT_EQ(files_->set_attributes(at("nosuch"), 0), dos::kFileNotFound);
}

TEST_F(Win32DosHandles, FileTimesRoundTripInLocalTime) {
  put(L"t.txt", "t");
  files_.emplace();
  const auto handle = files_->open(at("T.TXT"), dos::kRead);
  ASSERT_TRUE(handle.ok());
  const dos::FileTime stamps[] = {
      {.time = 13 << 11 | 45 << 5 | 29, .date = 43 << 9 | 7 << 5 | 14},    // 2023-07-14 13:45:58
      {.time = 0, .date = 44 << 9 | 1 << 5 | 1},                           // 2024-01-01 00:00:00
      {.time = 0, .date = 1 << 5 | 1},                                     // the earliest
      {.time = 23 << 11 | 59 << 5 | 29, .date = 127 << 9 | 12 << 5 | 31},  // the latest
  };
  for (const auto stamp : stamps) {
    EXPECT_EQ(files_->set_file_time(handle.value, stamp), dos::kOk);
    EXPECT_EQ(files_->get_file_time(handle.value).value, stamp);
    dos::FindContext context;
    EXPECT_EQ(files_->find_first(at("T.TXT"), 0, context).value.stamp, stamp);
  }
  // No such day: nothing Windows can keep.
  EXPECT_NE(files_->set_file_time(handle.value, {.time = 0, .date = 43 << 9 | 2 << 5 | 30}),
            dos::kOk);
  EXPECT_EQ(files_->close(handle.value), dos::kOk);

  // Before 1980 DOS has no date: the earliest it has.
  HANDLE file = CreateFileW(host(L"t.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  SYSTEMTIME old{};
  old.wYear = 1975;
  old.wMonth = 6;
  old.wDay = 1;
  FILETIME written{};
  ASSERT_TRUE(SystemTimeToFileTime(&old, &written));
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
  dos::FindContext context;
  EXPECT_EQ(files_->find_first(at("T.TXT"), 0, context).value.stamp, stamps[2]);
}

using Win32DosChanges = Win32DosFilesTest;

TEST_F(Win32DosChanges, RenameNeverReplaces) {
  put(L"a.bat", "first");
  put(L"b.bat", "second");
  put(L"LongerName.bat", "long");
  directory(L"sub");
  put(L"sub\\c.bat", "third");
  files_.emplace();
  for (const char* target : {"B.BAT", "b.Bat", "a.bat", "LON~FDXM.BAT", "longername.bat"}) {
    EXPECT_EQ(files_->rename(at("A.BAT"), at(target)), dos::kAccessDenied) << target;
  }
  EXPECT_EQ(get(L"a.bat"), "first");
  EXPECT_EQ(get(L"b.bat"), "second");
  EXPECT_EQ(get(L"LongerName.bat"), "long");

  EXPECT_EQ(files_->rename(at("A.BAT"), at("Renamed.Bat")), dos::kOk);
  EXPECT_FALSE(get(L"a.bat"));
  EXPECT_EQ(get(L"Renamed.Bat"), "first");
  EXPECT_EQ(files_->rename(at("SUB\\C.BAT"), at("C.BAT")), dos::kOk);  // to another directory
  EXPECT_EQ(get(L"C.BAT"), "third");
  EXPECT_EQ(files_->rename(at("LON~FDXM.BAT"), at("SHORT.BAT")), dos::kOk);
  EXPECT_EQ(get(L"SHORT.BAT"), "long");

  EXPECT_EQ(files_->rename(at("NOSUCH.BAT"), at("X.BAT")), dos::kFileNotFound);
  EXPECT_EQ(files_->rename(at("B.BAT"), at("NOSUCH\\X.BAT")), dos::kPathNotFound);
  EXPECT_EQ(files_->rename(at("B.BAT"), at("X?.BAT")), dos::kPathNotFound);
}

TEST_F(Win32DosChanges, RemoveRefusesReadOnlyFiles) {
  put(L"ro.bat", "keep");
  add_attributes(L"ro.bat", FILE_ATTRIBUTE_READONLY);
  put(L"rw.bat", "go");
  directory(L"dir");
  files_.emplace();
  EXPECT_EQ(files_->remove(at("RO.BAT")), dos::kAccessDenied);
  EXPECT_EQ(get(L"ro.bat"), "keep");
  EXPECT_EQ(files_->remove(at("DIR")), dos::kAccessDenied);
  EXPECT_EQ(files_->remove(at("RW.BAT")), dos::kOk);
  EXPECT_FALSE(get(L"rw.bat"));
  EXPECT_EQ(files_->remove(at("RW.BAT")), dos::kFileNotFound);
  EXPECT_EQ(files_->remove(at("NOSUCH\\RW.BAT")), dos::kPathNotFound);
  // Once writable, it goes.
  EXPECT_EQ(files_->set_attributes(at("RO.BAT"), 0), dos::kOk);
  EXPECT_EQ(files_->remove(at("RO.BAT")), dos::kOk);
}

TEST_F(Win32DosChanges, CurrentDirectoryInDosForm) {
  directory(L"Long-Named-Dir");
  directory(L"Long-Named-Dir\\bin");
  files_.emplace();
  const auto root = dos_path_of(root_);
  ASSERT_TRUE(root.ok());
  // Named K and hex digits, the temporary directory is its own DOS name.
  ASSERT_TRUE(root.value.ends_with(dos_.substr(dos_.rfind('\\'))));
  ASSERT_TRUE(SetCurrentDirectoryW(host(L"Long-Named-Dir\\bin").c_str()));
  EXPECT_EQ(files_->current_directory().value, root.value + "\\LON~13I5\\BIN");
  // Relative paths start there, and lead up from it.
  const auto made = files_->create("x.txt", 0);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(files_->close(made.value), dos::kOk);
  EXPECT_EQ(get(L"Long-Named-Dir\\bin\\x.txt"), "");
  EXPECT_EQ(read_all("..\\BIN\\X.TXT"), "");
  EXPECT_EQ(find_all("..\\*.*", dos::kDirectory),
            (std::vector<std::pair<std::string, int>>{{"BIN", 0x10}}));
  // A path from the drive's root, and the drive's own current directory.
  EXPECT_EQ(read_all(root.value.substr(2) + "\\LON~13I5\\BIN\\X.TXT"), "");
  EXPECT_EQ(read_all(root.value.substr(0, 2) + "X.TXT"), "");
}

TEST_F(Win32DosChanges, ExecOverlayHandsTheHostPathToTheDirectRun) {
  put(L"Long Program.exe", "");
  files_.emplace();
  const auto found = find_all(at("LON*.EXE"), 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(files_->exec_overlay(at(found[0].first), {}), dos::kFileNotFound);
  std::wstring ran;
  std::vector<std::string> given;
  files_.emplace([&](const std::wstring& program, const std::vector<std::string>& arguments) {
    ran = program;
    given = arguments;
    return std::uint16_t{11};
  });
  EXPECT_EQ(files_->exec_overlay(at("NOSUCH.EXE"), {}), dos::kFileNotFound);
  EXPECT_EQ(ran, L"");
  EXPECT_EQ(files_->exec_overlay(at(found[0].first), {"/c", "A:\\X.BAT"}), 11);
  EXPECT_EQ(ran, host(L"Long Program.exe"));
  EXPECT_EQ(given, (std::vector<std::string>{"/c", "A:\\X.BAT"}));
}

}  // namespace
}  // namespace kumo::platform::win32
