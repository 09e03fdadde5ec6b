#include "scene/orvex_environment.h"

#include "core/orx_numbers.h"
#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_folders.h"
#include "scene/orvex_renderer_corona.h"
#include "scene/orvex_renderer_vray.h"

#include <filesystem>
#include <system_error>

namespace orvex_environment {

using orvex_runtime::rt;
using orx::Json;

std::string detect_renderer() {
  if (!orvex_runtime::HAS_MAX()) return "standard";
  try {
    const std::string cls = orx::py_lower(rt.call("classOf", rt.get("renderers").get("current")).text());
    if (cls.find("corona") != std::string::npos) return "corona";
    if (cls.find("vray") != std::string::npos || cls.find("v_ray") != std::string::npos) return "vray";
    return "standard";
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("detect_renderer failed: ") + e.what());
    return "standard";
  }
}

// ---- HDRI lookup --------------------------------------------------------------------------

namespace {

bool is_file(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string stored_text(const Json& app_data, const char* key) {
  const Json v = orx::get(app_data, key);
  if (!orx::truthy(v)) return {};
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

// The file name of a stored path, written with either separator: recipes made on Windows
// carry "\" paths.
std::string file_name(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::optional<std::string> resolve_hdri_path(const Json& app_data) {
  try {
    const std::string path = stored_text(app_data, "env_hdri_path");
    if (is_file(path)) return path;
    std::string name = stored_text(app_data, "env_hdri_filename");
    if (name.empty()) name = file_name(path);
    if (name.empty() || !orvex_runtime::HAS_MAX()) return std::nullopt;
    const HostValue found = rt.get("mapPaths").get("getFullFilePath").call(name);
    const std::string full = orvex_renderer_base::truthy(found) ? found.text() : std::string();
    if (!is_file(full)) return std::nullopt;
    orvex_log::_dbg("resolve_hdri_path: '" + name + "' found via mapPaths -> " + full);
    return full;
  } catch (...) {
    return std::nullopt;
  }
}

const orvex_renderer_base::RendererAdapter* _adapter(const std::string& renderer_name) {
  if (renderer_name == "vray") return &orvex_renderer_vray::adapter();
  if (renderer_name == "corona") return &orvex_renderer_corona::adapter();
  return nullptr;
}

// ---- texmaps ------------------------------------------------------------------------------

TexmapKey _texmap_key(const std::string& renderer_name, const std::string& hdri_path, const HostValue& rotation,
                      const HostValue& intensity) {
  std::string path = hdri_path;
  if (orx::platform::os_profile() == orx::platform::OsProfile::windows) {
    path = orx::py_lower(path);
    for (char& c : path)
      if (c == '/') c = '\\';
  }
  auto rounded = [](const HostValue& v) {
    return orx::py_round(orvex_renderer_base::truthy(v) ? orvex_renderer_base::float_of(v) : 0.0, 4);
  };
  return {renderer_name, path, rounded(rotation), rounded(intensity)};
}

std::map<TexmapKey, TexmapInfo>& TEXMAP_CACHE_() {
  static auto* cache = new std::map<TexmapKey, TexmapInfo>;
  return *cache;
}

TexmapInfo build_env_texmap(const std::string& renderer_name, const std::string& hdri_path, const HostValue& rotation,
                            const HostValue& intensity) {
  auto& cache = TEXMAP_CACHE_();
  const TexmapKey key = _texmap_key(renderer_name, hdri_path, rotation, intensity);
  if (auto it = cache.find(key); it != cache.end()) {
    try {
      if (it->second.tex.is_none()) throw orx::RuntimeError("no texmap");
      it->second.tex.get("name");  // a deleted texmap no longer answers
      return it->second;           // a copy: the caller's warnings are its own
    } catch (const std::exception&) {
      cache.erase(it);
    }
  }
  const auto* adapter = _adapter(renderer_name);
  TexmapInfo built = adapter ? adapter->build_texmap(hdri_path, rotation, intensity)
                             : orvex_renderer_base::build_bitmap_fallback(hdri_path, rotation, intensity, "standard");
  if (orvex_runtime::HAS_MAX() && !built.tex.is_none()) {
    if (cache.size() > 16) cache.clear();
    cache[key] = built;
  }
  return built;
}

}  // namespace orvex_environment
