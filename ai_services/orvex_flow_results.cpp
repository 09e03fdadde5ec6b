// A job's result images and markers (imported, held), the lists of ready and held jobs
// after a restart, and the cleanup of the bridge program's own copies.
#include "ai_services/orvex_flow.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "platform/orx_platform_clock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex_flow {
namespace {

[[noreturn]] void raise_errno(const std::string& what, const std::string& path) {
  const int e = errno;
  throw orx::OSError(e, "[Errno " + std::to_string(e) + "] " + std::strerror(e) + ": '" + path + "' (" + what + ")");
}

// Names in the jobs folder that end in ".json" exactly, in listing order; reported under
// `where` when the folder cannot be listed.
std::optional<std::vector<std::string>> job_ids(const char* where) {
  std::vector<std::string> names;
  try {
    names = list_dir_(_path("jobs"));
  } catch (const std::exception& e) {
    _quiet(where, e, true);
    return std::nullopt;
  }
  std::vector<std::string> ids;
  for (const auto& n : names)
    if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0) ids.push_back(n.substr(0, n.size() - 5));
  return ids;
}

bool same_key(const Json& job, const std::string& key) {
  const Json k = orx::get(job, "project_key");
  return k.is_string() && k.get<std::string>() == key;
}

// Oldest job first by `created`; jobs with equal times keep the listing order.
template <class T, class JobOf>
void sort_by_created(std::vector<T>& items, JobOf job_of) {
  std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
    return _number(orx::get(job_of(a), "created")) < _number(orx::get(job_of(b), "created"));
  });
}

}  // namespace

// ---- Result images ---------------------------------------------------------------------

bool _part_name(std::string_view name) noexcept {
  return name.size() == 6 && name[0] >= '0' && name[0] <= '9' && name[1] >= '0' && name[1] <= '9' &&
         name.substr(2) == ".png";
}

std::vector<std::string> result_images(const Json& data) {
  std::vector<std::string> out;
  const Json images = orx::get(data, "images");
  if (!images.is_array()) return out;
  for (const auto& im : images)
    if (im.is_string() && is_file_(im.get<std::string>())) out.push_back(im.get<std::string>());
  return out;
}

std::vector<std::string> partial_images(const std::string& job_id) {
  const std::string folder = out_dir_(job_id);
  if (folder.empty()) return {};
  std::vector<std::string> names;
  try {
    names = list_dir_(folder);
  } catch (const std::exception& e) {
    _quiet("partial_images", e, true);
    return {};
  }
  std::vector<std::string> kept;
  for (auto& n : names)
    if (_part_name(n)) kept.push_back(std::move(n));
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> out;
  for (const auto& n : kept) {
    const std::string full = join_path_(folder, n);
    struct stat st {};
    // A file gone between the listing and this test is simply not there any more.
    if (::stat(full.c_str(), &st) == 0 && st.st_size > 0) out.push_back(full);
  }
  return out;
}

std::vector<std::string> arrived_images(const std::string& job_id) {
  std::set<long long> numbers;
  for (const auto& ev : *job_events_view_(job_id)) {
    if (orx::get(ev, "kind") != "progress" || orx::get(ev, "stage") != "download") continue;
    const Json n = orx::get(ev, "n");
    if (!orx::truthy(n)) {
      numbers.insert(0);
    } else if (auto v = orx::py_int(n)) {
      numbers.insert(*v);
    }
  }
  std::vector<std::string> out;
  for (auto& p : partial_images(job_id))
    if (numbers.count(image_index(p))) out.push_back(std::move(p));
  return out;
}

int image_index(std::string_view path) noexcept {
  auto cut = path.find_last_of("\\/");
  std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (orx::cp_len(name) < 3) return 0;
  if (name[0] < '0' || name[0] > '9' || name[1] < '0' || name[1] > '9') return 0;
  return (name[0] - '0') * 10 + (name[1] - '0');
}

bool result_doubt(const Json& data) {
  const Json d = orx::get(data, "doubt");
  return d.is_boolean() && d.get<bool>();
}

// ---- Markers ----------------------------------------------------------------------------

bool is_imported(const std::string& job_id) {
  const std::string folder = out_dir_(job_id);
  return !folder.empty() && is_file_(join_path_(folder, IMPORTED));
}

std::string held_path(const std::string& job_id) {
  const std::string folder = out_dir_(job_id);
  return folder.empty() ? std::string() : join_path_(folder, HELD);
}

bool is_held(const std::string& job_id) {
  const std::string p = held_path(job_id);
  return !p.empty() && is_file_(p);
}

bool mark_imported(const std::string& job_id, const Json& now) {
  try {
    const std::string folder = out_dir_(job_id);
    if (folder.empty()) throw orx::ValueError("job id is no plain name: " + orx::py_repr(job_id));
    double at = orx::platform::wall_now();
    if (!now.is_null()) {
      auto f = orx::py_float(now);
      if (!f) throw orx::ValueError("could not convert to a time: " + orx::py_repr(orx::text_of(now)));
      at = *f;
    }
    Json marker = Json::object();
    marker["id"] = job_id;
    marker["at"] = at;
    _write_json(join_path_(folder, IMPORTED), marker);
  } catch (const std::exception& e) {
    _quiet("mark_imported", e);
    return false;
  }
  try {
    drop_bridge_copies(job_id);
  } catch (const std::exception& e) {
    _quiet("mark_imported", e);
  }
  return true;
}

// ---- Ready and held jobs ------------------------------------------------------------------

double _number(const Json& value) noexcept {
  try {
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number()) return finite_number_(value).value_or(0.0);  // NaN and infinities: unreadable
    if (value.is_string()) {
      // Decimal text with blanks around it; no underscores, no words such as "nan".
      const std::string t = orx::py_strip(value.get<std::string>());
      if (t.empty() || t.find_first_not_of("0123456789+-.eE") != std::string::npos) return 0.0;
      if (auto f = orx::py_float(Json(t)); f && std::isfinite(*f)) return *f;
    }
  } catch (...) {
  }
  return 0.0;
}

std::vector<ReadyJob> ready_jobs(const std::string& key) {
  std::vector<ReadyJob> out;
  if (key.empty()) return out;
  auto ids = job_ids("ready_jobs");
  if (!ids) return out;
  for (const auto& id : *ids) {
    auto job = read_job(id);
    if (!job || !same_key(*job, key) || is_imported(id) || is_held(id)) continue;
    auto [state, data] = job_status(id);
    if (state != "done") continue;
    auto images = result_images(data);
    if (images.empty()) continue;
    out.emplace_back(std::move(*job), std::move(images));
  }
  sort_by_created(out, [](const ReadyJob& r) -> const Json& { return r.first; });
  return out;
}

std::vector<Json> held_jobs(const std::string& key) {
  std::vector<Json> out;
  if (key.empty()) return out;
  auto ids = job_ids("held_jobs");
  if (!ids) return out;
  for (const auto& id : *ids) {
    if (!is_held(id)) continue;
    auto job = read_job(id);
    if (job && same_key(*job, key)) out.push_back(std::move(*job));
  }
  sort_by_created(out, [](const Json& r) -> const Json& { return r; });
  return out;
}

// ---- Bridge copies ---------------------------------------------------------------------------

std::pair<long long, long long> drop_bridge_copies(const std::string& job_id) {
  if (!job_name_ok(job_id) || !is_imported(job_id) || is_held(job_id)) return {0, 0};
  const std::string job_dir = out_dir_(job_id);
  const std::string folder = join_path_(job_dir, BRIDGE_COPIES);
  // A linked job folder or copies folder would lead the deletions elsewhere: left alone.
  if (is_link_(job_dir) || is_link_(folder)) return {0, 0};
  std::vector<std::string> names;
  try {
    names = list_dir_(folder);
  } catch (const std::exception& e) {
    _quiet("drop_bridge_copies", e, true);
    return {0, 0};
  }
  long long files = 0, bytes = 0;
  for (const auto& n : names) {
    const std::string full = join_path_(folder, n);
    try {
      struct stat st {};
      if (::lstat(full.c_str(), &st) != 0) raise_errno("stat", full);
      if (!S_ISREG(st.st_mode)) continue;  // links and folders stay
      if (::unlink(full.c_str()) != 0) raise_errno("unlink", full);
      ++files;
      bytes += st.st_size;
    } catch (const std::exception& e) {
      _quiet("drop_bridge_copies", e);
    }
  }
  ::rmdir(folder.c_str());  // only succeeds when nothing is left; anything else is no concern
  return {files, bytes};
}

std::tuple<long long, long long, long long> clean_imported(const std::function<bool()>& go_on) {
  const std::string base = _path("out");
  std::vector<std::string> names;
  try {
    names = list_dir_(base);
  } catch (const std::exception& e) {
    _quiet("clean_imported", e, true);
    return {0, 0, 0};
  }
  std::sort(names.begin(), names.end());
  long long jobs = 0, files = 0, bytes = 0;
  for (const auto& n : names) {
    if (go_on && !go_on()) break;
    if (!is_dir_(join_path_(join_path_(base, n), BRIDGE_COPIES))) continue;
    auto [f, b] = drop_bridge_copies(n);
    if (f > 0) {
      ++jobs;
      files += f;
      bytes += b;
    }
  }
  return {jobs, files, bytes};
}

}  // namespace orvex_flow
