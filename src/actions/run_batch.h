#pragma once
// Acting on the entry under the cursor, and running a batch file.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/next_step.h"

namespace kumo::core {
struct Selector;
}

namespace kumo::actions {

inline constexpr const char* kEmptySlotFile = "kumotmp.bat";

// For act_on_selection and new_batch; cursor_row is a screen row again when it stays.
core::NextStep act_on_selection(core::Selector& sel);
// The run, handed over or direct; stay when it failed or was cancelled.
core::NextStep run_batch(core::Selector& sel, const std::string& path);
enum class CopyResult {
  copied,
  not_copied,
  short_and_removed,  // the destination took fewer bytes and was removed
};
// The destination begins with lead_in, then holds the source's bytes.
CopyResult copy_file(core::Selector& sel, std::string_view source, std::string_view destination,
                     std::string_view lead_in = {});

}  // namespace kumo::actions
