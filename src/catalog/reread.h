#pragma once
// Reading the catalogue again after the directory changed under the list.

namespace kumo::core {
struct Selector;
}

namespace kumo::catalog {

// Scans the directory, sorts it again when the list is sorted, and redraws
// the page shown (the last one when the list no longer reaches it).
void reread_catalog(core::Selector& sel);

}  // namespace kumo::catalog
