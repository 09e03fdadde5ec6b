// The per-user registry of projects and preferences.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_fileops.h"
#include "platform/orx_platform_folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cmath>
#include <fstream>
#include <sstream>

namespace orvex_aiproject {
namespace {

namespace pf = orx::platform;

constexpr std::size_t PATH_KEEP = 400;

// Writers waiting for the registry lock hold a shared flock on `<registry>.wait`. flock hands
// a freed lock to whoever asks first, which is nearly always the writer that just freed it;
// so a writer that finds others waiting lets them go first for one poll.
class WaitMark {
 public:
  explicit WaitMark(std::string path) : path_(std::move(path)) {}
  ~WaitMark() { leave(); }
  WaitMark(const WaitMark&) = delete;
  WaitMark& operator=(const WaitMark&) = delete;

  bool others_waiting() const {
    if (fd_ >= 0) return false;
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
  }
  void join() {
    if (fd_ >= 0) return;
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0 && ::flock(fd_, LOCK_SH | LOCK_NB) != 0) leave();
  }
  void leave() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// What the registry file holds: its object, or why it holds none. `bad` is a file that
// exists but is unreadable, too large, not JSON or not an object: it is kept, never replaced.
struct RegistryRead {
  Json raw = Json::object();
  bool bad = false;
  std::string why;
};

RegistryRead read_registry() {
  RegistryRead r;
  const std::string path = registry_path();
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) r = {Json::object(), true, std::strerror(errno)};
    return r;
  }
  if (!S_ISREG(st.st_mode)) return {Json::object(), true, "not a file"};
  if (st.st_size > JSON_MAX_BYTES) return {Json::object(), true, "larger than " + std::to_string(JSON_MAX_BYTES) + " bytes"};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {Json::object(), true, std::strerror(errno)};
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return {Json::object(), true, "read failed"};
  try {
    Json v = orx::loads(ss.str());
    if (!v.is_object()) return {Json::object(), true, "not a JSON object"};
    r.raw = std::move(v);
  } catch (const orx::JsonDecodeError& e) {
    return {Json::object(), true, e.what()};
  }
  return r;
}

Json clean_projects(const Json& projects) {
  Json out = Json::object();
  if (!projects.is_object()) return out;
  for (const auto& [key, entry] : projects.items()) {
    const std::string id = hex_id_of(key, PROJECT_ID_LEN);
    if (id.empty() || !entry.is_object()) continue;
    const Json& path = field(entry, "path");
    if (text_or_empty(path).empty()) continue;
    out[id] = Json{{"path", orx::cp_left(text_form(path), PATH_KEEP)}, {"seen", _int(field(entry, "seen"), 0)}};
  }
  return out;
}

// Makes each missing folder of `folder` with mode 0700 (the registry is the user's alone).
void make_private_folders(const std::string& folder) {
  std::string part;
  std::size_t i = 0;
  while (i <= folder.size()) {
    const std::size_t next = folder.find('/', i);
    part = folder.substr(0, next == std::string::npos ? folder.size() : next);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      throw orx::OSError(errno, "[Errno " + std::to_string(errno) + "] " + std::strerror(errno) + ": '" + part + "'");
    if (next == std::string::npos) break;
    i = next + 1;
  }
}

// Reads, changes and writes the registry under its lock; false (with one log line) when the
// file could not be written.
bool change_registry(const std::function<void(Json& raw)>& change) {
  const std::string path = registry_path();
  const std::size_t cut = path.rfind('/');
  const std::string folder = cut == std::string::npos ? "." : path.substr(0, cut);
  try {
    make_private_folders(folder);
    pf::FileLock lock;
    WaitMark waiting(path + ".wait");
    const pf::Deadline deadline(LOCK_WAIT_S);
    for (bool first = true;; first = false) {
      const int e = first && waiting.others_waiting() ? EWOULDBLOCK : lock.try_lock(path + ".lock", 0600);
      if (e == 0) break;
      waiting.join();
      if (e != EWOULDBLOCK) throw orx::OSError(e, "[Errno " + std::to_string(e) + "] " + std::strerror(e) + ": '" + path + ".lock'");
      if (deadline.passed()) throw orx::OSError(EWOULDBLOCK, "the registry is locked by another writer: '" + path + ".lock'");
      // A registry write holds the lock for a few milliseconds: poll at that pace.
      pf::sleep_seconds(REGISTRY_POLL_S);
    }
    waiting.leave();
    RegistryRead r = read_registry();
    if (r.bad) {
      // Every project entry and preference would be lost with it: keep it beside the new one.
      const std::string aside = path + ".bad-" + pf::local_text(pf::wall_now(), "%Y%m%d-%H%M%S") + "-" +
                                new_camera_id().substr(0, 4);
      pf::rename_noreplace(path, aside);
      orvex_log::_err("AI project registry unreadable (" + r.why + "); kept as " + aside);
    }
    change(r.raw);
    write_text_atomic(path, json_file_text(r.raw), true, 0600);
    return true;
  } catch (const orx::OSError& e) {
    orvex_log::_err("AI project registry not saved: " + std::string(e.what()));
    return false;
  }
}

}  // namespace

RegistrySetting& _REGISTRY() {
  static RegistrySetting s;
  return s;
}

std::string registry_path() {
  if (!_REGISTRY().path.empty()) return _REGISTRY().path;
  const std::string sep(1, pf::path_sep());
  std::string base = pf::known_folders().local_app_data();
  if (!base.empty() && base.back() == pf::path_sep()) base.pop_back();
  return base + sep + "Velmar" + sep + "Orvex" + sep + "ai_projects.json";
}

Json _registry_read_raw() { return read_registry().raw; }

Json _registry_read() { return clean_projects(field(_registry_read_raw(), "projects")); }

std::string registry_get(const std::string& project_id) {
  const std::string id = hex_id_of(project_id, PROJECT_ID_LEN);
  if (id.empty()) return "";
  const Json projects = _registry_read();
  const Json& path = field(field(projects, id), "path");
  return path.is_string() ? path.get<std::string>() : "";
}

bool registry_put(const std::string& project_id, const std::string& folder) {
  const std::string id = hex_id_of(project_id, PROJECT_ID_LEN);
  if (id.empty() || folder.empty()) return false;
  const long long now = static_cast<long long>(std::floor(pf::wall_now()));
  return change_registry([&](Json& raw) {
    Json projects = clean_projects(field(raw, "projects"));
    projects[id] = Json{{"path", _norm(folder)}, {"seen", now}};
    raw["projects"] = std::move(projects);
  });
}

Json pref_get(const std::string& key, const Json& def) {
  const Json raw = _registry_read_raw();
  const Json& prefs = field(raw, "prefs");
  if (!prefs.is_object() || !prefs.contains(key)) return def;
  return prefs[key];
}

bool pref_put(const std::string& key, const Json& value) {
  return change_registry([&](Json& raw) {
    Json prefs = field(raw, "prefs").is_object() ? raw["prefs"] : Json::object();
    prefs[key] = value;
    raw["prefs"] = std::move(prefs);
  });
}

}  // namespace orvex_aiproject
