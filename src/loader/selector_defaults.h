#pragma once
// What the selector gets where the user's environment leaves COMSPEC, PAGER
// or EDITOR unset: the helpers beside the loader, so that every action works
// out of the box. A value the user sets wins; an empty or blank one counts as
// unset, as the selector's own look-up counts it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/dos_path.h"

namespace kumo::loader {

// The user's values (nullopt: unset) and the helpers' paths as the selector
// names programs.
struct DefaultInputs {
  std::optional<std::string> comspec{}, pager{}, editor{}, visual{};
  std::string bridge{}, viewer{}, edit_wrapper{};
};

// The selector's COMSPEC, PAGER and EDITOR as "NAME=value" entries, each
// where the user gives none: the bridge, the viewer, and $VISUAL, else the
// edit wrapper (which finds an editor on PATH). A set value is left out: the
// environment holds it already.
std::vector<std::string> selector_defaults(const DefaultInputs& in);

// The environment with entries put in place of the same names' entries.
std::vector<std::string> with_entries(std::vector<std::string> environment,
                                      const std::vector<std::string>& entries);

// A helper program of the loader's: beside it, or where an install puts it
// (libexec/kumo beside bin/).
std::filesystem::path helper_path(const std::filesystem::path& loader_directory,
                                  const std::string& name);

}  // namespace kumo::loader
