// Folders that only this user may use, and the times of entries as they stand, links included:
// a cache kept inside the shared temporary folder must be neither planted nor redirected by
// another user, and its walks must never step through a link.
#pragma once

#include <string>

namespace orx::platform {

// Makes `path` (parents as needed) a folder of this user with mode 0700, narrowing a wider
// mode of this user's folder. Throws orx::OSError when the name is held by a link, a file or
// another user's folder, or when it cannot be made.
void ensure_owned_folder(const std::string& path);

// Modification time of the entry itself (a link's own time, never its target's), in epoch
// seconds. Throws orx::OSError.
double entry_mtime(const std::string& path);

// Sets the access and modification times of the entry (not a link's target) to `when`
// (epoch seconds). Throws orx::OSError.
void set_entry_times(const std::string& path, double when);

}  // namespace orx::platform
