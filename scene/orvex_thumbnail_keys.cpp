// View signatures and test-render keys: short keys over what a camera would show, so a stored
// picture is known to be current or stale without looking at it.
#include "core/orx_error.h"
#include "core/orx_text.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_disk.h"
#include "scene/orvex_thumbnail_p.h"
#include "scene/orvex_viewport.h"
#include "scene/orvex_visibility.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvex_thumbnail {

using namespace detail;
using orvex_log::_dbg;
using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;

const std::array<const char*, 25> VIEW_PROPS_{
    "fov",           "target_distance", "targetDistance", "focal_length_mm", "film_width_mm",
    "focal_length",  "film_width",      "zoom_factor",    "specify_fov",     "focalLength",
    "sensorWidth",   "fovSource",       "vertical_shift", "verticalShift",   "horizontal_shift",
    "horizontalShift", "clip_on",       "clip_near",      "clip_far",        "enableClipping",
    "clippingNear",  "clippingFar",     "clipManually",   "nearclip",        "farclip"};
const std::array<const char*, 6> RECIPE_KEY_PREFIXES_{"env_", "vis_", "sun_", "hidden_layers", "hide_layer_ids", "post_"};

namespace {

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string sha_hex(const std::string& text, int n) {
  const QByteArray d = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex();
  return d.left(n).toStdString();
}

// A property value as a real number, the way float() takes it; none when it does not convert.
std::optional<double> as_real(const HostValue& v) {
  if (v.is_bool()) return v.as_bool() ? 1.0 : 0.0;
  if (v.is_number()) return v.as_number();
  if (v.is_string()) return orx::py_float(Json(v.as_string()));
  return std::nullopt;
}

// The live camera of a handle, or none.
HostValue camera(std::int64_t handle) {
  const HostValue n = rt.call("getAnimByHandle", handle);
  if (n.is_none() || truth(rt.call("isDeleted", n))) return {};
  return n;
}

std::string host_text(const HostValue& v) {
  if (v.is_none()) return "";
  return orx::py_strip(v.is_string() ? v.as_string() : v.text());
}

// Class, placement and lens entries; `size` inserts the render size after the class.
std::vector<std::string> parts_of(const HostValue& cam, bool size) {
  std::vector<std::string> parts{rt.call("classOf", cam).text()};
  if (size) {
    const auto s = orvex_viewport::camera_render_size(cam);
    parts.push_back(std::to_string(s ? s->first : 0));
    parts.push_back(std::to_string(s ? s->second : 0));
  }
  const HostValue tm = cam.get("transform");
  for (const char* row : {"row1", "row2", "row3", "row4"}) {
    const HostValue r = tm.get(row);
    for (const char* axis : {"x", "y", "z"}) parts.push_back(fixed(r.get(axis).as_number(), 3));
  }
  for (const char* prop : VIEW_PROPS_) {
    try {
      if (!truth(rt.call("hasProperty", cam, std::string(prop)))) continue;
      if (auto d = as_real(cam.get(prop))) parts.push_back(std::string(prop) + "=" + fixed(*d, 4));
    } catch (const std::exception&) {
    }
  }
  return parts;
}

std::vector<std::string> test_render_parts(const HostValue& cam, bool blind_to_size) {
  std::vector<std::string> parts = parts_of(cam, true);
  if (blind_to_size) parts[1] = parts[2] = "0";
  const Json data = orvex_appdata::_get_app_data(cam);
  std::vector<std::string> keys;
  for (auto it = data.begin(); it != data.end(); ++it)
    for (const char* prefix : RECIPE_KEY_PREFIXES_)
      if (it.key().rfind(prefix, 0) == 0) {
        keys.push_back(it.key());
        break;
      }
  std::sort(keys.begin(), keys.end());  // byte order of UTF-8 is code-point order
  for (const auto& k : keys) parts.push_back(k + "=" + literal_text(data[k]));
  try {
    for (const auto& ref : orvex_visibility::_read_refs(cam)) parts.push_back("ref=" + ref.name);
  } catch (const std::exception&) {
  }
  return parts;
}

}  // namespace

std::string view_key(const std::vector<std::string>& parts) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) text += '|';
    text += parts[i];
  }
  return sha_hex(text, KEY_LENGTH);
}

std::string literal_text(const Json& value) { return value.is_string() ? orx::py_repr(value.get<std::string>()) : orx::text_of(value); }

std::vector<std::string> _view_parts(const HostValue& cam) { return parts_of(cam, true); }

std::string scene_file_identity() {
  const std::string name = host_text(rt.get("maxFileName"));
  if (name.empty()) return "";
  return orx::platform::norm_path(orx::platform::join_path(host_text(rt.get("maxFilePath")), name));
}

std::optional<std::pair<std::string, std::string>> camera_thumbnail_signature(std::int64_t handle) {
  if (!HAS_MAX()) return std::nullopt;
  try {
    const std::string scene = scene_file_identity();
    if (scene.empty()) return std::nullopt;
    const HostValue cam = camera(handle);
    if (cam.is_none()) return std::nullopt;
    std::vector<std::string> parts{"grab" + std::to_string(GRAB_VERSION)};
    for (auto& p : _view_parts(cam)) parts.push_back(std::move(p));
    return std::make_pair(sha_hex(scene, KEY_LENGTH), view_key(parts));
  } catch (const std::exception& e) {
    _dbg("Thumbnail signature unavailable for " + std::to_string(handle) + ": " + failure_text(e));
    return std::nullopt;
  }
}

std::string camera_view_sig(std::int64_t handle) {
  if (!HAS_MAX()) return "";
  try {
    const HostValue cam = camera(handle);
    if (cam.is_none()) return "";
    std::vector<std::string> parts{"view1"};
    for (auto& p : parts_of(cam, false)) parts.push_back(std::move(p));
    return view_key(parts);
  } catch (const std::exception& e) {
    _dbg("View signature unavailable for " + std::to_string(handle) + ": " + failure_text(e));
    return "";
  }
}

namespace {

// The test-render key, or its size-blind form; none without the host, for a missing camera and
// after a failure (logged as "<what> unavailable for <handle>: <error>").
std::optional<std::string> test_key(std::int64_t handle, bool blind_to_size, const char* what) {
  if (!HAS_MAX()) return std::nullopt;
  try {
    const HostValue cam = camera(handle);
    if (cam.is_none()) return std::nullopt;
    return view_key(test_render_parts(cam, blind_to_size));
  } catch (const std::exception& e) {
    _dbg(std::string(what) + " unavailable for " + std::to_string(handle) + ": " + failure_text(e));
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> camera_test_render_key(std::int64_t handle) { return test_key(handle, false, "Test render key"); }

std::optional<std::string> camera_test_render_view(std::int64_t handle) { return test_key(handle, true, "Test render view"); }

bool camera_needs_temp_f10(std::int64_t handle) {
  if (!HAS_MAX()) return false;
  try {
    const HostValue cam = camera(handle);
    if (cam.is_none()) return false;
    const auto own = orvex_viewport::camera_render_size(cam);
    const HostValue rw = rt.get("renderWidth"), rh = rt.get("renderHeight");
    if (!own || !rw.is_number() || !rh.is_number()) return false;
    const double w = rw.as_number(), h = rh.as_number();
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return false;
    const double cam_aspect = double(own->first) / double(std::max(own->second, 1LL));
    return cam_aspect < std::trunc(w) / std::trunc(h) - 0.001;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace orvex_thumbnail
