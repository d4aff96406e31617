#include "window_sound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/posix/buzzer_tone.h"
#include "platform/posix/window_tone.h"
#include "tone_record.h"

namespace kumo::window {
namespace {

// The selector's click.
constexpr std::uint16_t kClickLoops = 5376;

using Clock = WindowSound::Clock;
using platform::posix::PlayResult;

struct FakeDevice final : loader::ToneDevice {
  bool there = true;
  bool opens = true;
  int opened = 0;
  int closed = 0;
  std::vector<std::uint16_t> played;
  bool present() const override { return there; }
  bool open() override {
    ++opened;
    return opens;
  }
  PlayResult play(std::uint16_t loop_count) override {
    played.push_back(loop_count);
    return PlayResult::queued;
  }
  void close() override { ++closed; }
};

// The click's body as libvterm hands it on, between ESC ] and ST.
std::string click_body() {
  const std::string sequence = platform::posix::window_tone_sequence(kClickLoops);
  return sequence.substr(2, sequence.size() - 4);
}

TEST(WindowSound, TheBellIsTheBeepAndTheEscapeTheClick) {
  FakeDevice device;
  WindowSound sound(device);
  const auto now = Clock::now();
  sound.bell(now);
  EXPECT_TRUE(sound.osc(click_body(), now));
  // Other OSC strings are for the next reader: nothing sounds.
  EXPECT_FALSE(sound.osc("0;kumo", now));
  EXPECT_FALSE(sound.osc("52;c;a3Vtbw==", now));
  EXPECT_EQ(device.played, (std::vector<std::uint16_t>{platform::posix::kBeepLoops, kClickLoops}));
  EXPECT_EQ(device.opened, 1) << "opened again while open";
}

// Without a device nothing opens, ever; a device that would not open is
// not tried again at the next bell, which it would hold up.
TEST(WindowSound, NoDeviceOpensNothingAndAFailedOneIsNotTriedAgain) {
  struct Case {
    const char* what;
    bool there;
    bool opens;
    int opened;
  };
  const Case cases[] = {
      {"no device", false, true, 0},
      {"a device that does not open", true, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDevice device;
    device.there = c.there;
    device.opens = c.opens;
    WindowSound sound(device);
    const auto now = Clock::now();
    for (int i = 0; i < 5; ++i) {
      sound.bell(now);
      sound.osc(click_body(), now);
    }
    EXPECT_EQ(device.opened, c.opened);
    EXPECT_TRUE(device.played.empty());
  }
}

TEST(WindowSound, TheDeviceRestsAfterAWhileWithoutASoundAndOpensAgain) {
  FakeDevice device;
  WindowSound sound(device);
  const auto start = Clock::now();
  sound.bell(start);
  sound.rest(start + WindowSound::kRest / 2);
  sound.osc(click_body(), start + WindowSound::kRest / 2);
  sound.rest(start + WindowSound::kRest);
  EXPECT_EQ(device.closed, 0) << "rested a kRest after the first sound, not the last";
  sound.rest(start + WindowSound::kRest * 3 / 2);
  EXPECT_EQ(device.closed, 1);
  sound.bell(start + WindowSound::kRest * 2);
  EXPECT_EQ(device.opened, 2);
  sound.close();
  EXPECT_EQ(device.closed, 2);
}

// The window's own device, on SDL's disk driver: each sound once, at the
// buzzer's length and pitch.
TEST(WindowSound, TheDiskDriverRecordsTheBeepAndTheClickOnce) {
  if (!platform::posix::audio_built_in()) GTEST_SKIP() << "built without SDL2";
  const std::string file =
      testing::TempDir() + "kumo_window_sound_" + std::to_string(::getpid()) + ".raw";
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    WindowAudio audio;
    ASSERT_TRUE(audio.present()) << "a driver named is a device";
    WindowSound sound(audio);
    // The disk driver writes as fast as a device would play. Each tone is
    // let play out, or the two would be one run of samples.
    const auto played = [&](std::size_t count) {
      const auto until = Clock::now() + std::chrono::seconds(5);
      while (Clock::now() < until && record_tones(file).size() < count) ::usleep(20000);
    };
    sound.bell(Clock::now());
    played(1);
    ASSERT_TRUE(sound.osc(click_body(), Clock::now()));
    played(2);
    sound.close();
  }
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");
  const std::vector<RecordedTone> tones = record_tones(file);
  std::remove(file.c_str());
  ASSERT_EQ(tones.size(), 2u);
  expect_buzzer_tone(tones[0], platform::posix::kBeepLoops);
  expect_buzzer_tone(tones[1], kClickLoops);
}

}  // namespace
}  // namespace kumo::window
