#include "platform/orx_platform_owned.h"

#include "core/orx_error.h"

#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace orx::platform {

namespace {

[[noreturn]] void raise(int e, const std::string& what, const std::string& path) {
  throw OSError(e, "[Errno " + std::to_string(e) + "] " + std::strerror(e) + ": '" + path + "' (" + what + ")");
}

}  // namespace

void ensure_owned_folder(const std::string& path) {
  if (path.empty()) raise(ENOENT, "mkdir", path);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) raise(errno, "lstat", path);
    const auto cut = path.find_last_of('/');
    if (cut != std::string::npos && cut > 0) {
      const std::string parent = path.substr(0, cut);
      struct stat pst {};
      // Parents are made like `mkdir -p`; only the folder itself must be this user's own.
      if (::stat(parent.c_str(), &pst) != 0) {
        if (errno != ENOENT) raise(errno, "stat", parent);
        ensure_owned_folder(parent);
      }
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) raise(errno, "mkdir", path);
    if (::lstat(path.c_str(), &st) != 0) raise(errno, "lstat", path);
  }
  if (S_ISLNK(st.st_mode)) raise(ELOOP, "a link holds the name", path);
  if (!S_ISDIR(st.st_mode)) raise(ENOTDIR, "not a folder", path);
  if (st.st_uid != ::geteuid()) raise(EPERM, "another user's folder", path);
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) raise(errno, "chmod", path);
}

double entry_mtime(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) raise(errno, "lstat", path);
  return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

void set_entry_times(const std::string& path, double when) {
  struct timespec ts[2];
  const double whole = std::floor(when);
  ts[0].tv_sec = static_cast<time_t>(whole);
  ts[0].tv_nsec = static_cast<long>((when - whole) * 1e9);
  ts[1] = ts[0];
  if (::utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW) != 0) raise(errno, "utime", path);
}

}  // namespace orx::platform
