#pragma once
// Handing a batch file to the pager or the editor, and creating new ones.

#include <string>
#include <string_view>

#include "core/next_step.h"

namespace kumo::core {
struct Selector;
}

namespace kumo::actions {

// The pager's or editor's line to hand over; stay when the variable it needs
// is not set or the line cannot be handed over.
core::NextStep view_or_edit(core::Selector& sel, const std::string& path);
// Asks for a name, creates the file and goes on to view_or_edit; stays when
// cancelled or when EDITOR is not set.
core::NextStep prompt_new_name(core::Selector& sel, const std::string& directory);
// The new-file template for new_batch, the empty-slot template otherwise;
// an existing file is never changed.
void write_template(core::Selector& sel, const std::string& path);

}  // namespace kumo::actions
