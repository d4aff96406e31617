#pragma once
#include <cstdint>

namespace kumo::console {

// The state of the one line-editing run.
struct EditField {
  char* buffer = nullptr;
  std::uint16_t max_length = 0;
  std::uint16_t field_offset = 0;
  std::uint16_t cursor = 0;
  bool overwrite = false;
};

}  // namespace kumo::console
