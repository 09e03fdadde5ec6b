// Path rules of the operating system the plug-in runs on, as pure text: joining a folder and a
// file name, and the canonical form of a path (absolute, "." and ".." steps and doubled
// separators collapsed, then folded the way the system compares paths).
//
// This machine's rules (posix) keep letter case and "/". A test may install the windows rules
// (ntpath): "\" and "/" both separators, drive letters and shares, and names compared without
// regard to case, so the canonical form is lower case with "\" separators.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orx::platform {

struct PathRules {
  bool windows = false;
  // Windows rules: the current folder ("C:\\work"). Posix: empty for the process's own.
  std::string cwd;
};

PathRules path_rules();
// Installs rules for the rest of the test; no value restores this machine's.
void set_path_rules_for_tests(std::optional<PathRules> rules);

// `folder` and `name` joined: a separator only when the folder does not end in one, an empty
// folder leaves the name alone, an absolute name replaces the folder.
std::string join_path(std::string_view folder, std::string_view name);
// The absolute, normalised and case-folded form of `path` (links are not resolved).
std::string canonical_path(std::string_view path);

}  // namespace orx::platform
