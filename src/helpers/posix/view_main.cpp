// kumo-view: the viewer of batch files. "kumo-view [PAGER [ARGS...]] FILE"
// shows a Shift_JIS file as UTF-8 text through the pager given, else $PAGER
// (its words split as a shell splits them, nothing run), else less, else
// more; to a pipe it writes the text itself. A file is read twice, piece by piece (once to learn
// its form, once to show it), so that its size does not matter.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "helpers/posix/child_process.h"
#include "helpers/posix/file_bytes.h"
#include "helpers/posix/helper_call.h"
#include "helpers/posix/shown_text.h"
#include "helpers/posix/sink.h"
#include "platform/posix/shell_words.h"
#include "platform/posix/write_fully.h"

namespace {

using namespace kumo::helpers;

void usage(FILE* out) {
  std::fputs(
      "usage: kumo-view [PAGER [ARGS...]] FILE\n"
      "Shows a Shift_JIS batch file as UTF-8 text through PAGER, else $PAGER, else less,\n"
      "else more. FILE is the last argument; the words before it are the pager and its\n"
      "arguments. $PAGER splits into words as a shell splits them, without expanding\n"
      "or running anything.\n",
      out);
}

// The pager's words: those given, else $PAGER unless blank or this viewer
// itself, which would only call itself again. nullopt with a message when
// $PAGER leaves a quote open.
std::optional<std::vector<std::string>> pager_words(std::vector<std::string> given,
                                                    std::string& refused) {
  if (!given.empty()) return given;
  const char* pager = std::getenv("PAGER");
  const auto words = kumo::platform::posix::shell_words(pager != nullptr ? pager : "");
  if (!words) {
    refused = std::string("kumo-view: PAGER leaves a quote open: ") + pager;
    return std::nullopt;
  }
  if (!words->empty() && std::filesystem::path((*words)[0]).filename() != "kumo-view") {
    return words;
  }
  for (const char* name : {"less", "more"}) {
    if (find_program(name)) return std::vector<std::string>{name};
  }
  return std::nullopt;
}

// A file's pieces, from memory or from the file itself.
class Source {
 public:
  // A file that cannot be read again from its start (a pipe) is read whole.
  static std::optional<Source> open(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    Source source{path};
    if (!S_ISREG(st.st_mode)) {
      auto bytes = read_file(path);
      if (!bytes) return std::nullopt;
      source.bytes_ = std::move(*bytes);
      source.in_memory_ = true;
    }
    return source;
  }

  // False with errno set when the file cannot be read.
  bool each_piece(const Sink& piece) const {
    constexpr std::size_t kPiece = 65536;
    if (in_memory_) {
      for (std::size_t at = 0; at < bytes_.size(); at += kPiece) {
        piece(std::string_view(bytes_).substr(at, kPiece));
      }
      return true;
    }
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[kPiece];
    for (;;) {
      const auto n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return n == 0;
      }
      piece(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }

 private:
  explicit Source(std::string path) : path_(std::move(path)) {}

  std::string path_;
  std::string bytes_;
  bool in_memory_ = false;
};

// Writes the file's text to fd; false when the file cannot be read (errno
// set), whatever became of the writing.
bool show(const Source& source, bool utf8, int fd) {
  ShownText text(utf8);
  bool writing = true;
  const bool read = source.each_piece([&](std::string_view piece) {
    if (writing) writing = kumo::platform::posix::write_fully(fd, text.feed(piece));
  });
  const int error = errno;
  if (writing) (void)kumo::platform::posix::write_fully(fd, text.finish());
  errno = error;
  return read;
}

int view(const std::vector<std::string>& given, const std::string& file) {
  const auto source = Source::open(file);
  ShownForm form;
  if (!source || !source->each_piece([&](std::string_view piece) { form.feed(piece); })) {
    tell_user("kumo-view: cannot read " + file + ": " + std::strerror(errno));
    return 1;
  }
  std::string refused;
  const auto pager = ::isatty(1) != 0 ? pager_words(given, refused) : std::nullopt;
  if (!refused.empty()) {
    tell_user(refused);
    return 127;
  }
  // The pager must hold no write end of its own input, or it waits for an
  // end of the text that never comes.
  int fds[2] = {-1, -1};
  if (!pager || ::pipe2(fds, O_CLOEXEC) != 0) {
    if (show(*source, form.utf8(), 1)) return 0;
    tell_user("kumo-view: cannot read " + file + ": " + std::strerror(errno));
    return 1;
  }
  const auto child = start_child(*pager, {.in = fds[0]});
  ::close(fds[0]);
  if (!child) {
    ::close(fds[1]);
    tell_user("kumo-view: cannot start " + (*pager)[0] + ": " + std::strerror(errno));
    return 127;
  }
  // A pager left before the end takes the rest of the text with it.
  ::signal(SIGPIPE, SIG_IGN);
  const bool read = show(*source, form.utf8(), fds[1]);
  const int error = errno;
  ::close(fds[1]);
  const int status = wait_child(*child);
  if (!read) {
    tell_user("kumo-view: cannot read " + file + ": " + std::strerror(error));
    return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const auto call = read_helper_call(argc, argv);
  if (const auto status = answer_helper_call(call, "kumo-view", usage)) return *status;
  const std::string& file = call.file;
  try {
    return view(call.program, file);
  } catch (const std::bad_alloc&) {
    tell_user("kumo-view: not enough memory to show " + file);
    return 1;
  }
}
