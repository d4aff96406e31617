#include "platform/environment_block.h"

namespace kumo::platform {

std::vector<std::uint8_t> make_environment_block(const std::vector<std::string>& strings,
                                                 const std::string& program_path) {
  std::vector<std::uint8_t> block;
  for (const auto& s : strings) {
    if (s.empty()) continue;  // an empty string would end the block early
    block.insert(block.end(), s.begin(), s.end());
    block.push_back(0);
  }
  // With no string at all DOS still keeps the terminating empty string; the
  // double zero that program_path looks for is then at offset 0.
  if (block.empty()) block.push_back(0);
  block.push_back(0);
  block.push_back(1);
  block.push_back(0);
  block.insert(block.end(), program_path.begin(), program_path.end());
  block.push_back(0);
  return block;
}

}  // namespace kumo::platform
