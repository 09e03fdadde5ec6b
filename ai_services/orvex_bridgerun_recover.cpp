// Results from disk alone: the bridge image picked for an index, the whole copy of it
// beside the job, late results of a job that had ended in error, and the recovery sweep
// that closes jobs an earlier run left unfinished.
#include "ai_services/orvex_bridgerun.h"

#include "core/orx_text.h"
#include "platform/orx_platform_clock.h"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex_bridgerun {
namespace {

[[noreturn]] void raise_errno(const std::string& what, const std::string& path) {
  orvex_flow::raise_errno_(errno, what, path);
}

std::string real_path(const std::string& path) {
  char buf[PATH_MAX];
  if (!::realpath(path.c_str(), buf)) return {};
  return buf;
}

double mtime_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) raise_errno("stat", path);
  return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

bool ends_with_ci(const std::string& name, std::string_view tail) {
  if (name.size() < tail.size()) return false;
  return orx::py_lower(name.substr(name.size() - tail.size())) == tail;
}

std::string nn(const char* fmt, long long n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, n);
  return buf;
}

// A result image that is a whole regular file (not a link).
bool whole_result(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool same_engine(const Json& job) {
  const Json e = orx::get(job, "engine");
  return e.is_string() && e.get<std::string>() == ENGINE;
}
bool is_upscale(const Json& job) {
  const Json k = orx::get(job, "kind");
  return k.is_string() && k.get<std::string>() == "upscale";
}
bool of_key(const Json& job, const std::string& key) {
  if (key.empty()) return true;
  const Json k = orx::get(job, "project_key");
  return k.is_string() && k.get<std::string>() == key;
}

}  // namespace

bool usable_result_(const std::string& path, const std::string& bridge_dir) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_size <= 0 || st.st_size > IMAGE_MAX_BYTES_) return false;
  const std::string dir = real_path(bridge_dir);
  const std::string file = real_path(path);
  if (dir.empty() || file.empty() || file.compare(0, dir.size() + 1, dir + "/") != 0) return false;
  QImageReader reader(QString::fromStdString(file));
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  if (format != "png" && format != "jpeg" && format != "webp") return false;
  const QSize size = reader.size();
  if (!size.isValid() || static_cast<long long>(size.width()) * size.height() > 400LL * 1000 * 1000) return false;
  // A torn file keeps a valid header: only a full decode tells it apart.
  return !reader.read().isNull();
}

namespace {

// Part files of `dst` that a killed copy left behind (no copy takes minutes): removed, so
// that crashes do not pile them up. Their names never count as results.
void drop_old_parts(const std::string& dst) {
  constexpr double OLD_S = 600;
  const auto cut = dst.find_last_of('/');
  const std::string folder = cut == std::string::npos ? "." : dst.substr(0, cut);
  const std::string stem = (cut == std::string::npos ? dst : dst.substr(cut + 1)) + ".";
  std::vector<std::string> names;
  try {
    names = orvex_flow::list_dir_(folder);
  } catch (const std::exception&) {
    return;  // the copy itself reports what is wrong with the folder
  }
  const double now = orx::platform::wall_now();
  for (const auto& n : names) {
    if (n.size() != stem.size() + 13 || n.compare(0, stem.size(), stem) != 0 || n.compare(n.size() - 5, 5, ".part") != 0)
      continue;
    const std::string path = orvex_flow::join_path_(folder, n);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - static_cast<double>(st.st_mtim.tv_sec) > OLD_S)
      ::unlink(path.c_str());
  }
}

}  // namespace

void copy_whole_(const std::string& src, const std::string& dst) {
  drop_old_parts(dst);
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) raise_errno("open", src);
  const std::string tmp =
      dst + "." + QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString() + ".part";
  const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    errno = e;
    raise_errno("create", tmp);
  }
  auto fail = [&](const char* what, const std::string& path) {
    const int e = errno;
    ::close(in);
    ::close(out);
    ::unlink(tmp.c_str());
    errno = e;
    raise_errno(what, path);
  };
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("read", src);
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        fail("write", tmp);
      }
      done += w;
    }
  }
  if (::fsync(out) != 0) fail("fsync", tmp);
  ::close(in);
  if (::close(out) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    errno = e;
    raise_errno("close", tmp);
  }
  if (::rename(tmp.c_str(), dst.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    errno = e;
    raise_errno("rename", dst);
  }
}

std::string _bridge_image(const std::string& out_dir, long long n) {
  const std::string folder = orvex_flow::join_path_(out_dir, orvex_flow::BRIDGE_COPIES);
  const std::string prefix = nn("orx_%02lld_", n);
  std::vector<std::string> names;
  try {
    if (orvex_flow::is_link_(folder)) {
      errno = ELOOP;
      raise_errno("a link, not read", folder);
    }
    for (auto& name : orvex_flow::list_dir_(folder))
      if (name.rfind(prefix, 0) == 0 && ends_with_ci(name, ".png")) names.push_back(std::move(name));
  } catch (const std::exception& e) {
    quiet("_bridge_image", e, true);
    return {};
  }
  const bool any_cleaned = std::any_of(names.begin(), names.end(), [](const std::string& s) { return ends_with_ci(s, ".cleaned.png"); });
  std::vector<std::pair<double, std::string>> pairs;
  for (const auto& name : names) {
    if (any_cleaned && !ends_with_ci(name, ".cleaned.png")) continue;
    const std::string path = orvex_flow::join_path_(folder, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      try {
        raise_errno("stat", path);
      } catch (const std::exception& e) {
        quiet("_bridge_image", e, true);
      }
      continue;
    }
    if (!S_ISREG(st.st_mode) || st.st_size <= 0) continue;  // links and empty files are never results
    pairs.emplace_back(static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9, path);
  }
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a > b; });
  for (const auto& [t, path] : pairs)
    if (usable_result_(path, folder)) return path;  // the newest image that decodes whole
  return {};
}

std::vector<std::string> recover_images(const Json& job) {
  std::vector<std::string> out;
  const std::string id = orvex_flow::text_form_(orx::get(job, "id"));
  if (!orvex_flow::job_name_ok(id)) return out;
  const std::string out_dir = _flow_path("out", id);
  const long long count = job_count(job);
  for (long long n = 1; n <= count; ++n) {
    const std::string dst = orvex_flow::join_path_(out_dir, nn("%02lld.png", n));
    if (whole_result(dst)) {
      out.push_back(dst);
      continue;
    }
    const std::string src = _bridge_image(out_dir, n);
    if (src.empty()) continue;
    try {
      copy_whole_(src, dst);
      out.push_back(dst);
    } catch (const std::exception& e) {
      quiet("recover_images", e);
    }
  }
  return out;
}

bool _late_done(const std::string& job_id, const std::string& key, double now) {
  if (!orvex_flow::job_name_ok(job_id)) return false;
  const std::string out_dir = _flow_path("out", job_id);
  const std::string bridge = orvex_flow::join_path_(out_dir, orvex_flow::BRIDGE_COPIES);
  if (orvex_flow::is_link_(bridge) || !orvex_flow::is_dir_(bridge)) return false;
  if (orvex_flow::is_imported(job_id) || orvex_flow::is_held(job_id)) return false;
  const auto [status, last] = orvex_flow::job_status(job_id);
  if (status != "error" || orvex_flow::text_form_(orx::get(last, "code")) == "stopped") return false;
  const auto job = orvex_flow::read_job(job_id);
  if (!job || !same_engine(*job) || is_upscale(*job) || orx::truthy(orx::get(*job, "edit"))) return false;
  if (!key.empty() && !of_key(*job, key)) return false;
  std::vector<std::string> picks;
  const long long count = job_count(*job);
  for (long long n = 1; n <= count; ++n) {
    if (whole_result(orvex_flow::join_path_(out_dir, nn("%02lld.png", n)))) continue;
    std::string pick = _bridge_image(out_dir, n);
    if (!pick.empty()) picks.push_back(std::move(pick));
  }
  if (picks.empty()) return false;
  for (const auto& p : picks) {
    try {
      if (now - mtime_of(p) < static_cast<double>(LATE_SETTLE_S)) return false;
    } catch (const std::exception& e) {
      quiet("_late_done", e, true);
      return false;
    }
  }
  const auto images = recover_images(*job);
  if (images.empty()) return false;
  Json list = Json::array();
  for (const auto& i : images) list.push_back(i);
  return job_event(job_id, "done", fields({{"images", list}, {"recovered", true}, {"late", true}, {"host", ENGINE}}));
}

// ---- Recovery sweep ------------------------------------------------------------------------

bool job_locked_(const std::string& job_id) {
  if (!orvex_flow::job_name_ok(job_id)) return false;
  const std::string path = _flow_path("jobs", job_id + ".json");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // closing drops a lock this probe took
  return locked;
}

namespace {

struct Candidate {
  std::string id;
  double age;
};

// The common start of `sweep` and `sweep_due`: silent jobs that neither this worker nor
// another process holds, with their age; nothing when the jobs folder cannot be listed.
std::optional<std::vector<Candidate>> candidates(const char* place, double now, bool sorted) {
  std::vector<std::string> names;
  try {
    names = orvex_flow::list_dir_(_flow_path("jobs"));
  } catch (const std::exception& e) {
    quiet(place, e, true);
    return std::nullopt;
  }
  if (sorted) std::sort(names.begin(), names.end());
  const auto held = WORKER().mine();
  std::vector<Candidate> out;
  for (const auto& name : names) {
    if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
    const std::string id = name.substr(0, name.size() - 5);
    if (!orvex_flow::job_name_ok(id) || held.count(id) || job_locked_(id)) continue;
    try {
      out.push_back({id, now - mtime_of(_flow_path("events", id + ".jsonl"))});
    } catch (const std::exception& e) {
      quiet(place, e, true);
    }
  }
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> sweep(const std::string& key, std::optional<double> now_in) {
  const double now = now_in.value_or(orx::platform::wall_now());
  std::vector<std::pair<std::string, std::string>> out;
  const auto jobs = candidates("sweep", now, true);
  if (!jobs) return out;
  for (const auto& [id, age] : *jobs) {
    if (age < static_cast<double>(ORPHAN_S)) continue;
    if (_ended(id)) {
      try {
        if (_late_done(id, key, now)) {
          log("late", fields({{"job", id}}));
          out.emplace_back(id, "late");
        }
      } catch (const orx::OSError& e) {
        quiet("sweep", e);
      }
      continue;
    }
    const auto job = orvex_flow::read_job(id);
    if (!job || !same_engine(*job) || is_upscale(*job) || !of_key(*job, key)) continue;
    const auto images = recover_images(*job);
    try {
      if (!images.empty()) {
        Json list = Json::array();
        for (const auto& i : images) list.push_back(i);
        job_event(id, "done", fields({{"images", list}, {"recovered", true}, {"host", ENGINE}}));
      } else {
        job_event(id, "error", fields({{"code", "interrupted"}}));
      }
    } catch (const orx::OSError& e) {
      quiet("sweep", e);
      continue;
    }
    log("closed", fields({{"job", id}, {"images", static_cast<long long>(images.size())}}));
    out.emplace_back(id, images.empty() ? "interrupted" : "done");
  }
  return out;
}

std::optional<double> sweep_due(const std::string& key, std::optional<double> now_in) {
  const double now = now_in.value_or(orx::platform::wall_now());
  const auto jobs = candidates("sweep_due", now, false);
  if (!jobs) return std::nullopt;
  std::optional<double> best;
  for (const auto& [id, age] : *jobs) {
    if (age >= static_cast<double>(ORPHAN_S) || _ended(id)) continue;
    const auto job = orvex_flow::read_job(id);
    if (!job || !same_engine(*job) || is_upscale(*job) || !of_key(*job, key)) continue;
    const double wait = std::max(0.0, static_cast<double>(ORPHAN_S) - age);
    best = best ? std::min(*best, wait) : wait;
  }
  return best;
}

}  // namespace orvex_bridgerun
