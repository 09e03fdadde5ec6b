// No-replace moves (rename, or a link-safe copy across file systems) and the /proc scan of
// folders that running programs live in.
#include "platform/orx_platform_move.h"

#include "core/orx_error.h"
#include "platform/orx_platform_fileops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace orx::platform {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void raise(int e, const std::string& path) {
  throw OSError(e, "[Errno " + std::to_string(e) + "] " + std::strerror(e) + ": '" + path + "'");
}

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

void copy_regular(const std::string& from, const std::string& to, mode_t mode) {
  Fd in{::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
  if (in.fd < 0) raise(errno, from);
  Fd out{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode & 07777)};
  if (out.fd < 0) raise(errno, to);
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      raise(errno, from);
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out.fd, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        raise(errno, to);
      }
      done += w;
    }
  }
  if (::fsync(out.fd) != 0) raise(errno, to);
}

// Copies the entry `from` to the new entry `to` (which must not exist), never through a link.
void copy_entry(const std::string& from, const std::string& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) raise(errno, from);
  if (S_ISLNK(st.st_mode)) {
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
    if (n < 0) raise(errno, from);
    target.resize(static_cast<std::size_t>(n));
    if (::symlink(target.c_str(), to.c_str()) != 0) raise(errno, to);
  } else if (S_ISREG(st.st_mode)) {
    copy_regular(from, to, st.st_mode);
  } else if (S_ISDIR(st.st_mode)) {
    if (::mkdir(to.c_str(), (st.st_mode & 07777) | 0700) != 0) raise(errno, to);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(from.c_str()), &::closedir);
    if (!dir) raise(errno, from);
    while (const dirent* e = ::readdir(dir.get())) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      copy_entry(from + "/" + name, to + "/" + name);
    }
  } else {
    raise(EPERM, from);  // devices, FIFOs, sockets are not carried over
  }
}

bool inside(const fs::path& root, const fs::path& p) {
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (r->empty()) continue;  // a trailing separator
    if (q == p.end() || *q != *r) return false;
  }
  return true;
}

}  // namespace

void move_noreplace(const std::string& from, const std::string& to) {
  try {
    rename_noreplace(from, to);
    return;
  } catch (const OSError& e) {
    if (e.error_number() != EXDEV) throw;
  }
  std::error_code ec;
  if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) raise(EEXIST, to);
  try {
    copy_entry(from, to);
  } catch (...) {
    fs::remove_all(to, ec);  // the copy made `to`: nothing stood there before
    throw;
  }
  fs::remove_all(from, ec);  // remove_all never follows a link inside the tree
  if (ec) raise(ec.value(), from);
}

bool folder_in_use(const std::string& folder) {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) return false;
  const uid_t me = ::getuid();
  std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), &::closedir);
  if (!proc) return false;
  while (const dirent* e = ::readdir(proc.get())) {
    const std::string pid = e->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat st {};
    if (::stat(("/proc/" + pid).c_str(), &st) != 0 || st.st_uid != me) continue;
    for (const char* link : {"cwd", "exe"}) {
      const fs::path at = fs::read_symlink("/proc/" + pid + "/" + link, ec);
      if (!ec && inside(root, at)) return true;
    }
  }
  return false;
}

namespace {
class SystemMover : public FileMover {
 public:
  void move(const std::string& from, const std::string& to) override { move_noreplace(from, to); }
  bool in_use(const std::string& folder) override { return folder_in_use(folder); }
};
}  // namespace

FileMover& system_file_mover() {
  static SystemMover m;
  return m;
}

void FakeFileMover::move(const std::string& from, const std::string& to) {
  moves.emplace_back(from, to);
  if (fail_at == static_cast<int>(moves.size())) raise(fail_errno, to);
  move_noreplace(from, to);
}

bool FakeFileMover::in_use(const std::string& folder) {
  const fs::path root = fs::path(folder).lexically_normal();
  for (const auto& b : busy)
    if (inside(root, fs::path(b).lexically_normal())) return true;
  return false;
}

}  // namespace orx::platform
