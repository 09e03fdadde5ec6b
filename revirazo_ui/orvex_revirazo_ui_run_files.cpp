// The window's private folder of preview pictures: a name per capture that never overwrites,
// and a clean-up that deletes only regular files and follows no link.
#include "revirazo_ui/orvex_revirazo_ui_run_p.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace orvex_revirazo_ui {

namespace {

bool taken(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string capture_path(const std::string& dir, const std::string& key, long long now_ms) {
  const std::string stem = dir + "/" + key + "_" + std::to_string(((now_ms % 100000) + 100000) % 100000);
  std::string path = stem + ".bmp";
  for (int n = 2; taken(path); ++n) path = stem + "_" + std::to_string(n) + ".bmp";
  return path;
}

void clear_files(const std::string& dir) noexcept {
  if (dir.empty()) return;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    ::close(fd);
    return;
  }
  std::vector<std::string> files;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) files.push_back(name);
  }
  // unlinkat removes the entry itself: had it been swapped for a link meanwhile, the link goes,
  // never what it points at.
  for (const std::string& name : files) ::unlinkat(fd, name.c_str(), 0);
  ::closedir(d);
}

}  // namespace orvex_revirazo_ui
