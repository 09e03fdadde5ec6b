// Disks and paths: free space of a volume, whether a path lies on a remote file system, and
// the OS profile whose path rules `norm_path` and `common_path` follow.
//
// The profile is this machine's (posix) unless a test installs the windows profile, which
// runs the Windows rules as pure logic: drive letters and UNC shares, "\" and "/" both
// separators, case-insensitive names, a current folder and a drive-type table of its own
// standing for the system's answers.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orx::platform {

struct OsProfile {
  bool windows = false;
  // Windows profile: the current folder ("C:\\work"). Posix: empty for the process's own.
  std::string cwd;
  // Windows profile: what GetDriveTypeW answers for a drive root, by its letter in upper
  // case ('C'); a letter without an entry answers 0 (unknown).
  std::map<char32_t, int> drive_types;
};
inline constexpr int DRIVE_REMOTE = 4;

OsProfile os_profile();
// Installs a profile for the rest of the test; no value restores this machine's.
void set_os_profile_for_tests(std::optional<OsProfile> profile);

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
