#include "platform/posix/command_environment.h"

#include <string_view>

#include "platform/posix/loader_protocol.h"

extern char** environ;

namespace kumo::platform::posix {

CommandEnvironment::CommandEnvironment() {
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (!is_loader_variable(*e)) strings_.emplace_back(*e);
  }
  for (auto& s : strings_) pointers_.push_back(s.data());
  pointers_.push_back(nullptr);
}

}  // namespace kumo::platform::posix
