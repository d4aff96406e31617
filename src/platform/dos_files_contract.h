#pragma once
// What every DOS layer does alike, written once. A layer's own test runs
// these cases with INSTANTIATE_TYPED_TEST_SUITE_P(Name, DosFilesContract,
// Layer), where Layer says how to make that layer over a directory and how
// the directory is spelt as a DOS path:
//
//   struct Layer {
//     using Files = ...;  // the layer's class: its kFirstHandle and kMaxHandles
//     static std::unique_ptr<DosFiles> make(const std::filesystem::path& root);
//     static std::string dos_root(const std::filesystem::path& root);  // "A:", "C:\...\K0123ABC"
//   };
//
// The files are made with the standard library, as a host tool would make
// them; what only one host can make (hidden files, other users' files,
// links) stays in that layer's own tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_files.h"

namespace kumo::platform {

template <class Layer>
class DosFilesContract : public ::testing::Test {
 protected:
  using Found = std::vector<std::pair<std::string, int>>;

  // A fresh directory, named K and seven hex digits so that it is its own
  // DOS name on a host that spells it in the path.
  void SetUp() override {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int tries = 0; root_.empty() && tries < 100; ++tries) {
      char name[9];
      std::snprintf(name, sizeof name, "K%07X", static_cast<unsigned>(random() & 0xFFFFFFF));
      std::error_code error;
      if (std::filesystem::create_directory(base / name, error)) {
        root_ = std::filesystem::canonical(base / name);
      }
    }
    ASSERT_FALSE(root_.empty());
  }
  void TearDown() override {
    files_.reset();
    std::error_code error;
    // Read-only files must be writable again before they can go everywhere.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, error)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, error);
    }
    std::filesystem::remove_all(root_, error);
  }

  // The layer over the directory as it is now: made after the fixture's
  // files, as a selector starts on files that are already there.
  void open_layer() {
    files_ = Layer::make(root_);
    dos_ = Layer::dos_root(root_);
  }
  DosFiles& files() { return *files_; }
  std::string at(std::string_view relative) const { return dos_ + "\\" + std::string(relative); }

  // Host paths below the directory, relative, in UTF-8 with '/'.
  std::filesystem::path host(std::string_view relative) const {
    return root_ / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
  }
  void put(std::string_view relative, std::string_view text) const {
    std::filesystem::create_directories(host(relative).parent_path());
    std::ofstream(host(relative), std::ios::binary) << text;
  }
  std::optional<std::string> get(std::string_view relative) const {
    std::ifstream in(host(relative), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void directory(std::string_view relative) const {
    std::filesystem::create_directories(host(relative));
  }
  void make_read_only(std::string_view relative) const {
    std::filesystem::permissions(host(relative),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  }

  // Everything find lists: name and attribute, in order.
  Found find_all(std::string_view pattern, std::uint8_t attribute) {
    Found found;
    dos::FindContext context;
    for (auto r = files().find_first(pattern, attribute, context); r.ok();
         r = files().find_next(context)) {
      found.emplace_back(r.value.name, r.value.attribute);
    }
    return found;
  }
  std::string read_all(std::string_view path) {
    const auto handle = files().open(path, dos::kRead);
    if (!handle.ok()) return "(error " + std::to_string(handle.error) + ")";
    std::string text;
    std::uint8_t buffer[7];  // short reads, so that a position is kept
    for (auto r = files().read(handle.value, buffer); r.ok() && r.value > 0;
         r = files().read(handle.value, buffer)) {
      text.append(reinterpret_cast<const char*>(buffer), r.value);
    }
    EXPECT_EQ(files().close(handle.value).error, dos::kOk);
    return text;
  }
  static std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }

  std::filesystem::path root_;
  std::string dos_;
  std::unique_ptr<DosFiles> files_;
};

TYPED_TEST_SUITE_P(DosFilesContract);

TYPED_TEST_P(DosFilesContract, ReadWriteSeek) {
  this->open_layer();
  DosFiles& files = this->files();
  const auto made = files.create(this->at("DATA.BIN"), 0);
  ASSERT_TRUE(made.ok());
  EXPECT_GE(made.value, TypeParam::Files::kFirstHandle);
  EXPECT_EQ(files.write(made.value, this->bytes_of("hello\r\nworld\x1a")).value, 13);
  EXPECT_EQ(files.seek(made.value, -1, dos::kFromEnd).value, 12u);
  EXPECT_EQ(files.write(made.value, this->bytes_of("!")).value, 1);
  EXPECT_EQ(files.seek(made.value, 5, dos::kFromStart).value, 5u);
  EXPECT_EQ(files.write(made.value, {}).value, 0);  // an empty write cuts the file here
  EXPECT_EQ(files.close(made.value).error, dos::kOk);
  EXPECT_EQ(this->get("DATA.BIN"), "hello");  // bytes as written: no text translation

  const auto rw = files.open(this->at("data.bin"), dos::kReadWrite);
  ASSERT_TRUE(rw.ok());
  EXPECT_EQ(files.seek(rw.value, 0, dos::kFromEnd).value, 5u);
  EXPECT_EQ(files.write(rw.value, this->bytes_of("\r\n")).value, 2);
  EXPECT_EQ(files.seek(rw.value, -3, dos::kFromCurrent).value, 4u);
  EXPECT_EQ(files.close(rw.value).error, dos::kOk);
  EXPECT_EQ(this->read_all(this->at("DATA.BIN")), "hello\r\n");

  const auto ro = files.open(this->at("DATA.BIN"), dos::kRead);
  ASSERT_TRUE(ro.ok());
  EXPECT_EQ(files.write(ro.value, this->bytes_of("x")).error, dos::kAccessDenied);
  EXPECT_EQ(files.seek(ro.value, 0, 3).error, dos::kInvalidFunction);
  EXPECT_EQ(files.close(ro.value).error, dos::kOk);
}

TYPED_TEST_P(DosFilesContract, OpenAndCreateErrors) {
  this->put("dir/file.txt", "x");
  this->put("ro.txt", "x");
  this->make_read_only("ro.txt");
  this->open_layer();
  DosFiles& files = this->files();
  struct Case {
    const char* path;
    bool create;  // else open
    std::uint8_t mode;
    dos::Error error;
  };
  const Case cases[] = {
      {"nosuch.txt", false, dos::kRead, dos::kFileNotFound},
      {"nosuch\\file.txt", false, dos::kRead, dos::kPathNotFound},
      {"*.txt", false, dos::kRead, dos::kFileNotFound},  // no wildcard opens a file
      {"DIR", false, dos::kRead, dos::kAccessDenied},
      {"ro.txt", false, dos::kWrite, dos::kAccessDenied},
      {"ro.txt", false, dos::kReadWrite, dos::kAccessDenied},
      {"ro.txt", true, 0, dos::kAccessDenied},
      {"DIR", true, 0, dos::kAccessDenied},
      {"nosuch\\x.txt", true, 0, dos::kPathNotFound},
      {"a*b.txt", true, 0, dos::kPathNotFound},  // no file's name
      {"a<b.txt", true, 0, dos::kPathNotFound},  // nor one a host would take
  };
  for (const auto& c : cases) {
    const auto path = this->at(c.path);
    const auto r = c.create ? files.create(path, c.mode) : files.open(path, c.mode);
    EXPECT_EQ(r.error, c.error) << (c.create ? "create " : "open ") << c.path;
  }
  EXPECT_EQ(this->get("ro.txt"), "x");
}

TYPED_TEST_P(DosFilesContract, HandlesThatAreNoneFail) {
  this->open_layer();
  DosFiles& files = this->files();
  std::uint8_t buffer[4];
  EXPECT_EQ(files.read(7, buffer).error, dos::kInvalidHandle);
  EXPECT_EQ(files.read(0, buffer).error, dos::kInvalidHandle);
  EXPECT_EQ(files.write(8, this->bytes_of("x")).error, dos::kInvalidHandle);
  EXPECT_EQ(files.seek(8, 0, dos::kFromStart).error, dos::kInvalidHandle);
  EXPECT_EQ(files.close(9).error, dos::kInvalidHandle);
  EXPECT_EQ(files.get_file_time(6).error, dos::kInvalidHandle);
  EXPECT_EQ(files.set_file_time(6, {}).error, dos::kInvalidHandle);
  // A closed handle is none either.
  const auto made = files.create(this->at("X.TXT"), 0);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(files.close(made.value).error, dos::kOk);
  EXPECT_EQ(files.close(made.value).error, dos::kInvalidHandle);
  EXPECT_EQ(files.read(made.value, buffer).error, dos::kInvalidHandle);
}

TYPED_TEST_P(DosFilesContract, TooManyOpenFiles) {
  this->put("x.txt", "x");
  this->open_layer();
  DosFiles& files = this->files();
  std::vector<std::uint16_t> open;
  for (std::size_t i = 0; i < TypeParam::Files::kMaxHandles; ++i) {
    const auto handle = files.open(this->at("X.TXT"), dos::kRead);
    ASSERT_TRUE(handle.ok()) << i;
    open.push_back(handle.value);
  }
  EXPECT_EQ(files.open(this->at("X.TXT"), dos::kRead).error, dos::kTooManyOpenFiles);
  EXPECT_EQ(files.create(this->at("Y.TXT"), 0).error, dos::kTooManyOpenFiles);
  // A closed number is the next one given.
  EXPECT_EQ(files.close(open[3]).error, dos::kOk);
  EXPECT_EQ(files.open(this->at("X.TXT"), dos::kRead).value, open[3]);
}

TYPED_TEST_P(DosFilesContract, CreateAppliesTheReadOnlyBitAndSetAttributesChangesIt) {
  this->directory("dir");
  this->open_layer();
  DosFiles& files = this->files();
  const auto made = files.create(this->at("RO.BAT"), dos::kReadOnly | dos::kArchive);
  ASSERT_TRUE(made.ok());
  // The creating handle may still write, as on DOS.
  EXPECT_EQ(files.write(made.value, this->bytes_of("rem x")).value, 5);
  EXPECT_EQ(files.close(made.value).error, dos::kOk);
  EXPECT_EQ(this->get("RO.BAT"), "rem x");
  EXPECT_EQ(files.get_attributes(this->at("ro.bat")).value, dos::kReadOnly | dos::kArchive);
  EXPECT_EQ(files.open(this->at("RO.BAT"), dos::kWrite).error, dos::kAccessDenied);
  EXPECT_EQ(files.create(this->at("RO.BAT"), 0).error, dos::kAccessDenied);
  EXPECT_EQ(files.create(this->at("NEW.BAT"), dos::kDirectory).error, dos::kAccessDenied);

  EXPECT_EQ(files.set_attributes(this->at("RO.BAT"), 0).error, dos::kOk);
  EXPECT_EQ(files.get_attributes(this->at("RO.BAT")).value, dos::kArchive);
  EXPECT_EQ(files.set_attributes(this->at("RO.BAT"), dos::kReadOnly).error, dos::kOk);
  EXPECT_EQ(files.get_attributes(this->at("RO.BAT")).value, dos::kReadOnly | dos::kArchive);
  EXPECT_EQ(files.set_attributes(this->at("RO.BAT"), dos::kDirectory).error, dos::kAccessDenied);
  EXPECT_EQ(files.get_attributes(this->at("DIR")).value & dos::kDirectory, dos::kDirectory);
  EXPECT_EQ(files.get_attributes(this->at("nosuch")).error, dos::kFileNotFound);
  EXPECT_EQ(files.set_attributes(this->at("nosuch"), 0).error, dos::kFileNotFound);
}

TYPED_TEST_P(DosFilesContract, CreateNewRefusesAnExistingFile) {
  this->put("Old.bat", "keep");
  this->put("LongOldName.bat", "keep");
  this->open_layer();
  DosFiles& files = this->files();
  // By its name in any case, and by its alias and long name.
  for (const char* name : {"OLD.BAT", "old.bat", "longoldname.bat", "LON~GPK6.BAT"}) {
    EXPECT_EQ(files.create_new(this->at(name), 0).error, dos::kFileExists) << name;
  }
  EXPECT_EQ(this->get("Old.bat"), "keep");
  EXPECT_EQ(this->find_all(this->at("LON*.BAT"), 0),
            (typename TestFixture::Found{{"LON~GPK6.BAT", 0x20}}));
  EXPECT_EQ(this->get("LongOldName.bat"), "keep");
  const auto made = files.create_new(this->at("New.bat"), 0);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(files.close(made.value).error, dos::kOk);
  EXPECT_EQ(this->get("New.bat"), "");
  EXPECT_EQ(files.create_new(this->at("NEW.BAT"), 0).error, dos::kFileExists);
}

TYPED_TEST_P(DosFilesContract, FileTimesRoundTrip) {
  this->put("t.txt", "t");
  this->open_layer();
  DosFiles& files = this->files();
  const auto handle = files.open(this->at("T.TXT"), dos::kRead);
  ASSERT_TRUE(handle.ok());
  const dos::FileTime stamps[] = {
      {.time = 13 << 11 | 45 << 5 | 29, .date = 43 << 9 | 7 << 5 | 14},  // 2023-07-14 13:45:58
      {.time = 0, .date = 44 << 9 | 1 << 5 | 1},                         // 2024-01-01 00:00:00
      {.time = 0, .date = 1 << 5 | 1},                                   // the earliest
  };
  for (const auto stamp : stamps) {
    SCOPED_TRACE(stamp.date);
    EXPECT_EQ(files.set_file_time(handle.value, stamp).error, dos::kOk);
    EXPECT_EQ(files.get_file_time(handle.value).value, stamp);
    dos::FindContext context;
    EXPECT_EQ(files.find_first(this->at("T.TXT"), 0, context).value.stamp, stamp);
  }
  EXPECT_EQ(files.close(handle.value).error, dos::kOk);
}

TYPED_TEST_P(DosFilesContract, RenameNeverReplaces) {
  this->put("a.bat", "first");
  this->put("b.bat", "second");
  this->put("LongerName.bat", "long");
  this->put("sub/c.bat", "third");
  this->open_layer();
  DosFiles& files = this->files();
  // The last two are another file's alias and long name; "a.bat" is the
  // source itself under another spelling.
  for (const char* target : {"B.BAT", "b.Bat", "a.bat", "LON~FDXM.BAT", "longername.bat"}) {
    EXPECT_EQ(files.rename(this->at("A.BAT"), this->at(target)).error, dos::kAccessDenied)
        << target;
  }
  EXPECT_EQ(this->get("a.bat"), "first");
  EXPECT_EQ(this->get("b.bat"), "second");
  EXPECT_EQ(this->get("LongerName.bat"), "long");

  EXPECT_EQ(files.rename(this->at("A.BAT"), this->at("Renamed.Bat")).error, dos::kOk);
  EXPECT_FALSE(this->get("a.bat"));
  EXPECT_EQ(this->get("Renamed.Bat"), "first");
  // To another directory.
  EXPECT_EQ(files.rename(this->at("SUB\\C.BAT"), this->at("C.BAT")).error, dos::kOk);
  EXPECT_EQ(this->get("C.BAT"), "third");
  EXPECT_EQ(files.rename(this->at("LON~FDXM.BAT"), this->at("SHORT.BAT")).error, dos::kOk);
  EXPECT_EQ(this->get("SHORT.BAT"), "long");

  EXPECT_EQ(files.rename(this->at("NOSUCH.BAT"), this->at("X.BAT")).error, dos::kFileNotFound);
  EXPECT_EQ(files.rename(this->at("B.BAT"), this->at("NOSUCH\\X.BAT")).error, dos::kPathNotFound);
  EXPECT_EQ(files.rename(this->at("B.BAT"), this->at("X?.BAT")).error, dos::kPathNotFound);
  EXPECT_EQ(this->get("b.bat"), "second");
}

TYPED_TEST_P(DosFilesContract, RemoveRefusesReadOnlyFiles) {
  this->put("ro.bat", "keep");
  this->make_read_only("ro.bat");
  this->put("rw.bat", "go");
  this->directory("dir");
  this->open_layer();
  DosFiles& files = this->files();
  EXPECT_EQ(files.remove(this->at("RO.BAT")).error, dos::kAccessDenied);
  EXPECT_EQ(this->get("ro.bat"), "keep");
  EXPECT_EQ(files.remove(this->at("DIR")).error, dos::kAccessDenied);
  EXPECT_EQ(files.remove(this->at("RW.BAT")).error, dos::kOk);
  EXPECT_FALSE(this->get("rw.bat"));
  EXPECT_EQ(files.remove(this->at("RW.BAT")).error, dos::kFileNotFound);
  EXPECT_EQ(files.remove(this->at("NOSUCH\\RW.BAT")).error, dos::kPathNotFound);
  // Once writable, it goes.
  EXPECT_EQ(files.set_attributes(this->at("RO.BAT"), 0).error, dos::kOk);
  EXPECT_EQ(files.remove(this->at("RO.BAT")).error, dos::kOk);
  EXPECT_FALSE(this->get("ro.bat"));
}

TYPED_TEST_P(DosFilesContract, FindListsOrdinaryFilesInNameOrder) {
  this->put("b.bat", "b");
  this->put("A.BAT", "a");
  this->put("c.txt", "c");
  this->put("ro.bat", "r");
  this->make_read_only("ro.bat");
  this->directory("dir.bat");
  this->put("LongFileName.bat", "long");
  this->open_layer();
  const typename TestFixture::Found expected = {
      {"A.BAT", 0x20}, {"LON~6NF7.BAT", 0x20}, {"B.BAT", 0x20}, {"RO.BAT", 0x21}};
  EXPECT_EQ(this->find_all(this->at("*.bat"), 0), expected);
  // Either separator, either case.
  std::string forward = this->at("*.BAT");
  for (char& c : forward) {
    c = c == '\\' ? '/' : c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  EXPECT_EQ(this->find_all(forward, 0), expected);
  EXPECT_EQ(this->find_all(this->at("D*.*"), dos::kDirectory),
            (typename TestFixture::Found{{"DIR.BAT", 0x10}}));
  // One named file, as a copy looks up its source's attribute.
  EXPECT_EQ(this->find_all(this->at("ro.bat"), 0x16),
            (typename TestFixture::Found{{"RO.BAT", 0x21}}));
  EXPECT_EQ(this->find_all(this->at("longfilename.bat"), 0),
            (typename TestFixture::Found{{"LON~6NF7.BAT", 0x20}}));

  dos::FindContext context;
  const auto found = this->files().find_first(this->at("LON~6NF7.BAT"), 0, context);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value.size, 4u);
  const auto handle = this->files().open(this->at("LON~6NF7.BAT"), dos::kRead);
  ASSERT_TRUE(handle.ok());
  EXPECT_EQ(found.value.stamp, this->files().get_file_time(handle.value).value);
  EXPECT_EQ(this->files().close(handle.value).error, dos::kOk);
}

TYPED_TEST_P(DosFilesContract, FindTakesASnapshotAtFindFirst) {
  for (const char* name : {"b.bat", "A.BAT", "LongFileName.bat", "ro.bat"}) this->put(name, "x");
  this->open_layer();
  DosFiles& files = this->files();
  dos::FindContext context;
  auto r = files.find_first(this->at("*.BAT"), 0, context);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value.name, "A.BAT");
  this->put("aa.bat", "new");  // sorts right after A.BAT
  std::filesystem::remove(this->host("b.bat"));
  std::vector<std::string> rest;
  for (r = files.find_next(context); r.ok(); r = files.find_next(context)) {
    rest.push_back(r.value.name);
  }
  EXPECT_EQ(r.error, dos::kNoMoreFiles);
  EXPECT_EQ(rest, (std::vector<std::string>{"LON~6NF7.BAT", "B.BAT", "RO.BAT"}));
  EXPECT_EQ(files.find_next(context).error, dos::kNoMoreFiles);
}

TYPED_TEST_P(DosFilesContract, FindErrors) {
  this->put("a.bat", "a");
  this->put("c.txt", "c");
  this->open_layer();
  DosFiles& files = this->files();
  const std::pair<const char*, dos::Error> cases[] = {
      {"*.exe", dos::kNoMoreFiles},
      {"nosuch.bat", dos::kNoMoreFiles},
      {"nosuch\\*.bat", dos::kPathNotFound},
      {"c.txt\\*.bat", dos::kPathNotFound},  // a file is no directory
  };
  for (const auto& [pattern, error] : cases) {
    dos::FindContext context;
    EXPECT_EQ(files.find_first(this->at(pattern), 0, context).error, error) << pattern;
    EXPECT_EQ(files.find_next(context).error, dos::kNoMoreFiles) << pattern;
  }
}

TYPED_TEST_P(DosFilesContract, JapaneseNamesAndNamesWithoutAShiftJisForm) {
  this->put("日本語.bat", "nihongo");
  this->put("ソフト.bat", "soft");       // its pairs end in 5Ch
  this->put("caf\xc3\xa9.bat", "cafe");  // é has no code page 932 form: an alias
  this->open_layer();
  EXPECT_EQ(this->find_all(this->at("*.BAT"), 0), (typename TestFixture::Found{
                                                      {"CAF~KCQW.BAT", 0x20},
                                                      {"\x83\x5c\x83\x74\x83\x67.BAT", 0x20},
                                                      {"\x93\xfa\x96\x7b\x8c\xea.BAT", 0x20},
                                                  }));
  EXPECT_EQ(this->read_all(this->at("\x93\xfa\x96\x7b\x8c\xea.BAT")), "nihongo");
  EXPECT_EQ(this->read_all(this->at("\x83\x5c\x83\x74\x83\x67.bat")), "soft");
  EXPECT_EQ(this->read_all(this->at("CAF~KCQW.BAT")), "cafe");
  EXPECT_EQ(this->read_all(this->at("caf.bat")), "(error 2)");

  // A Shift_JIS name given to create is the same name on the host.
  const auto made = this->files().create(this->at("\x95\x5c.txt"), 0);  // 表.txt
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(this->files().close(made.value).error, dos::kOk);
  EXPECT_TRUE(std::filesystem::exists(this->host("表.txt")));
}

TYPED_TEST_P(DosFilesContract, NamesMatchWithoutCaseAndCreationKeepsTheCaseGiven) {
  this->put("Long-Named-Dir/Sub Dir/MixedCase.Txt", "mixed");
  this->open_layer();
  DosFiles& files = this->files();
  EXPECT_EQ(this->find_all(this->at("LON~13I5\\*.*"), dos::kDirectory),
            (typename TestFixture::Found{{"SUB~0Z3I", 0x10}}));
  for (const char* path :
       {"LON~13I5\\SUB~0Z3I\\MIX~9382.TXT", "long-named-dir/sub dir/MIXEDCASE.txt",
        "lon~13i5\\Sub Dir\\mix~9382.txt", "LON~13I5\\.\\SUB~0Z3I\\..\\SUB~0Z3I\\MIX~9382.TXT"}) {
    EXPECT_EQ(this->read_all(this->at(path)), "mixed") << path;
  }
  EXPECT_EQ(files.get_attributes(this->at("LON~13I5\\SUB~0Z3I")).value, dos::kDirectory);
  EXPECT_EQ(this->read_all(this->at("LON~13I5\\NOSUCH\\MIX~9382.TXT")), "(error 3)");
  EXPECT_EQ(this->read_all(this->at("LON~13I5\\SUB~0Z3I\\MIX~9382.TXT\\X")), "(error 3)");

  const auto made = files.create(this->at("LON~13I5\\NewFile.Bat"), 0);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(files.write(made.value, this->bytes_of("old text")).value, 8);
  EXPECT_EQ(files.close(made.value).error, dos::kOk);
  EXPECT_EQ(this->get("Long-Named-Dir/NewFile.Bat"), "old text");
  EXPECT_EQ(this->find_all(this->at("LON~13I5\\NEW*.*"), 0),
            (typename TestFixture::Found{{"NEWFILE.BAT", 0x20}}));
  // Creating over a name in another case truncates that file; no second one.
  const auto again = files.create(this->at("LON~13I5\\newfile.bat"), 0);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(files.close(again.value).error, dos::kOk);
  EXPECT_EQ(this->get("Long-Named-Dir/NewFile.Bat"), "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(this->host("Long-Named-Dir")),
                          std::filesystem::directory_iterator{}),
            2);
}

REGISTER_TYPED_TEST_SUITE_P(DosFilesContract, ReadWriteSeek, OpenAndCreateErrors,
                            HandlesThatAreNoneFail, TooManyOpenFiles,
                            CreateAppliesTheReadOnlyBitAndSetAttributesChangesIt,
                            CreateNewRefusesAnExistingFile, FileTimesRoundTrip, RenameNeverReplaces,
                            RemoveRefusesReadOnlyFiles, FindListsOrdinaryFilesInNameOrder,
                            FindTakesASnapshotAtFindFirst, FindErrors,
                            JapaneseNamesAndNamesWithoutAShiftJisForm,
                            NamesMatchWithoutCaseAndCreationKeepsTheCaseGiven);

}  // namespace kumo::platform
