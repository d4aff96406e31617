#pragma once
// The screens the README shows, each a fresh selector on the simulated PC-98
// listing a directory of batch files, stopped where it waits for the key
// after its scripted ones.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/sim_machine.h"
#include "screen_image.h"

namespace kumo::pictures {

struct Scene {
  std::string file;  // the picture's file name
  std::vector<sim::SimKey> keys;
};

// The list, the help screen, the rename pop-up and the errorlevel report.
std::vector<Scene> readme_scenes();

struct Capture {
  std::optional<TextScreen> screen;
  std::string error;
};

// Puts the files of batch_dir (not its subdirectories) in A:\BAT, starts the
// selector as the loader does on a first start, with KUMO=A:\BAT and QXDEF
// naming its QX.DEF, presses the keys and takes the screen it then waits on.
// A run that ends before the keys are used up is an error.
Capture capture(const Scene& scene, const std::filesystem::path& batch_dir);

}  // namespace kumo::pictures
