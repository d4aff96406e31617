#pragma once
// Handing a batch file to the pager or the editor, and creating new ones.

#include <string>
#include <string_view>

namespace kumo::core {
struct Selector;
}

namespace kumo::actions {

// Returns only when the variable it needs is not set.
void view_or_edit(core::Selector& sel, const std::string& path);
// Asks for a name, creates the file and goes on to view_or_edit; returns when
// cancelled or when EDITOR is not set.
void prompt_new_name(core::Selector& sel, const std::string& directory);
// The new-file template for kNewBatch, the empty-slot template otherwise;
// an existing file is never changed.
void write_template(core::Selector& sel, const std::string& path);

}  // namespace kumo::actions
