// The flow store's base: root and paths, whole-file JSON reads and replacements, the
// reporter of swallowed errors, job ids and project keys, and the file steps the other
// parts share.
#include "ai_services/orvex_flow.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "platform/orx_platform.h"
#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_disk.h"

#include <QUuid>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex_flow {
namespace {

using orx::platform::OsProfile;

// The two settings of the module. Both are read by every thread; the lock keeps a
// reader from seeing a half-replaced text or function.
struct Settings {
  std::mutex mu;
  std::string root;
  std::shared_ptr<const Reporter> quiet;
};
Settings& settings() {
  static auto* s = new Settings;
  return *s;
}

[[noreturn]] void raise_os(int err, const std::string& what, const std::string& path) {
  throw orx::OSError(err, "[Errno " + std::to_string(err) + "] " + std::strerror(err) + ": '" + path + "'" +
                              (what.empty() ? "" : " (" + what + ")"));
}

std::string current_dir() {
  std::string buf(4096, '\0');
  if (!::getcwd(buf.data(), buf.size())) return ".";
  return buf.c_str();
}

}  // namespace

// ---- Shared file steps -------------------------------------------------------------------

void raise_errno_(int err, const std::string& what, const std::string& path) { raise_os(err, what, path); }

std::string join_path_(const std::string& base, std::string_view part) {
  const char sep = orx::platform::path_sep();
  if (base.empty()) return std::string(part);
  std::string out = base;
  if (out.back() != sep && out.back() != '/') out += sep;
  out += part;
  return out;
}

bool is_file_(const std::string& path) noexcept {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_dir_(const std::string& path) noexcept {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_link_(const std::string& path) noexcept {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::vector<std::string> list_dir_(const std::string& path) {
  DIR* d = ::opendir(path.c_str());
  if (!d) raise_os(errno, "", path);
  std::vector<std::string> names;
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  ::closedir(d);
  return names;
}

void make_dirs_(const std::string& path) {
  if (path.empty() || is_dir_(path)) return;
  auto cut = path.find_last_of('/');
  if (cut != std::string::npos && cut > 0) make_dirs_(path.substr(0, cut));
  if (::mkdir(path.c_str(), 0700) != 0 && !(errno == EEXIST && is_dir_(path))) raise_os(errno, "mkdir", path);
}

std::pair<std::string, std::int64_t> read_tail_(const std::string& path, std::int64_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) raise_os(errno, "", path);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) raise_os(errno, "stat", path);
  if (S_ISDIR(st.st_mode)) raise_os(EISDIR, "", path);
  const std::int64_t size = st.st_size;
  const std::int64_t from = std::max<std::int64_t>(0, size - std::max<std::int64_t>(0, limit));
  if (from > 0 && ::lseek(fd, static_cast<off_t>(from), SEEK_SET) < 0) raise_os(errno, "seek", path);
  std::string out;
  out.reserve(static_cast<std::size_t>(size - from));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      raise_os(errno, "read", path);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    if (static_cast<std::int64_t>(out.size()) >= limit) break;  // the file grew while being read
  }
  if (static_cast<std::int64_t>(out.size()) > limit) out.resize(static_cast<std::size_t>(limit));
  return {std::move(out), size};
}

std::string text_form_(const Json& v) {
  if (!orx::truthy(v)) return {};
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

std::string out_dir_(const std::string& job_id) {
  if (!job_name_ok(job_id)) return {};
  return _path("out", job_id);
}

std::string normpath_(const std::string& path) {
  return orx::platform::normpath(path);
}

std::string abspath_(const std::string& path) {
  if (orx::platform::os_profile() == OsProfile::windows) {
    std::string p = path;
    for (char& c : p)
      if (c == '/') c = '\\';
    const bool has_drive = p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
    const std::size_t after = has_drive ? 2 : 0;
    if (after >= p.size() || p[after] != '\\') p = current_dir() + "\\" + p.substr(after);  // relative
    return orx::platform::normpath(p);
  }
  return orx::platform::normpath(!path.empty() && path.front() == '/' ? path : current_dir() + "/" + path);
}

// ---- Root and paths ----------------------------------------------------------------------

void set_root(const std::string& path) {
  auto& s = settings();
  std::lock_guard lock(s.mu);
  s.root = path;
}

std::string default_root() {
  std::string base = orx::platform::known_folders().local_app_data();
  for (const char* part : {"Velmar", "Orvex", "flow"}) base = join_path_(base, part);
  return base;
}

std::string root() {
  {
    auto& s = settings();
    std::lock_guard lock(s.mu);
    if (!s.root.empty()) return s.root;
  }
  return default_root();
}

std::string _path_of(std::initializer_list<std::string_view> parts) {
  std::string out = root();
  for (auto part : parts) out = join_path_(out, part);
  return out;
}

// ---- Reporter ------------------------------------------------------------------------------

void set_quiet(Reporter reporter) {
  auto& s = settings();
  std::lock_guard lock(s.mu);
  s.quiet = reporter ? std::make_shared<const Reporter>(std::move(reporter)) : nullptr;
}

void _quiet(std::string_view where, const std::exception& error, bool gone_ok) noexcept {
  try {
    std::shared_ptr<const Reporter> r;
    {
      auto& s = settings();
      std::lock_guard lock(s.mu);
      r = s.quiet;
    }
    if (r) (*r)("flow." + std::string(where), error, gone_ok);
  } catch (...) {
    // A failing reporter must never break the file operation that called it.
  }
}

// ---- JSON files ------------------------------------------------------------------------------

Json _read_json(const std::string& path, const Json& fallback) {
  try {
    auto [bytes, size] = read_tail_(path, READ_JSON_MAX_ + 1);
    if (size > READ_JSON_MAX_)
      throw orx::ValueError("file of " + std::to_string(size) + " bytes is larger than " +
                            std::to_string(READ_JSON_MAX_) + ": '" + path + "'");
    return orx::loads(bytes);
  } catch (const std::exception& e) {
    _quiet("_read_json", e, true);
    return fallback;
  }
}

void _write_json(const std::string& path, const Json& data) {
  orx::DumpOpts opts;
  opts.indent = 1;
  opts.ensure_ascii = false;
  opts.item_sep = ",";
  opts.key_sep = ": ";
  const std::string text = orx::dumps(data, opts);  // a value JSON cannot hold fails here, before the disk
  auto cut = path.find_last_of('/');
  if (cut != std::string::npos && cut > 0) make_dirs_(path.substr(0, cut));
  orx::platform::atomic_write(path, text);
}

// ---- Identities -------------------------------------------------------------------------------

std::string project_key(const std::string& folder) {
  if (folder.empty()) return {};
  std::string p = abspath_(folder);
  return orx::platform::os_profile() == OsProfile::windows ? orx::py_lower(p) : p;
}

std::string new_job_id(std::optional<double> now) {
  const double t = now.value_or(orx::platform::wall_now());
  const QString hex = QUuid::createUuid().toString(QUuid::Id128).left(6);
  return orx::platform::local_text(t, "%Y%m%d_%H%M%S") + "_" + hex.toStdString();
}

bool job_name_ok(std::string_view job_id) noexcept {
  if (job_id.empty()) return false;
  for (char c : job_id) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace orvex_flow
