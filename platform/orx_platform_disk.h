// Disks and paths: free space of a volume, whether a path lies on a remote file system, and
// path comparison under the OS profile in force (orx_platform_folders.h).
//
// Under the windows profile the Windows rules run as pure logic: drive letters and UNC
// shares, "\" and "/" both separators, case-insensitive names, with a current folder and a
// drive-type table standing for the system's answers.
#pragma once

#include "platform/orx_platform_folders.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orx::platform {

// What the windows profile takes from the system it stands for.
struct WindowsDrives {
  std::string cwd = "C:\\";  // the current folder
  // What GetDriveTypeW answers for a drive root, by its letter in upper case ('C'); a letter
  // without an entry answers 0 (unknown).
  std::map<char32_t, int> drive_types;
};
inline constexpr int DRIVE_REMOTE = 4;

// Test seam: the windows profile's current folder and drive table (no value: "C:\\" and an
// empty table).
void set_windows_drives_for_tests(std::optional<WindowsDrives> drives);

// `folder` and `name` joined as the profile's os.path.join does: a separator only when the
// folder does not end in one, an empty folder leaves the name alone, an absolute name (or,
// under windows, a name on another drive) replaces the folder.
std::string join_path(std::string_view folder, std::string_view name);
// The lexical normal form of `path` under the profile, as os.path.normpath gives it: "."
// steps, ".." steps that can go and doubled separators collapsed (windows: "\" separators);
// letter case kept, links not resolved.
std::string normpath(std::string_view path);
// The absolute, lexically normalised and case-normalised form of `path` under the profile:
// posix keeps case and "/"; windows lower-cases and uses "\". Links are not resolved; the
// empty text stands for the current folder.
std::string norm_path(std::string_view path);
// The longest common run of whole leading components of two paths, in the form of the
// first; no value when they cannot be compared (different drives, absolute beside relative).
std::optional<std::string> common_path(std::string_view a, std::string_view b);

// The drive type the system reports for a drive root such as "C:\\" (windows profile);
// 0 on posix.
int drive_type(std::string_view root);

// True when the file system holding `path` (or its nearest existing parent) is a network
// or user-space one: NFS, CIFS, SMB, SMB2 or FUSE. False when it cannot be told.
bool is_remote_mount(const std::string& path);
// Tests: the file-system type (statfs f_type) of a path; no value when unknown.
void set_fs_type_for_tests(std::function<std::optional<long long>(const std::string&)> probe);

// Bytes available to this user on the volume holding `folder`; -1 when the folder cannot be
// queried (missing, access denied, volume gone).
long long free_bytes(const std::string& folder);
void set_free_bytes_for_tests(std::function<long long(const std::string&)> fn);

}  // namespace orx::platform
