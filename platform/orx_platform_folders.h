// Where per-user files live, and which operating-system rules apply to path texts.
//
// The plug-in was first written for Windows; its stores are named after Windows known
// folders (LOCALAPPDATA, APPDATA). `KnownFolders` answers them on either profile: the
// variable when it is set and not empty, otherwise the Windows fallback (the home folder)
// under the windows profile, or the XDG place under the posix profile, so Linux runs keep
// their files where Linux keeps them instead of in the home folder itself.
//
// The profile is data, not a compile-time switch: production on this machine is posix;
// tests may choose the windows profile to run the Windows rules as pure text logic.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orx::platform {

enum class OsProfile { posix, windows };

// The profile in force: posix on this machine unless a test chose another.
OsProfile os_profile();
// Path separator of the profile: '/' or '\\'.
char path_sep(OsProfile p);
inline char path_sep() { return path_sep(os_profile()); }

// Reads an environment variable; nullopt when unset.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// Known folders answered from an environment (the process's own unless given).
class KnownFolders {
 public:
  explicit KnownFolders(OsProfile profile, EnvLookup env = {});

  // The user's home folder: HOME when set and not empty, else the password database entry
  // (posix) or USERPROFILE (windows); "." when nothing names one.
  std::string home() const;
  // LOCALAPPDATA when set and not empty; else the home folder (windows) or XDG_DATA_HOME
  // when absolute, else home/.local/share (posix).
  std::string local_app_data() const;
  // APPDATA when set and not empty; else the home folder (windows) or XDG_CONFIG_HOME when
  // absolute, else home/.config (posix).
  std::string app_data() const;
  // The login name (USERNAME on windows; USER, LOGNAME, then the password database on
  // posix) and the machine name (COMPUTERNAME on windows; gethostname on posix). Empty
  // when unknown. Used to scrub them out of support material.
  std::string user_name() const;
  std::string computer_name() const;

  OsProfile profile() const noexcept { return profile_; }

 private:
  std::optional<std::string> var(const char* name) const;  // set and not empty
  OsProfile profile_;
  EnvLookup env_;
};

// The known folders of this process (the profile in force, the real environment), or
// the ones a test installed.
KnownFolders known_folders();

// Test seams: a profile and an environment for the rest of the test (nullopt / empty
// restore the real ones). Never called by production code.
void set_os_profile_for_tests(std::optional<OsProfile> profile);
void set_env_for_tests(EnvLookup env);

}  // namespace orx::platform
