#include "platform/posix/sound_channel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include "platform/posix/buzzer_tone.h"

namespace kumo::platform::posix {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A socket pair made by this process: it stands for the loader.
struct Pair {
  int loader = -1;
  int selector = -1;
  explicit Pair(int type = SOCK_SEQPACKET) {
    int ends[2];
    if (::socketpair(AF_UNIX, type, 0, ends) == 0) {
      loader = ends[0];
      selector = ends[1];
    }
  }
  ~Pair() {
    if (loader >= 0) ::close(loader);
    if (selector >= 0) ::close(selector);
  }
  // The selector end for a SoundChannel, which closes it.
  int give() { return std::exchange(selector, -1); }

  std::optional<SoundRequest> take_request() const {
    std::uint8_t buffer[64];
    const ssize_t got = ::recv(loader, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got <= 0) return std::nullopt;
    return decode_request({buffer, static_cast<std::size_t>(got)});
  }
  void answer(const SoundReply& reply) const {
    const auto bytes = encode(reply);
    ASSERT_EQ(::send(loader, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
};

TEST(SoundChannelTest, OnlyTheLoadersSocketIsTheChannel) {
  const pid_t self = ::getpid();
  struct Case {
    const char* what;
    int type;  // of the pair; 0: a pipe
    pid_t loader;
    bool taken;
  };
  const Case cases[] = {
      {"the loader's pair", SOCK_SEQPACKET, self, true},
      {"a pair another process made", SOCK_SEQPACKET, self + 1, false},
      {"no datagrams", SOCK_STREAM, self, false},
      {"no socket", 0, self, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int ends[2];
    ASSERT_EQ(c.type != 0 ? ::socketpair(AF_UNIX, c.type, 0, ends) : ::pipe(ends), 0);
    const int fd = sound_channel_fd(ends[0], c.loader);
    EXPECT_EQ(fd >= 0, c.taken);
    // What is not the channel is closed, not left behind.
    EXPECT_EQ(::fcntl(ends[0], F_GETFD) >= 0, c.taken);
    if (fd >= 0) ::close(fd);
    ::close(ends[1]);
  }
  EXPECT_EQ(sound_channel_fd(-1, self), -1);
}

TEST(SoundChannelTest, TheLoadersAnswerDecides) {
  for (const SoundAnswer answer :
       {SoundAnswer::played, SoundAnswer::no_device, SoundAnswer::rang}) {
    Pair pair;
    SoundChannel channel(pair.give());
    // The answer is in place before the ask; stale answers of earlier asks
    // come first, as when they came too late.
    const std::uint32_t self = static_cast<std::uint32_t>(::getpid());
    pair.answer({self, 0, SoundAnswer::played});
    pair.answer({self + 1, 1, SoundAnswer::played});
    pair.answer({self, 1, answer});
    EXPECT_EQ(channel.ask(40960, Clock::now() + milliseconds(1000)), answer);
    const auto request = pair.take_request();
    ASSERT_TRUE(request);
    EXPECT_EQ(*request, (SoundRequest{self, 1, 40960}));
  }
}

TEST(SoundChannelTest, NoAnswerEndsAtTheSoundsEnd) {
  Pair pair;
  SoundChannel channel(pair.give());
  const auto until = Clock::now() + milliseconds(13);
  EXPECT_EQ(channel.ask(5376, until), std::nullopt);
  EXPECT_GE(Clock::now(), until);
  ASSERT_TRUE(pair.take_request());
  // The loader is gone: nobody will answer, and the bell stands in.
  ::close(std::exchange(pair.loader, -1));
  EXPECT_EQ(channel.ask(40960, Clock::now() + milliseconds(1000)), SoundAnswer::no_device);
}

// Exactly one of the two sounds a beep: the selector only when the loader
// said it sounded nothing; an answer that came too late is the loader's to
// sound.
TEST(SoundChannelTest, TheSelectorRingsOnlyForABeepNothingSounds) {
  struct Case {
    std::optional<SoundAnswer> answer;
    std::uint16_t loop_count;
    bool rings;
  };
  const Case cases[] = {
      {SoundAnswer::played, 40960, false},
      {SoundAnswer::rang, 40960, false},
      {SoundAnswer::no_device, 40960, true},
      {std::nullopt, 40960, false},
      {SoundAnswer::no_device, 5376, false},
      {SoundAnswer::no_device, kBeepThreshold, true},
      {SoundAnswer::no_device, kBeepThreshold - 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "answer " << (c.answer ? int(*c.answer) : 0)
                                    << ", loop count " << c.loop_count);
    EXPECT_EQ(selector_rings_bell(c.answer, c.loop_count), c.rings);
  }
}

// In kumo-window, which owns the device, the loader gives no channel: the
// beep is the bell and the click the window's escape. Elsewhere the click
// never reaches the terminal, and in the window nothing doubles what the
// loader sounded or will sound.
TEST(SoundChannelTest, OnlyTheWindowGetsTheClickAsItsEscape) {
  const std::string click = "\x1b]9801;5376\x1b\\";
  struct Case {
    std::optional<SoundAnswer> answer;
    std::uint16_t loop_count;
    bool window;
    std::string written;
  };
  const Case cases[] = {
      {SoundAnswer::no_device, 40960, true, "\a"},
      {SoundAnswer::no_device, 5376, true, click},
      {SoundAnswer::no_device, 40960, false, "\a"},
      {SoundAnswer::no_device, 5376, false, ""},
      {SoundAnswer::played, 5376, false, ""},
      // A loader outside that still owns a device: it has sounded them.
      {SoundAnswer::played, 5376, true, ""},
      {SoundAnswer::rang, 40960, true, ""},
      // Too late: the loader sounds it when it takes it.
      {std::nullopt, 5376, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "answer " << (c.answer ? int(*c.answer) : 0)
                                    << ", loop count " << c.loop_count << ", window " << c.window);
    EXPECT_EQ(terminal_sound(c.answer, c.loop_count, c.window), c.written);
  }
}

TEST(SoundChannelTest, WithoutAChannelNoDeviceAtOnce) {
  SoundChannel none;
  EXPECT_FALSE(none.open());
  EXPECT_EQ(none.ask(40960, Clock::now() + milliseconds(1000)), SoundAnswer::no_device);
}

}  // namespace
}  // namespace kumo::platform::posix
