// The default render size of cameras without a size of their own, and the note that tells the
// user before a batch which cameras get it.
#include "scene/orvex_batch.h"

#include "scene/orvex_camera.h"

#include <cmath>

namespace orvex_batch {

namespace {

// A number truncated toward zero, or a text holding a whole decimal number; else none.
std::optional<long long> side_of(const Json& v) {
  if (v.is_number()) {
    const double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return static_cast<long long>(std::trunc(d));
  }
  if (v.is_string()) return orx::py_int(v);
  return std::nullopt;
}

std::optional<std::pair<long long, long long>> valid_size(const Json& size) {
  if (!size.is_array() || size.size() < 2) return std::nullopt;
  const auto w = side_of(size[0]), h = side_of(size[1]);
  if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
  return std::make_pair(*w, *h);
}

Json& stored_default() {
  static auto* size = new Json(nullptr);  // `_BATCH_DEFAULT["size"]`; lives with the process
  return *size;
}

}  // namespace

Json set_batch_default_resolution(const Json& size) {
  const auto v = valid_size(size);
  stored_default() = v ? Json::array({v->first, v->second}) : Json(nullptr);
  return stored_default();
}

std::pair<long long, long long> resolve_default_resolution(const Json& fallback_resolution) {
  const Json chosen = fallback_resolution.is_null() ? stored_default() : fallback_resolution;
  if (const auto v = valid_size(chosen)) return *v;
  return orvex_camera::get_render_resolution();
}

std::string _names_preview(const Json& names, std::size_t limit) {
  std::vector<std::string> kept;
  if (names.is_array())
    for (const Json& n : names) {
      std::string t = n.is_string() ? n.get<std::string>() : (n.is_null() ? std::string() : orx::text_of(n));
      if (!t.empty()) kept.push_back(std::move(t));
    }
  std::string out;
  for (std::size_t i = 0; i < kept.size() && i < limit; ++i) out += (i ? ", " : "") + kept[i];
  if (kept.size() > limit) out += "...";
  return out;
}

Json default_resolution_note(const Json& fallback_resolution, const Json& cameras) {
  const Json all = cameras.is_null() ? orvex_camera::get_scene_cameras() : cameras;
  Json names = Json::array();
  for (const Json& c : all) {
    if (!orx::truthy(orx::get(c, "checked", true))) continue;
    if (orx::truthy(orx::get(c, "resolution"))) continue;
    const Json n = orx::get(c, "name", "");
    names.push_back(n.is_null() ? Json("") : n);
  }
  if (names.empty()) return nullptr;
  const Json chosen = fallback_resolution.is_null() ? stored_default() : fallback_resolution;
  const auto [w, h] = resolve_default_resolution(chosen);
  return Json::object({{"count", static_cast<long long>(names.size())},
                       {"names", _names_preview(names)},
                       {"width", w},
                       {"height", h},
                       {"source", valid_size(chosen) ? "fixed" : "f10"}});
}

}  // namespace orvex_batch
