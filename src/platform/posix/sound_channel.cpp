#include "platform/posix/sound_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/posix/buzzer_tone.h"
#include "platform/posix/descriptor_passing.h"
#include "platform/posix/window_tone.h"

namespace kumo::platform::posix {

int sound_channel_fd(int fd, pid_t loader) {
  if (fd < 0 || is_pair_end_of(fd, loader)) return fd;
  ::close(fd);
  return -1;
}

bool selector_rings_bell(std::optional<SoundAnswer> answer, std::uint16_t loop_count) {
  return answer == SoundAnswer::no_device && loop_count >= kBeepThreshold;
}

std::string terminal_sound(std::optional<SoundAnswer> answer, std::uint16_t loop_count,
                           bool window) {
  if (selector_rings_bell(answer, loop_count)) return "\a";
  if (window && answer == SoundAnswer::no_device) return window_tone_sequence(loop_count);
  return {};
}

SoundChannel::SoundChannel(int fd) : fd_(fd), sender_(static_cast<std::uint32_t>(::getpid())) {}

SoundChannel::~SoundChannel() {
  if (fd_ >= 0) ::close(fd_);
}

SoundChannel::SoundChannel(SoundChannel&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), sender_(other.sender_), asked_(other.asked_) {}

SoundChannel& SoundChannel::operator=(SoundChannel&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    sender_ = other.sender_;
    asked_ = other.asked_;
  }
  return *this;
}

std::optional<SoundAnswer> SoundChannel::ask(std::uint16_t loop_count,
                                             std::chrono::steady_clock::time_point until) {
  if (fd_ < 0) return SoundAnswer::no_device;
  const SoundRequest request{sender_, ++asked_, loop_count};
  const auto bytes = encode(request);
  ssize_t sent;
  do {
    sent = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent != static_cast<ssize_t>(bytes.size())) return SoundAnswer::no_device;
  for (;;) {
    std::uint8_t buffer[kSoundReplyBytes + 1];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      const auto reply = decode_reply({buffer, static_cast<std::size_t>(got)});
      // Answers to earlier requests that came after their wait are passed over.
      if (reply && reply->answers(request)) return reply->answer;
      continue;
    }
    if (got == 0) return SoundAnswer::no_device;  // the loader is gone
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return SoundAnswer::no_device;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd in{fd_, POLLIN, 0};
    if (::poll(&in, 1, static_cast<int>(left.count())) == 0) return std::nullopt;
  }
}

}  // namespace kumo::platform::posix
