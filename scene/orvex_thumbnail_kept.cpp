// Kept test renders: the registry `kept.json` of a test-render folder, which finds a camera's
// test render again while the scene, the camera's name and its test-render key are unchanged;
// and the maker notes and labels of render files.
#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform.h"
#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_disk.h"
#include "scene/orvex_thumbnail_p.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

namespace orvex_thumbnail {

using namespace detail;
using orvex_log::_dbg;
using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;
namespace fs = std::filesystem;

namespace {

std::string registry_path(const std::string& folder) { return (fs::path(folder) / TEST_KEPT_FILE).string(); }

std::string text_field(const Json& entry, const char* key) {
  const Json v = orx::get(entry, key);
  return orx::truthy(v) ? (v.is_string() ? v.get<std::string>() : orx::text_of(v)) : std::string();
}

// (size, modification time in ns) of a regular file that is no link; none otherwise.
std::optional<std::pair<long long, long long>> file_stamp(const std::string& path) {
  struct stat sb {};
  if (::lstat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return std::nullopt;
  return std::make_pair(static_cast<long long>(sb.st_size),
                        static_cast<long long>(sb.st_mtim.tv_sec) * 1000000000LL + sb.st_mtim.tv_nsec);
}

// The whole registry text; a link is not followed.
std::string read_registry_text(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw orx::OSError(errno, "cannot open " + path);
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      throw orx::OSError(err, "cannot read " + path);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

bool is_image_file(const std::string& folder, const std::string& file) {
  return file_stamp((fs::path(folder) / fs::path(file).filename()).string()).has_value();
}

// Reads the registry through the cache.
const State::KeptRead& read_registry(const std::string& folder) {
  static const State::KeptRead none{0, Json::array(), false};
  const std::string reg = registry_path(folder);
  const Json stamp = test_kept_stamp(folder);
  if (stamp == Json(0)) return none;
  auto& cache = st().kept_cache;
  if (auto it = cache.find(reg); it != cache.end() && it->second.stamp == stamp) return it->second;
  State::KeptRead read{stamp, Json::array(), false};
  try {
    const Json doc = orx::loads(read_registry_text(reg));
    if (!doc.is_object()) throw orx::ValueError("the registry is not a JSON object");
    const Json items = orx::get(doc, "items");
    if (orx::truthy(items)) {
      if (!items.is_array()) throw orx::ValueError("items is not a list");
      for (const Json& e : items)
        if (e.is_object()) read.items.push_back(e);
    }
  } catch (const std::exception& e) {
    _dbg("Kept Test renders unreadable: " + failure_text(e));
    read.items = Json::array();
    read.unreadable = true;
  }
  return cache[reg] = std::move(read);
}

// Writes the registry whole through a unique temporary file, synced and renamed over it. A
// registry that could not be read is first moved aside, never silently replaced.
void write_registry(const std::string& folder, const Json& items) {
  const std::string reg = registry_path(folder);
  auto it = st().kept_cache.find(reg);
  if (it != st().kept_cache.end() && it->second.unreadable) {
    const std::string aside = reg + ".bad-" + std::to_string(static_cast<long long>(orx::platform::wall_now()));
    fs::rename(reg, aside);
    _err("Kept test render registry was unreadable and was moved aside: " + aside);
  }
  Json doc = Json::object();
  doc["v"] = 1;
  doc["items"] = items;
  orx::DumpOpts opts;
  opts.ensure_ascii = false;
  orx::platform::atomic_write(reg, orx::dumps(doc, opts));
  st().kept_cache.erase(reg);
}

std::string normalized(const std::string& path) { return orx::platform::norm_path(path); }

double number_or_zero(const Json& v) {
  if (v.is_number() && !v.is_boolean()) return v.get<double>();
  if (orx::truthy(v)) throw orx::TypeError("not a number: " + orx::text_of(v));
  return 0.0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Maker notes and labels

void set_test_render_by(const std::string& path, const std::string& by) {
  const std::string key = normalized(path);
  if (!by.empty()) st().test_by[key] = by;
  else st().test_by.erase(key);
}

std::string test_render_by(const std::string& path) {
  auto it = st().test_by.find(normalized(path));
  return it == st().test_by.end() ? std::string() : it->second;
}

std::string test_render_word(const std::string& path, const std::string& test, const std::string& taken) {
  return test_render_by(path).empty() ? test : taken;
}

std::string test_render_time(const Json& epoch) {
  double e = 0.0;
  // No number, and moments beyond any calendar, count as the start of 1970.
  if (epoch.is_number() && !epoch.is_boolean() && std::fabs(epoch.get<double>()) < 1e15) e = epoch.get<double>();
  const bool today = orx::platform::local_text(e, "%Y-%m-%d") == orx::platform::local_text(orx::platform::wall_now(), "%Y-%m-%d");
  return orx::platform::local_text(e, today ? "%H:%M" : "%d/%m %H:%M");
}

// ---------------------------------------------------------------------------------------------
// The registry

Json test_kept_stamp(const std::string& folder) {
  const auto s = file_stamp(registry_path(folder));
  if (!s) return 0;
  return Json::array({s->second, s->first});
}

std::string _test_scene_file() { return scene_file_identity(); }

std::string _test_camera_name(std::int64_t handle) {
  const HostValue n = rt.call("getAnimByHandle", handle);
  if (n.is_none() || truth(rt.call("isDeleted", n))) return "";
  const HostValue name = n.get("name");
  return name.is_none() ? "" : (name.is_string() ? name.as_string() : name.text());
}

Json _test_kept_items(const std::string& folder) { return read_registry(folder).items; }

bool keep_test_render(std::int64_t handle, const std::string& path, const std::string& key, const Json& seconds,
                      std::optional<double> now, const std::string& by) {
  if (!HAS_MAX() || key.empty() || path.empty()) return false;
  try {
    const std::string scene = _test_scene_file(), name = _test_camera_name(handle);
    if (scene.empty() || name.empty()) return false;
    const fs::path abs = fs::absolute(path);
    const std::string folder = abs.parent_path().string(), file = abs.filename().string();
    // A registry that is a link is neither read nor replaced.
    struct stat sb {};
    if (::lstat(registry_path(folder).c_str(), &sb) == 0 && S_ISLNK(sb.st_mode))
      throw orx::OSError(ELOOP, "the registry is a symbolic link: " + registry_path(folder));
    Json items = Json::array();
    for (const Json& e : _test_kept_items(folder)) {
      if (text_field(e, "file") == file) continue;
      if (text_field(e, "scene") == scene && text_field(e, "name") == name && text_field(e, "key") == key) continue;
      if (!is_image_file(folder, text_field(e, "file"))) continue;
      items.push_back(e);
    }
    Json entry = Json::object();
    entry["scene"] = scene;
    entry["name"] = name;
    entry["key"] = key;
    entry["file"] = file;
    entry["at"] = now.value_or(orx::platform::wall_now());
    entry["seconds"] = orx::truthy(seconds) ? seconds : Json(0);
    if (!by.empty()) entry["by"] = by;
    items.push_back(entry);
    Json last = Json::array();
    const std::size_t from = items.size() > TEST_KEPT_MAX ? items.size() - TEST_KEPT_MAX : 0;
    for (std::size_t i = from; i < items.size(); ++i) last.push_back(items[i]);
    write_registry(folder, last);
    return true;
  } catch (const std::exception& e) {
    _dbg("Test render not noted for later: " + failure_text(e));
    return false;
  }
}

std::pair<std::optional<Json>, bool> kept_test_render(std::int64_t handle, const std::string& folder) {
  if (!HAS_MAX()) return {std::nullopt, true};
  try {
    const std::string scene = _test_scene_file(), name = _test_camera_name(handle);
    if (scene.empty() || name.empty()) return {std::nullopt, true};
    std::vector<Json> mine;
    for (const Json& e : _test_kept_items(folder))
      if (text_field(e, "scene") == scene && text_field(e, "name") == name) mine.push_back(e);
    if (mine.empty()) return {std::nullopt, true};
    const auto key = camera_test_render_key(handle);
    if (!key) return {std::nullopt, false};
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t i = 0; i < mine.size(); ++i) order.emplace_back(number_or_zero(orx::get(mine[i], "at")), i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [at, i] : order) {
      const Json& e = mine[i];
      if (text_field(e, "key") != *key) continue;
      const std::string image = (fs::path(folder) / fs::path(text_field(e, "file")).filename()).string();
      const auto stamp = file_stamp(image);
      if (!stamp) continue;
      if (double(stamp->second) / 1e9 > at + KEPT_REWRITE_SLACK) continue;
      Json found = {{"path", image}, {"key", *key}, {"at", at}, {"seconds", number_or_zero(orx::get(e, "seconds"))}};
      if (const std::string b = text_field(e, "by"); !b.empty()) found["by"] = b;
      return {found, true};
    }
    return {std::nullopt, true};
  } catch (const std::exception& e) {
    _dbg("Kept Test render not looked up: " + failure_text(e));
    return {std::nullopt, true};
  }
}

bool forget_test_render(std::int64_t handle, const std::string& folder) {
  if (!HAS_MAX()) return false;
  try {
    const std::string scene = _test_scene_file(), name = _test_camera_name(handle);
    const Json items = _test_kept_items(folder);
    Json kept = Json::array();
    for (const Json& e : items)
      if (!(text_field(e, "scene") == scene && text_field(e, "name") == name)) kept.push_back(e);
    if (scene.empty() || kept.size() == items.size()) return false;
    write_registry(folder, kept);
    return true;
  } catch (const std::exception& e) {
    _dbg("Kept Test render not forgotten: " + failure_text(e));
    return false;
  }
}

}  // namespace orvex_thumbnail
