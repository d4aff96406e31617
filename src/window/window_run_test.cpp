// kumo-window run headless on examples/ (SDL's dummy video driver, at most a
// minute a run): the loader starts on its pty, the selector lists the batch
// files, and the frame is the pictures' painting of the same screen on the
// simulated PC-98.

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/cell_glyph.h"
#include "scenes.h"
#include "screen_frame.h"
#include "screen_image.h"
#include "session_end.h"
#include "unifont.h"

namespace kumo::window {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct WindowRun {
  int status = -1;
  std::string pixels;
  std::string text;
  std::string keys;
  pid_t session = 0;  // the loader's
};

// kumo-window on a copy of examples/ through the test hook's steps
// (KUMO_WINDOW_TEST_STEPS), each waiting for a text and for the screen to
// settle, so that slow builds (the sanitizers) take as long as they need.
WindowRun run_window(const fs::path& work, const std::string& steps,
                     const std::string& environment = "", const std::string& options = "") {
  const char* bin = std::getenv("KUMO_BIN_DIR");
  const fs::path window = fs::path(bin != nullptr ? bin : ".") / "kumo-window";
  fs::create_directories(work);
  fs::copy(fs::path(KUMO_SOURCE_DIR) / "examples", work / "bat",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const fs::path dump = work / "frame";
  const std::string command = "cd '" + work.string() +
                              "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                              "KUMO_WINDOW_TEST_DUMP='" +
                              dump.string() + "' KUMO_WINDOW_TEST_STEPS='" + steps + "' HOME='" +
                              work.string() + "' " + environment + " timeout 120 '" +
                              window.string() + "' " + options + " bat >/dev/null 2>&1 </dev/null";
  WindowRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.pixels = read_file(dump.string() + ".pixels");
  run.text = read_file(dump.string() + ".txt");
  run.keys = read_file(dump.string() + ".keys");
  run.session = static_cast<pid_t>(std::atoi(read_file(dump.string() + ".pid").c_str()));
  return run;
}

TEST(WindowRun, ListsTheBatchFilesAndDrawsThemAsThePicturesDo) {
  const fs::path work =
      fs::temp_directory_path() / ("kumo_window_run_" + std::to_string(::getpid()));
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video driver: " << SDL_GetError();
  SDL_Quit();
  const WindowRun run = run_window(work, "End of List");
  ASSERT_FALSE(run.pixels.empty()) << "no frame; kumo-window's status " << run.status;
  // Closed by the hook as the window's close button does: SIGHUP.
  EXPECT_EQ(run.status, 128 + 1);
  // The window answered the loader's probe, and the selector took the
  // kitty keyboard protocol.
  EXPECT_EQ(run.keys, "kitty\n");
  for (const char* name :
       {"BACKUP", "ECHOOFF", "HELLO", "MENU", "WAITKEY", "End of List", "バックアップを取る"}) {
    EXPECT_NE(run.text.find(name), std::string::npos) << name << " missing from\n" << run.text;
  }

  const auto font = pictures::load_unifont(pictures::kDebianUnifontDir);
  ASSERT_TRUE(font.font) << font.error;
  const pictures::Capture shot =
      pictures::capture({"list.png", {}}, fs::path(KUMO_SOURCE_DIR) / "examples");
  ASSERT_TRUE(shot.screen) << shot.error;
  const pictures::Image picture = pictures::paint_screen(
      *shot.screen, platform::CellDecoder{}, *font.font, 1, pictures::LineForm::left_edge);
  ASSERT_EQ(picture.width * picture.height, static_cast<int>(run.pixels.size()));
  // The first two rows hold the clock and the batch directory, which differ
  // between the machines; every other pixel is the same.
  int differing = 0;
  int first_y = -1;
  for (int y = 2 * pictures::kCellHeight; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const auto pixel =
          static_cast<std::uint8_t>(run.pixels[static_cast<std::size_t>(y * picture.width + x)]);
      if (pixel != picture.at(x, y)) {
        ++differing;
        if (first_y < 0) first_y = y;
      }
    }
  }
  EXPECT_EQ(differing, 0) << "first at pixel row " << first_y;
  fs::remove_all(work);
}

std::string step_text(const fs::path& work, int step) {
  return read_file(work / ("frame." + std::to_string(step) + ".txt"));
}

// Keys pushed as SDL events: Print Screen writes the screenshot; RETURN runs
// the first batch file through COMSPEC, whose output shows in the window;
// the list comes back; ESC quits, and the window ends with the loader's
// status.
TEST(WindowRun, RunsACommandInTheWindowAndEndsWithTheLoader) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video driver: " << SDL_GetError();
  SDL_Quit();
  const fs::path work =
      fs::temp_directory_path() / ("kumo_window_keys_" + std::to_string(::getpid()));
  fs::create_directories(work);
  const fs::path says = work / "says";
  std::ofstream(says) << "#!/bin/sh\necho \"said by the command\"\nsleep 1\n";
  fs::permissions(says, fs::perms::owner_all);
  std::string dos = "C:" + says.string();
  for (char& c : dos) c = c == '/' ? '\\' : c;
  // Print Screen first: the screenshot, which the programs never see.
  const WindowRun run =
      run_window(work, "BACKUP>PrintScreen|BACKUP>Return|said by the command|BACKUP>Escape",
                 "COMSPEC='" + dos + "'", "--screenshot '" + (work / "shot.png").string() + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(work / "shot.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_NE(step_text(work, 1).find("BACKUP"), std::string::npos) << step_text(work, 1);
  EXPECT_NE(step_text(work, 2).find("said by the command"), std::string::npos)
      << step_text(work, 2);
  EXPECT_NE(step_text(work, 3).find("BACKUP"), std::string::npos) << step_text(work, 3);
  EXPECT_EQ(step_text(work, 3).find("said by the command"), std::string::npos)
      << step_text(work, 3);
  fs::remove_all(work);
}

// Closed as its close button closes it, the window ends the loader, the
// selector, a command that ignores its hang-up, and anything else on its
// pty before it ends itself.
TEST(WindowRun, ClosingTheWindowLeavesNothingRunning) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video driver: " << SDL_GetError();
  SDL_Quit();
  struct Case {
    const char* name;
    const char* steps;
    const char* command;  // COMSPEC's script; empty: the default
  };
  const Case cases[] = {
      {"on the list", "End of List", ""},
      {"during a command", "BACKUP>Return|said by the command",
       "#!/bin/sh\necho \"said by the command\"\nsleep 60\n"},
      {"during a command that ignores the hang-up", "BACKUP>Return|said by the command",
       "#!/bin/sh\ntrap '' HUP\necho \"said by the command\"\nsleep 60\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path work =
        fs::temp_directory_path() / ("kumo_window_close_" + std::to_string(::getpid()));
    fs::create_directories(work);
    std::string environment;
    if (*c.command != 0) {
      const fs::path script = work / "command";
      std::ofstream(script) << c.command;
      fs::permissions(script, fs::perms::owner_all);
      std::string dos = "C:" + script.string();
      for (char& ch : dos) ch = ch == '/' ? '\\' : ch;
      environment = "COMSPEC='" + dos + "'";
    }
    const WindowRun run = run_window(work, c.steps, environment);
    ASSERT_GT(run.session, 0) << "no loader; kumo-window's status " << run.status;
    EXPECT_NE(run.status, 124) << "the window outlived its timeout";
    const auto left = session_members(run.session);
    EXPECT_TRUE(left.empty()) << left.size()
                              << " processes of the loader's session left, the first "
                              << left.front();
    for (const pid_t pid : left) ::kill(pid, SIGKILL);
    fs::remove_all(work);
  }
}

}  // namespace
}  // namespace kumo::window
