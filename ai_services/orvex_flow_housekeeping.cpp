// Old result and pad files: results of jobs imported long ago (stale) and of jobs that
// ended long ago and were never imported (untaken), listed and removed on request. Held
// region results are never touched, and no walk follows a link: a linked job folder,
// bridge folder or pads folder could lead the removal into the user's own files.
#include "ai_services/orvex_flow.h"

#include "core/orx_error.h"
#include "platform/orx_platform_clock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex_flow {
namespace {

constexpr double DAY_S = 86400.0;

[[noreturn]] void raise_errno(const std::string& what, const std::string& path) { raise_errno_(errno, what, path); }

// Names of a folder sorted by code point (UTF-8 byte order is code-point order); a folder
// that is a link counts as not listable.
std::vector<std::string> sorted_names(const std::string& folder) {
  if (is_link_(folder)) {
    errno = ELOOP;
    raise_errno("a link, not walked", folder);
  }
  auto names = list_dir_(folder);
  std::sort(names.begin(), names.end());
  return names;
}

bool ends_with(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

enum class Walk { stale, untaken };

std::vector<ListedFile> walk(Walk which, const Json& now_value, double days) {
  const char* place = which == Walk::stale ? "stale_files" : "untaken_files";
  const double now = now_value.is_null() ? orx::platform::wall_now() : _number(now_value);
  const std::string out = _path("out");
  const std::string pads = _path("pads");
  std::vector<ListedFile> found;
  std::vector<std::string> jobs;
  try {
    jobs = sorted_names(out);
  } catch (const std::exception& e) {
    _quiet(place, e, true);
    return found;
  }
  std::vector<std::string> pad_names;
  try {
    pad_names = sorted_names(pads);
  } catch (const std::exception& e) {
    _quiet(place, e, true);
  }
  for (const auto& job : jobs) {
    if (!job_name_ok(job)) continue;
    if (is_imported(job) != (which == Walk::stale) || is_held(job)) continue;
    const double ref = which == Walk::stale ? imported_at(job) : ended_at(job);
    if (ref <= 0 || now - ref < days * DAY_S) continue;
    const std::string job_dir = join_path_(out, job);
    std::vector<std::string> names;
    try {
      names = sorted_names(job_dir);
    } catch (const std::exception& e) {
      _quiet(place, e, false);
      continue;
    }
    std::vector<std::string> candidates;
    for (const auto& n : names)
      if (_part_name(n) || _cut_name(n)) candidates.push_back(join_path_(job_dir, n));
    if (which == Walk::untaken) {
      const std::string bridge = join_path_(job_dir, BRIDGE_COPIES);
      try {
        for (const auto& n : sorted_names(bridge)) candidates.push_back(join_path_(bridge, n));
      } catch (const std::exception& e) {
        _quiet(place, e, true);
      }
    }
    for (const auto& n : pad_names)
      if (ends_with(n, ".png") && (n == job + ".png" || n.rfind(job + "_", 0) == 0))
        candidates.push_back(join_path_(pads, n));
    for (const auto& path : candidates) {
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0) {
        try {
          raise_errno("stat", path);
        } catch (const std::exception& e) {
          _quiet(place, e, false);
        }
        continue;
      }
      if (!S_ISREG(st.st_mode)) continue;  // links and folders are neither listed nor removed
      found.emplace_back(path, static_cast<long long>(st.st_size));
    }
  }
  return found;
}

std::pair<long long, long long> clean(Walk which, const Json& now, double days) {
  const char* place = which == Walk::stale ? "clean_stale" : "clean_untaken";
  long long removed = 0, freed = 0;
  for (const auto& [path, size] : walk(which, now, days)) {
    if (::unlink(path.c_str()) != 0) {
      try {
        raise_errno("unlink", path);
      } catch (const std::exception& e) {
        _quiet(place, e, false);
      }
      continue;
    }
    ++removed;
    freed += size;
  }
  return {removed, freed};
}

}  // namespace

bool _cut_name(std::string_view name) noexcept {
  return name.size() == 15 && name[0] >= '0' && name[0] <= '9' && name[1] >= '0' && name[1] <= '9' &&
         name.substr(2) == "_orxframe.png";
}

double imported_at(const std::string& job_id) {
  const std::string folder = out_dir_(job_id);
  if (folder.empty()) return 0.0;
  const std::string marker = join_path_(folder, IMPORTED);
  const Json data = _read_json(marker);
  double at = data.is_object() ? _number(orx::get(data, "at")) : 0.0;
  if (at <= 0) {
    struct stat st {};
    if (::stat(marker.c_str(), &st) != 0) return 0.0;
    at = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  }
  return at;
}

double ended_at(const std::string& job_id) {
  const auto events = job_events_view_(job_id);
  for (auto it = events->rbegin(); it != events->rend(); ++it) {
    const Json k = orx::get(*it, "kind");
    if (k == "done" || k == "error") return event_time(*it);
  }
  return 0.0;
}

std::vector<ListedFile> stale_files(const Json& now, double days) { return walk(Walk::stale, now, days); }
std::pair<long long, long long> clean_stale(const Json& now, double days) { return clean(Walk::stale, now, days); }
std::vector<ListedFile> untaken_files(const Json& now, double days) { return walk(Walk::untaken, now, days); }
std::pair<long long, long long> clean_untaken(const Json& now, double days) {
  return clean(Walk::untaken, now, days);
}

long long drawn_images(const std::vector<ListedFile>& files) {
  long long n = 0;
  for (const auto& [path, size] : files) {
    const auto cut = path.find_last_of("/\\");
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (!_part_name(name)) continue;
    std::string parent = cut == std::string::npos ? "" : path.substr(0, cut);
    const auto pcut = parent.find_last_of("/\\");
    if (pcut != std::string::npos) parent = parent.substr(pcut + 1);
    if (parent != BRIDGE_COPIES) ++n;
  }
  return n;
}

}  // namespace orvex_flow
