#include "platform/orx_platform_fileops.h"

#include "core/orx_error.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <mutex>
#include <string>

namespace orx::platform {
namespace {

struct Faults {
  std::mutex mu;
  FileFault fault;
};
Faults& faults() {
  static auto* f = new Faults;
  return *f;
}

[[noreturn]] void raise(int e, const std::string& path) {
  throw OSError(e, "[Errno " + std::to_string(e) + "] " + std::strerror(e) + ": '" + path + "'");
}

// The injected error of a step, 0 when none.
int injected(FileOp op, const std::string& path) {
  FileFault f;
  {
    auto& s = faults();
    std::lock_guard lock(s.mu);
    f = s.fault;
  }
  return f ? f(op, path) : 0;
}

void check(FileOp op, const std::string& path) {
  if (const int e = injected(op, path)) raise(e, path);
}

}  // namespace

void set_file_faults_for_tests(FileFault fault) {
  auto& s = faults();
  std::lock_guard lock(s.mu);
  s.fault = std::move(fault);
}

int FileLock::try_lock(const std::string& path, int mode) {
  release();
  if (const int e = injected(FileOp::lock, path)) return e;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return errno;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    return e == EWOULDBLOCK ? EWOULDBLOCK : e;
  }
  fd_ = fd;
  return 0;
}

void FileLock::release() noexcept {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

void write_new_synced(const std::string& path, std::string_view bytes, int mode) {
  check(FileOp::create, path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) raise(errno, path);
  auto fail = [&](int e) {
    ::close(fd);
    ::unlink(path.c_str());
    raise(e, path);
  };
  if (const int e = injected(FileOp::write, path)) fail(e);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (const int e = injected(FileOp::fsync, path)) fail(e);
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(path.c_str());
    raise(e, path);
  }
}

long long copy_file_synced(const std::string& src, const std::string& dst, long long limit, int mode) {
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) raise(errno, src);
  check(FileOp::create, dst);
  const int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    raise(e, dst);
  }
  auto fail = [&](int e, const std::string& where) {
    ::close(in);
    ::close(out);
    ::unlink(dst.c_str());
    raise(e, where);
  };
  if (const int e = injected(FileOp::write, dst)) fail(e, dst);
  static constexpr std::size_t kChunk = 1 << 20;
  std::string buf(kChunk, '\0');
  long long total = 0;
  for (;;) {
    const long long want = std::min<long long>(static_cast<long long>(kChunk), limit + 1 - total);
    if (want <= 0) break;
    const ssize_t n = ::read(in, buf.data(), static_cast<std::size_t>(want));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno, src);
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) fail(errno, dst);
      done += w;
    }
    total += n;
  }
  ::close(in);
  if (total > limit) {
    ::close(out);
    ::unlink(dst.c_str());
    return total;
  }
  if (const int e = injected(FileOp::fsync, dst)) {
    ::close(out);
    ::unlink(dst.c_str());
    raise(e, dst);
  }
  const int synced = ::fsync(out) == 0 ? 0 : errno;
  const int closed = ::close(out) == 0 ? 0 : errno;
  if (synced || closed) {
    ::unlink(dst.c_str());
    raise(synced ? synced : closed, dst);
  }
  return total;
}

void rename_replace(const std::string& from, const std::string& to) {
  check(FileOp::rename, to);
  if (::rename(from.c_str(), to.c_str()) != 0) raise(errno, to);
}

void rename_noreplace(const std::string& from, const std::string& to) {
  check(FileOp::rename, to);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) raise(errno, to);
  // No RENAME_NOREPLACE on this file system: link() refuses an existing target the same way.
  if (::link(from.c_str(), to.c_str()) != 0) raise(errno, to);
  ::unlink(from.c_str());
}

void fsync_folder(const std::string& folder) {
  check(FileOp::fsync_folder, folder);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) raise(errno, folder);
  const int rc = ::fsync(fd);
  const int e = errno;
  ::close(fd);
  if (rc != 0 && e != EINVAL) raise(e, folder);  // some file systems cannot sync a folder
}

}  // namespace orx::platform
