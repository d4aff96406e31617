#pragma once
// A host directory of batch files for the benchmarks, and the floor of any
// scan of it: list it, then open each batch file, read its first line, close.

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace kumo::bench {

inline constexpr int kBatchFiles = 1023;

// First lines of the kinds a batch directory holds, Shift_JIS where Japanese.
inline constexpr std::array<std::string_view, 10> kFirstLines = {
    // rem バックアップ A: -> B:
    "rem \x83\x6f\x83\x62\x83\x4e\x83\x41\x83\x62\x83\x76 A: -> B:\r\n",
    "@echo off\r\n",
    ":start\r\n",
    "REM Compile the project with tcc and link it\r\n",
    "rem \x83\x52\x83\x93\x83\x70\x83\x43\x83\x8b (tcc -ml)\r\n",  // rem コンパイル (tcc -ml)
    "echo Formatting drive %1 ...\r\n",
    "\r\n",
    "rem \x93\xfa\x96\x7b\x8c\xea\x93\xfc\x97\xcd on\r\n",  // rem 日本語入力 on
    // ::ゲーム起動, the long way round through the menu of games
    "::\x83\x51\x81\x5b\x83\x80\x8b\x4e\x93\xae, the long way round through the menu of games\r\n",
    "rem a comment that runs on well past the sixty-two bytes that the list keeps of it\r\n",
};

inline constexpr std::string_view kBatchBody =
    "cd \\work\r\n"
    "if errorlevel 1 goto fail\r\n"
    "lha a a:\\backup\\work.lzh *.*\r\n"
    "copy *.bak a:\\old > nul\r\n"
    "goto end\r\n"
    ":fail\r\n"
    "echo failed\r\n"
    ":end\r\n";

// The i-th file of the directory: its name and its bytes.
inline std::string batch_file_name(int i) {
  return "J" + std::to_string(10000 + i) + ".BAT";
}
inline std::string batch_file_bytes(int i) {
  // Scattered, so that no two pages of the list are alike.
  const std::uint32_t pick = (static_cast<std::uint32_t>(i) * 2654435761u) >> 8;
  std::string bytes(kFirstLines[pick % kFirstLines.size()]);
  for (int k = 0; k <= i % 4; ++k) bytes += kBatchBody;
  return bytes;
}

inline bool is_batch_name(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view ext = name.substr(name.size() - 4);
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(ext[0]) == '.' && lower(ext[1]) == 'b' && lower(ext[2]) == 'a' &&
         lower(ext[3]) == 't';
}

// The least any scan must do: list the directory, then open each batch file,
// read up to its first LF (at most 1023 bytes) and close it. The bytes read.
inline std::size_t list_open_read_close(const std::string& directory) {
  std::size_t bytes = 0;
  DIR* d = opendir(directory.c_str());
  if (d == nullptr) return 0;
  std::array<char, 1024> line{};
  while (const dirent* e = readdir(d)) {
    if (!is_batch_name(e->d_name)) continue;
    const int fd = openat(dirfd(d), e->d_name, O_RDONLY);
    if (fd < 0) continue;
    std::size_t have = 0;
    while (have < 1023) {
      const ssize_t got = read(fd, line.data() + have, std::min<std::size_t>(512, 1023 - have));
      if (got <= 0) break;
      const auto* lf = static_cast<const char*>(
          std::memchr(line.data() + have, '\n', static_cast<std::size_t>(got)));
      have += static_cast<std::size_t>(got);
      if (lf != nullptr) {
        have = static_cast<std::size_t>(lf - line.data()) + 1;
        break;
      }
    }
    bytes += have;
    close(fd);
  }
  closedir(d);
  return bytes;
}

// Writes back everything written on the file system that holds path, and
// waits for it: else the write-back of a setup's new files falls on the
// timed starts.
inline void flush_to_disk(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  static_cast<void>(::syncfs(fd));
  ::close(fd);
}

// root/BAT with kBatchFiles files J10000.BAT ..., root a fresh temporary
// directory removed with the last copy of this object: copies share it. The
// name stays 8 bytes, so that its DOS form is the host name itself.
class BatchFiles {
 public:
  BatchFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kbXXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    made_ = std::make_shared<const Made>(pattern);
    std::filesystem::create_directory(batch_directory());
    for (int i = 0; i < kBatchFiles; ++i) {
      std::ofstream(batch_directory() / batch_file_name(i), std::ios::binary)
          << batch_file_bytes(i);
    }
    settle();
  }

  bool ok() const { return made_ != nullptr; }
  const std::filesystem::path& root() const {
    static const std::filesystem::path none;
    return made_ ? made_->root : none;
  }
  std::filesystem::path batch_directory() const { return root() / "BAT"; }

  // What a start meets after files were added: the directory and the batch
  // files read once (the first read after a change writes their access
  // times) and all of it on the disk.
  void settle() const {
    if (!ok()) return;
    static_cast<void>(list_open_read_close(batch_directory().string()));
    flush_to_disk(root());
  }

 private:
  struct Made {
    explicit Made(std::filesystem::path r) : root(std::move(r)) {}
    ~Made() {
      std::error_code ignored;
      std::filesystem::remove_all(root, ignored);
    }
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
    std::filesystem::path root;
  };
  std::shared_ptr<const Made> made_;
};

// A host path in DOS form on drive C:, which maps to the host's root.
inline std::string dos_form(const std::filesystem::path& host) {
  std::string out = "C:";
  for (char c : host.string()) out += c == '/' ? '\\' : c;
  return out;
}

}  // namespace kumo::bench
