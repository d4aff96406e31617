#pragma once
// Where the selector and the loader's helper programs (kumo-cmd) sit.

#include <filesystem>

namespace kumo::loader {

// The directory of the selector for a loader in `loader_directory`: the
// loader's own directory when the selector is beside it (a build tree's
// bin/), else the installed layout's libexec directory, reached from the
// loader's directory so that the installed programs work under any prefix.
std::filesystem::path helper_directory(const std::filesystem::path& loader_directory);

// The running loader's own directory, found through /proc/self/exe; the
// user's commands beside it (kumo-window) sit there as installed too.
std::filesystem::path own_directory();

// helper_directory() of the running loader.
std::filesystem::path own_helper_directory();

}  // namespace kumo::loader
