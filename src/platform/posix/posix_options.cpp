#include "platform/posix/posix_options.h"

#include <cstdlib>

#include "platform/posix/loader_protocol.h"

namespace kumo::platform::posix {

namespace {

std::string getenv_or(const char* name, const char* fallback = "") {
  const char* v = std::getenv(name);
  return v != nullptr ? v : fallback;
}

}  // namespace

PosixOptions options_from_environment() {
  PosixOptions o;
  o.link_fd = getenv_or(kLinkFdVariable);
  o.key_protocol = getenv_or(kKeyProtocolVariable, "legacy");
  o.drives = getenv_or(kDrivesVariable);
  o.mouse = getenv_or(kMouseVariable) != "off";
  o.window = getenv_or(kWindowVariable) == "on";
  o.work_directory = getenv_or(kWorkDirectoryVariable);
  // https://no-color.org: set to anything but the empty string.
  o.colours = getenv_or("NO_COLOR").empty();
  o.terminal = getenv_or("TERM");
  o.kumo = getenv_or("KUMO");
  return o;
}

}  // namespace kumo::platform::posix
