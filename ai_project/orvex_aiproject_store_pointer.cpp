// The scene pointer and finding a scene's project: where the pointer's `rel` leads, where the
// registry last saw the project, or the default folder beside the scene file.
#include "ai_project/orvex_aiproject.h"

#include "foundation/orvex_log.h"
#include "foundation/orvex_runtime.h"
#include "platform/orx_platform_folders.h"
#include "scene/orvex_camera.h"
#include "scene/orx_host_undo_off.h"

#include <sys/stat.h>

#include <exception>

namespace orvex_aiproject {
namespace {

using orvex_runtime::rt;
namespace pf = orx::platform;

std::string error_text(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown error";
  }
}

bool is_dir(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder part of a scene file's path ("" when it has none).
std::string folder_part(const std::string& path) {
  const std::string name = file_name_of(path);
  std::string here = path.substr(0, path.size() - name.size());
  while (here.size() > 1 && (here.back() == '/' || here.back() == '\\') && here[here.size() - 2] != ':') here.pop_back();
  return here;
}

}  // namespace

Json clean_pointer(const Json& raw) {
  if (!raw.is_object()) return Json::object();
  const std::string id = _hex_id(field(raw, "id"), PROJECT_ID_LEN);
  if (id.empty()) return Json::object();
  return Json{{"id", id}, {"rel", clean_rel(field(raw, "rel"))}};
}

std::string rel_folder(const std::string& here, const std::string& rel) {
  // Stored pointers use "\\" whatever system wrote them; each part is joined natively.
  const char sep = pf::path_sep();
  std::string out = here;
  std::size_t i = 0;
  while (i <= rel.size()) {
    const std::size_t next = rel.find_first_of("\\/", i);
    const std::string part = rel.substr(i, next == std::string::npos ? std::string::npos : next - i);
    if (!part.empty()) {
      if (!out.empty() && out.back() != sep && out.back() != '/') out += sep;
      out += part;
    }
    if (next == std::string::npos) break;
    i = next + 1;
  }
  return out;
}

bool _matches(const std::string& folder, const std::string& project_id) {
  if (folder.empty() || is_network_path(folder) || !is_dir(folder)) return false;
  const ProjectResult r = read_project(folder);
  return r.record && r.error.empty() && field(*r.record, "id") == project_id;
}

std::optional<Json> found_summary(const std::string& folder) {
  struct stat st{};
  if (folder.empty() || ::stat(project_path(folder).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const ProjectResult r = read_project(folder);
  if (!r.record || !r.error.empty()) return std::nullopt;
  long long images = 0;
  const Json& cameras = field(*r.record, "cameras");
  if (cameras.is_object())
    for (const auto& [id, cam] : cameras.items()) {
      const Json& versions = field(cam, "versions");
      if (versions.is_array()) images += static_cast<long long>(versions.size());
    }
  Json time = 0;
  if (::stat(project_path(folder).c_str(), &st) == 0)
    time = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  return Json{{"folder", folder},
              {"id", field(*r.record, "id")},
              {"name", text_or_empty(field(*r.record, "name"))},
              {"images", images},
              {"time", time}};
}

Json resolve(const std::string& max_file, const Json& pointer) {
  if (max_file.empty()) return Json{{"state", "unsaved"}};
  const Json p = clean_pointer(pointer);
  const std::string here = folder_part(max_file);
  if (p.empty()) {
    const std::string def = default_folder(max_file);
    if (is_network_path(here)) return Json{{"state", "network"}, {"default", def}};
    if (std::optional<Json> found = found_summary(def))
      return Json{{"state", "found"}, {"default", def}, {"found", std::move(*found)}};
    return Json{{"state", "none"}, {"default", def}};
  }
  const std::string id = p["id"].get<std::string>();
  const std::string rel = p["rel"].get<std::string>();
  std::string expected;
  if (!rel.empty() && !is_network_path(here)) {
    expected = rel_folder(here, rel);
    if (is_inside(here, expected) && _matches(expected, id)) {
      registry_put(id, expected);
      return Json{{"state", "ok"}, {"folder", expected}, {"id", id}};
    }
  }
  const std::string folder = registry_get(id);
  if (!folder.empty() && _matches(folder, id))
    return Json{{"state", "moved"}, {"folder", folder}, {"id", id}, {"expected", expected}};
  return Json{{"state", "missing"}, {"id", id}, {"expected", expected}};
}

Json read_pointer() {
  if (!HAS_MAX()) return Json::object();
  try {
    const auto [root, data] = orvex_camera::_scene_data_state();
    return clean_pointer(data ? field(*data, SCENE_KEY) : Json::object());
  } catch (...) {
    orvex_log::_err("AI project pointer unreadable: " + error_text(std::current_exception()));
    return Json::object();
  }
}

std::optional<bool> write_pointer(const std::string& project_id, const std::string& rel) {
  if (!HAS_MAX()) return std::nullopt;
  try {
    auto [root, data] = orvex_camera::_scene_data_state();
    if (root.is_none() || !data) return false;  // corrupt scene data is never overwritten
    Json copy = *data;
    const Json p = clean_pointer(Json{{"id", project_id}, {"rel", rel}});
    if (!p.empty())
      copy[SCENE_KEY] = p;  // an existing member keeps its place
    else
      copy.erase(SCENE_KEY);
    {
      orx::HostUndoOff off;
      rt.call("setAppData", root, orvex_camera::SCENE_APPDATA_CHUNK, orx::dumps(copy));
    }
    mark_scene_changed();
    return true;
  } catch (...) {
    orvex_log::_err("AI project pointer not saved: " + error_text(std::current_exception()));
    return false;
  }
}

bool mark_scene_changed() {
  if (!HAS_MAX()) return false;
  try {
    rt.call("setSaveRequired", true);
    return true;
  } catch (...) {
    orvex_log::_err("Scene not marked changed: " + error_text(std::current_exception()));
    return false;
  }
}

}  // namespace orvex_aiproject
