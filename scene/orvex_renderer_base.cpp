#include "scene/orvex_renderer_base.h"

#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_desktop.h"

#include <algorithm>
#include <cmath>

namespace orvex_renderer_base {

using orvex_runtime::rt;

const HostValue* find_prop(const PropMap& m, std::string_view name) {
  for (const auto& [k, v] : m)
    if (k == name) return &v;
  return nullptr;
}

void put_prop(PropMap& m, std::string_view name, HostValue value) {
  for (auto& [k, v] : m)
    if (k == name) {
      v = std::move(value);
      return;
    }
  m.emplace_back(std::string(name), std::move(value));
}

// ---- values -------------------------------------------------------------------------------

std::optional<double> to_number(const HostValue& value) {
  switch (value.kind()) {
    case HostValue::Kind::Bool: return value.as_bool() ? 1.0 : 0.0;
    case HostValue::Kind::Int:
    case HostValue::Kind::Double: return value.as_number();
    case HostValue::Kind::String: return orx::py_float(orx::Json(value.as_string()));
    default: return std::nullopt;
  }
}

double float_of(const HostValue& value) {
  if (auto d = to_number(value)) return *d;
  if (value.is_string()) throw orx::ValueError("could not convert string to float: " + orx::py_repr(value.as_string()));
  throw orx::TypeError("float() argument must be a string or a real number, not '" + value.text() + "'");
}

bool truthy(const HostValue& value) {
  switch (value.kind()) {
    case HostValue::Kind::None: return false;
    case HostValue::Kind::Bool: return value.as_bool();
    case HostValue::Kind::Int:
    case HostValue::Kind::Double: return value.as_number() != 0.0;
    case HostValue::Kind::String: return !value.as_string().empty();
    case HostValue::Kind::Array: return !value.as_array().empty();
    default: return true;
  }
}

double as_number(const HostValue& value, double default_) { return to_number(value).value_or(default_); }

bool same_value(const HostValue& a, const HostValue& b) {
  const auto x = to_number(a);
  const auto y = to_number(b);
  if (x && y) return std::fabs(*x - *y) <= 0.0001 * std::max(1.0, std::fabs(*y));  // NaN: false
  return a.text() == b.text();
}

// ---- host properties ----------------------------------------------------------------------

bool has_prop(const HostValue& obj, const std::string& name) {
  const HostValue v = rt.call("hasProperty", obj, name);
  return v.is_bool() && v.as_bool();
}

HostValue get_prop(const HostValue& obj, const std::string& name) { return rt.call("getProperty", obj, name); }

void set_prop(const HostValue& obj, const std::string& name, const HostValue& value) {
  rt.call("setProperty", obj, name, value);
}

std::vector<std::string> missing_props(const HostValue& obj, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& name : names)
    if (!has_prop(obj, name)) out.push_back(name);
  return out;
}

std::vector<std::string> set_props(const HostValue& obj, const PropMap& values) {
  std::vector<std::string> failed;
  for (const auto& [name, value] : values) {
    try {
      set_prop(obj, name, value);
      if (!same_value(get_prop(obj, name), value)) failed.push_back(name);
    } catch (const std::exception&) {
      failed.push_back(name);
    }
  }
  return failed;
}

PropMap snapshot_props(const HostValue& obj, const std::vector<std::string>& names) {
  PropMap out;
  for (const auto& name : names) {
    try {
      if (has_prop(obj, name)) out.emplace_back(name, get_prop(obj, name));
    } catch (const std::exception&) {
    }
  }
  return out;
}

std::optional<std::string> set_first_prop(const HostValue& obj, const std::vector<std::string>& candidates,
                                          const HostValue& value) {
  for (const auto& name : candidates) {
    try {
      if (has_prop(obj, name)) {
        set_prop(obj, name, value);
        return name;
      }
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

// ---- environment texmaps ------------------------------------------------------------------

TexmapInfo new_texmap_info() { return {}; }

orx::Json to_json(const TexmapInfo& info) {
  auto name = [](const std::optional<std::string>& p) { return p ? orx::Json(*p) : orx::Json(nullptr); };
  orx::Json warnings = orx::Json::array(), errors = orx::Json::array();
  for (const auto& w : info.warnings) warnings.push_back(w);
  for (const auto& e : info.errors) errors.push_back(e);
  return {{"class", info.cls},
          {"filename_prop", name(info.filename_prop)},
          {"rotation_prop", name(info.rotation_prop)},
          {"intensity_prop", name(info.intensity_prop)},
          {"warnings", warnings},
          {"errors", errors}};
}

TexmapInfo& finalize_texmap_info(TexmapInfo& info, const HostValue& rotation, const HostValue& intensity) {
  if (info.tex.is_none()) info.errors.push_back("No environment texmap could be created");
  if (!info.filename_prop) info.errors.push_back("HDRI filename property is unavailable");
  if (std::fabs(float_of(rotation)) > 0.000001 && !info.rotation_prop)
    info.errors.push_back("Requested HDRI rotation cannot be applied");
  if (std::fabs(float_of(intensity) - 1.0) > 0.000001 && !info.intensity_prop)
    info.errors.push_back("Requested HDRI intensity cannot be applied");
  auto shown = [](const std::optional<std::string>& p) { return p ? *p : std::string("None"); };
  orvex_log::_dbg("env texmap " + info.cls + ": file->" + shown(info.filename_prop) + " rot->" +
                  shown(info.rotation_prop) + " int->" + shown(info.intensity_prop));
  return info;
}

TexmapInfo build_bitmap_fallback(const std::string& hdri_path, const HostValue& rotation, const HostValue& intensity,
                                 const std::string& renderer_name) {
  TexmapInfo info = new_texmap_info();
  try {
    const HostValue tex = rt.call("Bitmaptexture", orvex_runtime::kw("filename", hdri_path));
    info.tex = tex;
    info.cls = "Bitmaptexture";
    if (has_prop(tex, "filename")) info.filename_prop = "filename";
    if (has_prop(tex, "coords")) {
      const HostValue coords = get_prop(tex, "coords");
      set_first_prop(coords, {"mappingType"}, 1);
      set_first_prop(coords, {"mapping"}, 0);
      info.rotation_prop = set_first_prop(coords, {"U_Offset"}, float_of(rotation) / 360.0);
    }
    if (has_prop(tex, "output"))
      info.intensity_prop = set_first_prop(get_prop(tex, "output"), {"rgb_level"}, float_of(intensity));
    if (renderer_name == "vray" || renderer_name == "corona")
      info.warnings.push_back("Using Bitmaptexture fallback for " + renderer_name);
  } catch (const std::exception& e) {
    info.errors.push_back(e.what());
  }
  return finalize_texmap_info(info, rotation, intensity);
}

// ---- error window -------------------------------------------------------------------------

std::string error_window() {
  std::vector<orx::platform::TopLevelWindow> windows;
  try {
    windows = orx::platform::desktop_windows().top_level();
  } catch (const orx::platform::PlatformUnavailable&) {
    return "";
  } catch (const std::exception& e) {
    orvex_log::_dbg(std::string("error_window: not read: ") + e.what());
    return "";
  }
  const std::uint32_t me = orx::platform::current_pid();
  for (const auto& w : windows)
    if (w.pid == me && w.visible && w.title.find("Error Message") != std::string::npos) return orx::collapse_space(w.title);
  return "";
}

}  // namespace orvex_renderer_base
