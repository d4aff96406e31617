#include "window_sound.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Another terminal drops the click's escape whole: libvterm, as xterm and
// tmux, shows the text around it and nothing of it, and rings no bell.
TEST(WindowSound, APlainTerminalShowsNothingOfTheClicksEscape) {
  VTerm* vt = vterm_new(2, 20);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  int bells = 0;
  static const VTermScreenCallbacks kCallbacks{nullptr,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               [](void* user) {
                                                 ++*static_cast<int*>(user);
                                                 return 1;
                                               },
                                               nullptr,
                                               nullptr,
                                               nullptr};
  vterm_screen_set_callbacks(screen, &kCallbacks, &bells);
  vterm_screen_reset(screen, 1);
  const std::string bytes = "A" + platform::posix::window_tone_sequence(kClickLoops) + "B";
  vterm_input_write(vt, bytes.data(), bytes.size());
  char text[64] = {};
  const std::size_t length =
      vterm_screen_get_text(screen, text, sizeof text, VTermRect{0, 1, 0, 20});
  EXPECT_EQ(std::string(text, length), "AB");
  EXPECT_EQ(bells, 0);
  vterm_free(vt);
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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// kumo-window on examples/, headless, on the disk driver: the selector's
// ready beep and the click of a RIGHT (the bar to the comment window) each
// sound once, from the window's device, as the buzzer's tones.
TEST(WindowSound, TheSelectorsBeepAndClickSoundOnceInTheWindow) {
  if (!platform::posix::audio_built_in()) GTEST_SKIP() << "built without SDL2";
  const char* bin = std::getenv("KUMO_BIN_DIR");
  const std::filesystem::path window =
      std::filesystem::path(bin != nullptr ? bin : ".") / "kumo-window";
  const std::filesystem::path work = std::filesystem::temp_directory_path() /
                                     ("kumo_window_sound_run_" + std::to_string(::getpid()));
  std::filesystem::create_directories(work);
  std::filesystem::copy(std::filesystem::path(KUMO_SOURCE_DIR) / "examples", work / "bat",
                        std::filesystem::copy_options::recursive);
  const std::string audio = (work / "audio.raw").string();
  const std::string command =
      "cd '" + work.string() +
      "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + audio +
      "' KUMO_WINDOW_TEST_DUMP='" + (work / "frame").string() +
      "' KUMO_WINDOW_TEST_STEPS='End of List>Right|End of List>Escape' HOME='" + work.string() +
      "' timeout 60 '" + window.string() + "' bat >/dev/null 2>&1 </dev/null";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
  const std::vector<RecordedTone> tones = record_tones(audio);
  std::filesystem::remove_all(work);
  ASSERT_EQ(tones.size(), 2u);
  expect_buzzer_tone(tones[0], platform::posix::kBeepLoops);
  expect_buzzer_tone(tones[1], kClickLoops);
}

}  // namespace
}  // namespace kumo::window
