#include "loader/posix/window_terminal.h"

#include <string_view>

namespace kumo::loader {

bool in_kumo_window(const char* variable, const char* terminal) {
  if (variable == nullptr || terminal == nullptr || *variable == '\0') return false;
  return std::string_view(variable) == terminal;
}

}  // namespace kumo::loader
