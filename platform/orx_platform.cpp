#include "platform/orx_platform.h"

#include "core/orx_error.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <mutex>
#include <unistd.h>

namespace orx::platform {
namespace {

struct ConsoleState {
  std::mutex mu;
  ConsoleSink sink;
};
ConsoleState& console() {
  static auto* s = new ConsoleState;
  return *s;
}

std::mutex& script_mu() {
  static auto* m = new std::mutex;
  return *m;
}
std::optional<std::string>& script_override() {
  static auto* p = new std::optional<std::string>;
  return *p;
}

[[noreturn]] void raise_errno(const std::string& what, const std::string& path) {
  int e = errno;
  throw OSError(e, "[Errno " + std::to_string(e) + "] " + std::strerror(e) + ": '" + path + "'" +
                       (what.empty() ? "" : " (" + what + ")"));
}

void write_all(int fd, std::string_view bytes, const std::string& path) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      raise_errno("write", path);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string temp_dir() {
  for (const char* k : {"TMPDIR", "TEMP", "TMP"}) {
    auto v = env(k);
    if (v && !v->empty()) {
      std::string s = *v;
      while (s.size() > 1 && s.back() == '/') s.pop_back();
      return s;
    }
  }
  if (auto own = private_folder_in("/tmp")) return *own;
  // Another user holds our name in /tmp: a private folder in the user's cache folder instead.
  std::string cache;
  if (auto x = env("XDG_CACHE_HOME"); x && !x->empty() && x->front() == '/') {
    cache = *x;
  } else {
    std::string home = env("HOME").value_or("");
    if (home.empty()) {
      if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    cache = home + "/.cache";
  }
  std::error_code ec;
  std::filesystem::create_directories(cache, ec);
  if (auto own = private_folder_in(cache)) return *own;
  // No usable folder: files there cannot be written, and each write says so.
  return cache + "/orvex-" + std::to_string(::geteuid());
}

std::optional<std::string> private_folder_in(const std::string& parent) {
  std::string path = parent;
  while (!path.empty() && path.back() == '/') path.pop_back();
  path += "/orvex-" + std::to_string(::geteuid());
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  // Opened without following a link, so what is checked is what the name holds.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat sb {};
  const bool own = ::fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode) && sb.st_uid == ::geteuid() &&
                   ((sb.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
  ::close(fd);
  if (!own) return std::nullopt;
  return path;
}

std::string script_path() {
  {
    std::lock_guard lk(script_mu());
    if (script_override()) return *script_override();
  }
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

void set_script_path_for_tests(std::optional<std::string> path) {
  std::lock_guard lk(script_mu());
  script_override() = std::move(path);
}

void console_line(std::string_view line) {
  ConsoleSink sink;
  {
    std::lock_guard lk(console().mu);
    sink = console().sink;
  }
  if (sink) {
    sink(line);
    return;
  }
  ::flockfile(stdout);  // one whole line even when several threads print
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  ::funlockfile(stdout);
}

ConsoleSink set_console_sink(ConsoleSink sink) {
  std::lock_guard lk(console().mu);
  std::swap(console().sink, sink);
  return sink;
}

void atomic_write(const std::string& path, std::string_view bytes) {
  // The temporary name is unique per call (several threads may replace one file at once),
  // and O_EXCL never follows or reuses anything already lying there.
  static std::atomic<unsigned long> counter{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    tmp = path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) raise_errno("open", tmp);
  }
  try {
    // A replaced file keeps its permissions (a 0600 file must not become readable by others).
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0)
      raise_errno("chmod", tmp);
    write_all(fd, bytes, tmp);
    if (::fsync(fd) != 0) raise_errno("fsync", tmp);
  } catch (...) {
    ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
  if (::close(fd) != 0 && errno != EINTR) {
    int e = errno;
    ::unlink(tmp.c_str());
    errno = e;
    raise_errno("close", tmp);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    errno = e;
    raise_errno("rename", path);
  }
  // Make the rename itself durable; a folder that cannot be synced changes nothing above.
  auto cut = path.rfind('/');
  std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

void append_bytes(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) raise_errno("", path);
  try {
    write_all(fd, bytes, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0 && errno != EINTR) raise_errno("close", path);
}

}  // namespace orx::platform
