// The lens-shift fix offered for existing cameras: which level cameras frame with a vertical
// shift, the user's "keep it" mark, and the conversion into a real tilt with automatic vertical
// tilt correction, in one undo step.
#include "core/orx_text.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "revirazo/orvex_revirazo_max_p.h"
#include "scene/orx_host_undo.h"

#include <cmath>

namespace orvex_revirazo_max {

using orvex_runtime::rt;
using namespace detail;
using namespace orvex_revirazo;

namespace {

// A property that reads empty (none, false, "", 0) counts as 0.0.
double real_or_zero(const HostValue& v) {
  if (v.is_none() || (v.is_bool() && !v.as_bool()) || (v.is_string() && v.as_string().empty())) return 0.0;
  if (v.is_bool()) return 1.0;
  return num(v);
}

// A Corona camera driven by its field of view: `fovSource` 0 (missing counts as 1, empty as 0).
bool corona_by_fov(const HostValue& node) {
  if (!has_prop(node, "fovSource")) return false;
  return real_or_zero(node.get("fovSource")) == 0.0;
}

}  // namespace

Vector _v3(const HostValue& p) { return vec_mul(p, 1.0); }

std::optional<ShiftFixInfo> shift_fix_info(const HostValue& node) {
  try {
    const std::string cls = rt.call("classOf", node).text();
    const std::optional<std::string> tilt = tilt_property(cls);
    if (!tilt) return std::nullopt;
    const CameraType& row = camera_type(cls);
    if (!has_prop(node, row.shift)) return std::nullopt;
    if (!has_prop(node, *tilt)) return std::nullopt;
    const double shift = real_or_zero(node.get(row.shift));
    if (!(std::fabs(shift) >= 0.000001)) return std::nullopt;
    const HostValue tilted = node.get(*tilt);
    if (tilted.is_bool() ? tilted.as_bool() : real_or_zero(tilted) != 0.0) return std::nullopt;
    const Vector fwd = unit(mul(_v3(node.get("transform").get("row3")), -1.0));
    if (std::fabs(fwd.z) > SHIFT_FIX_LEVEL) return std::nullopt;
    double tan_h = 0.0;
    if (cls == "CoronaCam" && corona_by_fov(node)) {
      tan_h = std::tan(radians(num(node.get("fov"))) / 2.0);
    } else {
      const double focal = num(node.get(row.focal));
      if (focal == 0.0) throw ZeroDivisionError("float division by zero");
      tan_h = num(node.get(row.film)) / (2.0 * focal);
    }
    const double pitch = std::atan(2.0 * shift / row.shift_per_width * tan_h);
    return ShiftFixInfo{cls, shift, pitch};
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("shift_fix_info failed: ") + e.what());
    return std::nullopt;
  }
}

bool shift_fix_ignored(const HostValue& node) {
  try {
    return orx::truthy(orx::get(orvex_appdata::_get_app_data(node), SHIFT_FIX_IGNORE_KEY));
  } catch (...) {
    return false;
  }
}

bool ignore_shift_fix(const HostValue& node) {
  return orvex_appdata::_set_app_data(node, orx::Json{{SHIFT_FIX_IGNORE_KEY, true}});
}

bool shift_fix_wanted(const HostValue& node) { return shift_fix_info(node) && !shift_fix_ignored(node); }

std::vector<Key> shift_fix_candidates() {
  std::vector<Key> out;
  std::vector<HostValue> cams;
  try {
    cams = items_of(rt.get("cameras"));
  } catch (...) {
    return out;
  }
  for (const HostValue& c : cams) {
    try {
      if (c.get("name").text().rfind("__Orvex_", 0) == 0) continue;
      if (!shift_fix_wanted(c)) continue;
      out.push_back(whole(rt.call("getHandleByAnim", c), "handle"));
    } catch (...) {
    }
  }
  return out;
}

void _convert_shift(const HostValue& node, const ShiftFixInfo& info) {
  const CameraType& row = camera_type(info.cls);
  const std::string tilt = *tilt_property(info.cls);
  const double pitch = info.pitch;
  const HostValue tm = node.get("transform");
  const Vector pos = _v3(tm.get("row4"));
  const Vector right = unit(_v3(tm.get("row1")));
  const Vector up = unit(_v3(tm.get("row2")));
  const Vector fwd = unit(mul(_v3(tm.get("row3")), -1.0));
  const Vector nf = unit(sub(mul(fwd, std::cos(pitch)), mul(up, std::sin(pitch))));
  const Vector nu = cross(right, nf);
  HostValue target;
  try {
    target = node.get("target");
  } catch (...) {
    target = HostValue();
  }
  if (target.is_object()) {
    const double d = length(sub(_v3(target.get("pos")), pos));
    target.set("pos", _p3(add(pos, mul(nf, d))));
  } else {
    node.set("transform", rt.call("matrix3", _p3(right), _p3(nu), _p3(mul(nf, -1.0)), _p3(pos)));
  }
  if (info.cls == "CoronaCam" && corona_by_fov(node)) {
    const double h = std::tan(radians(num(node.get("fov"))) / 2.0) * std::cos(pitch);
    node.set("fov", degrees(2.0 * std::atan(h)));
  } else {
    node.set(row.focal, num(node.get(row.focal)) / std::cos(pitch));
  }
  node.set(row.shift, 0.0);
  node.set(tilt, true);
}

int fix_shift_many(const std::vector<HostValue>& nodes) {
  int count = 0;
  orx::HostUndoBlock block("Orvex: fix FOV jerk");
  for (const HostValue& node : nodes) {
    const std::optional<ShiftFixInfo> info = shift_fix_info(node);
    if (!info) continue;
    try {
      _convert_shift(node, *info);
      ++count;
    } catch (const std::exception& e) {
      std::string name = "?";
      try {
        if (node.has("name")) name = node.get("name").text();
      } catch (...) {
      }
      orvex_log::_err("Shift fix failed for " + name + ": " + e.what());
    }
  }
  return count;
}

bool fix_shift(const HostValue& node) { return fix_shift_many({node}) == 1; }

}  // namespace orvex_revirazo_max
