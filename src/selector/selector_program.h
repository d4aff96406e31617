#pragma once
// What kumo-selector does on every host around its machine: the calls a
// user may make of it, and the run once the host has started.

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/selector_main.h"

namespace kumo::selector {

// The loader starts the selector without arguments: --help and --version
// are only what a user who finds it beside the loader may ask. The exit
// status when it was one of them; none otherwise.
inline std::optional<int> answer_call(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::puts(
        "usage: kumo-selector [--help] [--version]\n"
        "The batch-file selector of kumo. The loader `kumo` starts it and runs the\n"
        "commands it hands over; started any other way it says so and ends. Run kumo.");
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("kumo-selector " KUMO_VERSION);
    return 0;
  }
  return std::nullopt;
}

// Host: start(message), machine(). The selector on it, or the reason the
// host could not start with status 1.
template <class Host>
int run_selector(Host& host) {
  std::string message;
  if (!host.start(message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  app::selector_main(host.machine());
  return 0;
}

}  // namespace kumo::selector
