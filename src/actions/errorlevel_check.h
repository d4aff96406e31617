#pragma once
// Checking that each block of errorlevel tests falls from line to line.

#include <cstdint>
#include <span>
#include <string>

namespace kumo::core {
struct Selector;
}

namespace kumo::actions {

// check_errorlevels as the main loop runs it: whole screen saved, report, key, restore.
void errorlevel_command(core::Selector& sel);
void check_errorlevels(core::Selector& sel, const std::string& path);
// True when every number is greater (unsigned) than each one after it.
bool check_block_order(std::span<const std::int32_t> numbers, std::size_t count);

}  // namespace kumo::actions
