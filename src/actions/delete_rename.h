#pragma once
#include <string>

#include "core/next_step.h"

namespace kumo::core {
struct Selector;
}

namespace kumo::actions {

// The step is no_batch_files when the list read again is empty.
core::NextStep delete_or_rename(core::Selector& sel);
// True when confirmed (the delete was attempted), false when cancelled.
bool confirm_delete(core::Selector& sel, const std::string& path);
// True when a new name was confirmed (renamed or not), false when cancelled.
bool rename_batch(core::Selector& sel, const std::string& path);

}  // namespace kumo::actions
