#pragma once
namespace kumo::core {
struct Selector;
}

namespace kumo::input {

// The key summary over the comment window, for the window of the cursor.
void show_help(core::Selector& sel);

}  // namespace kumo::input
