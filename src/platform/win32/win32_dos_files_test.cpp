#include "platform/win32/win32_dos_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "platform/dos_files_contract.h"
#include "platform/win32/dos_path.h"
#include "platform/win32/wide_text.h"

namespace kumo::platform::win32 {
namespace {

// The host's own paths: the directory by its DOS path, drive letter and all.
struct Win32Layer {
  using Files = Win32DosFiles;
  static std::unique_ptr<DosFiles> make(const std::filesystem::path&) {
    return std::make_unique<Win32DosFiles>();
  }
  static std::string dos_root(const std::filesystem::path& root) {
    return sjis_of(root.wstring()).value_or("(no Shift_JIS form)");
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, DosFilesContract, Win32Layer);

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
    EXPECT_EQ(files_->close(handle.value).error, dos::kOk);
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

TEST_F(Win32DosFind, HiddenAndSystemFilesOnlyWhenTheSearchAsksForThem) {
  EXPECT_EQ(find_all(at("*.bat"), 0),
            (std::vector<std::pair<std::string, int>>{
                {"A.BAT", 0x20}, {"LON~6NF7.BAT", 0x20}, {"B.BAT", 0x20}, {"RO.BAT", 0x21}}));
  dos::FindContext context;
  EXPECT_EQ(files_->find_first(at("hidden.bat"), 0, context).error, dos::kNoMoreFiles);
  EXPECT_EQ(find_all(at("*.bat"), dos::kHidden | dos::kSystem),
            (std::vector<std::pair<std::string, int>>{{"A.BAT", 0x20},
                                                      {"LON~6NF7.BAT", 0x20},
                                                      {"B.BAT", 0x20},
                                                      {"HIDDEN.BAT", 0x22},
                                                      {"RO.BAT", 0x21},
                                                      {"SYS.BAT", 0x24}}));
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

// A scan (a search for names alone) reads its files' comments after its
// search, in any order: they open from the directory it listed, as the
// search showed them, until a change made here or the next search, and only
// when the scan named its directory whole. Here the path would now lead
// elsewhere: a directory named LON~13I5 came after the search and took that
// DOS name from Long-Named-Dir.
TEST_F(Win32DosNames, AScansFilesOpenFromTheDirectoryItListed) {
  enum class After { nothing, change_here, next_search };
  struct Case {
    const char* what;
    bool names_only;
    bool whole;  // the pattern from the drive's root, else from the current directory
    bool to_the_end;
    After after;
    const char* game;
    const char* more;
  };
  const Case cases[] = {
      {"as listed", true, true, true, After::nothing, "listed", "more"},
      {"its search unfinished", true, true, false, After::nothing, "listed", "more"},
      {"after a change made here", true, true, true, After::change_here, "other", "other more"},
      {"after the next search", true, true, true, After::next_search, "other", "other more"},
      // Only the file the search handed out last.
      {"not a scan", false, true, true, After::nothing, "other", "more"},
      {"listed relative to the current directory", true, false, true, After::nothing, "other",
       "other more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    remove_tree(host(L"Long-Named-Dir"));
    remove_tree(host(L"LON~13I5"));
    directory(L"Long-Named-Dir");
    put(L"Long-Named-Dir\\GAME.BAT", "listed");
    put(L"Long-Named-Dir\\MORE.BAT", "more");
    files_.emplace();
    ASSERT_TRUE(SetCurrentDirectoryW(root_.c_str()));
    dos::FindContext context{.names_only = c.names_only};
    const auto found =
        files_->find_first(c.whole ? at("LON~13I5\\*.BAT") : "LON~13I5\\*.BAT", 0, context);
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found.value.name, "GAME.BAT");
    if (c.to_the_end) {
      ASSERT_EQ(files_->find_next(context).value.name, "MORE.BAT");
      ASSERT_EQ(files_->find_next(context).error, dos::kNoMoreFiles);
    }
    if (c.after == After::change_here) {
      const auto made = files_->create(at("NEW.BAT"), 0);
      ASSERT_TRUE(made.ok());
      EXPECT_EQ(files_->close(made.value).error, dos::kOk);
    } else if (c.after == After::next_search) {
      dos::FindContext other{.names_only = true};
      EXPECT_TRUE(files_->find_first(at("*.*"), dos::kDirectory, other).ok());
    }
    directory(L"LON~13I5");
    put(L"LON~13I5\\GAME.BAT", "other");
    put(L"LON~13I5\\MORE.BAT", "other more");

    // In the found order, then out of it.
    for (const char* name : {"GAME.BAT", "MORE.BAT", "MORE.BAT", "GAME.BAT"}) {
      EXPECT_EQ(read_all(at(std::string("LON~13I5\\") + name)),
                std::string_view(name) == "GAME.BAT" ? c.game : c.more)
          << name;
    }
    if (c.after == After::nothing && c.names_only && c.whole) {
      // Any other spelling is resolved as it stands now, and so is a file
      // gone from the directory listed.
      EXPECT_EQ(read_all(at("lon~13i5\\GAME.BAT")), "other");
      ASSERT_TRUE(DeleteFileW(host(L"Long-Named-Dir\\GAME.BAT").c_str()));
      EXPECT_EQ(read_all(at("LON~13I5\\GAME.BAT")), "other");
      EXPECT_EQ(read_all(at("LON~13I5\\MORE.BAT")), "more");
    }
  }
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
  EXPECT_EQ(files_->close(made.value).error, dos::kOk);
  EXPECT_EQ(get(deep + L"\\NEW.BAT"), "new");
  EXPECT_EQ(files_->rename(dos.value + "\\NEW.BAT", dos.value + "\\RENAMED.BAT").error, dos::kOk);
  EXPECT_EQ(get(deep + L"\\RENAMED.BAT"), "new");
  EXPECT_EQ(files_->set_attributes(dos.value + "\\RENAMED.BAT", dos::kHidden | dos::kArchive).error,
            dos::kOk);
  EXPECT_EQ(files_->get_attributes(dos.value + "\\RENAMED.BAT").value,
            dos::kHidden | dos::kArchive);
  EXPECT_EQ(files_->set_attributes(dos.value + "\\RENAMED.BAT", 0).error, dos::kOk);
  EXPECT_EQ(files_->remove(dos.value + "\\RENAMED.BAT").error, dos::kOk);
  EXPECT_FALSE(get(deep + L"\\RENAMED.BAT"));
  const auto again = files_->create_private(dos.value + "\\GAME.BAT", 0);
  ASSERT_TRUE(again.ok()) << again.error;
  EXPECT_EQ(files_->close(again.value).error, dos::kOk);
  EXPECT_EQ(get(deep + L"\\GAME.BAT"), "");
}

using Win32DosHandles = Win32DosFilesTest;

// Made anew, and no one else may open it while it is open.
TEST_F(Win32DosHandles, CreatePrivateShutsOthersOutWhileOpen) {
  put(L"work.bat", "old work");
  put(L"ro.bat", "keep");
  add_attributes(L"ro.bat", FILE_ATTRIBUTE_READONLY);
  files_.emplace();
  const auto work = files_->create_private(at("WORK.BAT"), 0);
  ASSERT_TRUE(work.ok());
  EXPECT_EQ(files_->write(work.value, bytes_of("new")).value, 3);
  EXPECT_EQ(files_->open(at("WORK.BAT"), dos::kRead).error, dos::kAccessDenied);
  EXPECT_EQ(files_->close(work.value).error, dos::kOk);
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
  EXPECT_EQ(files_->close(made.value).error, dos::kOk);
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

// Windows keeps the hidden and system bits that the other hosts have no
// place for.
TEST_F(Win32DosHandles, SetAttributesKeepsHiddenAndSystem) {
  put(L"RO.BAT", "rem x");
  files_.emplace();
  // Each with the archive bit, which Wine gives every file whatever it is told.
  const std::uint8_t settings[] = {dos::kArchive, dos::kHidden | dos::kArchive,
                                   dos::kSystem | dos::kArchive,
                                   dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kArchive};
  for (const std::uint8_t attribute : settings) {
    EXPECT_EQ(files_->set_attributes(at("RO.BAT"), attribute).error, dos::kOk);
    EXPECT_EQ(files_->get_attributes(at("RO.BAT")).value, attribute) << int{attribute};
  }
}

TEST_F(Win32DosHandles, FileTimesAtTheEndsOfWhatDosKeeps) {
  put(L"t.txt", "t");
  files_.emplace();
  const auto handle = files_->open(at("T.TXT"), dos::kRead);
  ASSERT_TRUE(handle.ok());
  // The latest DOS has: far past what a 32-bit time reaches.
  const dos::FileTime latest{.time = 23 << 11 | 59 << 5 | 29, .date = 127 << 9 | 12 << 5 | 31};
  EXPECT_EQ(files_->set_file_time(handle.value, latest).error, dos::kOk);
  EXPECT_EQ(files_->get_file_time(handle.value).value, latest);
  dos::FindContext found;
  EXPECT_EQ(files_->find_first(at("T.TXT"), 0, found).value.stamp, latest);
  // No such day: nothing Windows can keep.
  EXPECT_NE(files_->set_file_time(handle.value, {.time = 0, .date = 43 << 9 | 2 << 5 | 30}).error,
            dos::kOk);
  EXPECT_EQ(files_->close(handle.value).error, dos::kOk);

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
  EXPECT_EQ(files_->find_first(at("T.TXT"), 0, context).value.stamp,
            (dos::FileTime{.time = 0, .date = 1 << 5 | 1}));
}

using Win32DosChanges = Win32DosFilesTest;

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
  EXPECT_EQ(files_->close(made.value).error, dos::kOk);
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
  EXPECT_EQ(files_->exec_overlay(at(found[0].first), {}).error, dos::kFileNotFound);
  std::wstring ran;
  std::vector<std::string> given;
  files_.emplace([&](const std::wstring& program, const std::vector<std::string>& arguments) {
    ran = program;
    given = arguments;
    return dos::kBadFormat;
  });
  EXPECT_EQ(files_->exec_overlay(at("NOSUCH.EXE"), {}).error, dos::kFileNotFound);
  EXPECT_EQ(ran, L"");
  EXPECT_EQ(files_->exec_overlay(at(found[0].first), {"/c", "A:\\X.BAT"}).error, dos::kBadFormat);
  EXPECT_EQ(ran, host(L"Long Program.exe"));
  EXPECT_EQ(given, (std::vector<std::string>{"/c", "A:\\X.BAT"}));
}

}  // namespace
}  // namespace kumo::platform::win32
