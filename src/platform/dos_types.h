#pragma once
// Values that cross the boundary between the selector and the DOS services
// of a host: error codes, results, file times, find records.

#include <cstdint>
#include <string>

namespace kumo::dos {

// MS-DOS error codes, as the services report them.
enum Error : std::uint16_t {
  kOk = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,  // also: rename onto an existing name, delete of a read-only file
  kInvalidHandle = 6,
  kNotEnoughMemory = 8,
  kInvalidBlock = 9,  // a memory block address that is no block
  kBadFormat = 11,    // a program that cannot run here
  kInvalidAccess = 12,
  kInvalidDrive = 15,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kWriteFault = 29,
  kReadFault = 30,
  kFileExists = 80,
};

// What a service gives: its error, and its value when there is none.
template <class T>
struct [[nodiscard]] Result {
  Error error = kOk;
  T value{};
  bool ok() const { return error == kOk; }
};

// A service that gives nothing but whether it failed.
template <>
struct [[nodiscard]] Result<void> {
  Error error = kOk;
  bool ok() const { return error == kOk; }
};

// File attribute bits.
enum Attribute : std::uint8_t {
  kReadOnly = 0x01,
  kHidden = 0x02,
  kSystem = 0x04,
  kVolumeLabel = 0x08,
  kDirectory = 0x10,
  kArchive = 0x20,
};

// Open modes of function 3Dh (access bits only).
enum OpenMode : std::uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };

// Seek origins of function 42h.
enum SeekOrigin : std::uint8_t { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

// DOS packed time and date of a file (functions 5700h/5701h).
struct FileTime {
  std::uint16_t time = 0;  // hours << 11 | minutes << 5 | seconds / 2
  std::uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
  bool operator==(const FileTime&) const = default;
};

// What find first/next report of one entry.
struct FindData {
  std::string name;  // DOS name, upper case 8.3, e.g. "AUTOEXEC.BAT"
  std::uint8_t attribute = 0;
  FileTime stamp;
  std::uint32_t size = 0;
};

// One directory search in progress; the host keeps its snapshot under `id`.
struct FindContext {
  std::uint32_t id = 0;
  // Set by a caller that reads the names alone (the scan): a host may then
  // leave out what costs it a file's status, its size, time and read-only
  // bit, and report such a file as archive only.
  bool names_only = false;
  // Set by a caller that opens and reads each file it finds before it asks
  // for the next (a scan reading the comments as it goes): a host may read
  // their first bytes ahead.
  bool reads_each_found = false;
};

// Time of day and date as INT 21h functions 2Ch and 2Ah give them.
struct ClockTime {
  std::uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
struct ClockDate {
  std::uint16_t year = 1980;
  std::uint8_t month = 1, day = 1;
};

}  // namespace kumo::dos
