#pragma once
// The environment every command gets, whoever starts it (the loader, or the
// selector's direct run): the user's, without the loader's own variables.

#include <string>
#include <vector>

namespace kumo::platform::posix {

class CommandEnvironment {
 public:
  // From this process's environment as it is now.
  CommandEnvironment();
  // For execve: the entries, ended by a null pointer. Valid while this lives.
  char* const* entries() const { return pointers_.data(); }
  const std::vector<std::string>& strings() const { return strings_; }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

}  // namespace kumo::platform::posix
