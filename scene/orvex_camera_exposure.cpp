// A new camera renders as bright as the scene's cameras: its exposure, white balance,
// vignetting and (Corona) colour mapping and lens effects are copied from a camera of its class.
// Nothing here opens an undo step, and a partly copied camera stays as it is.
#include "foundation/orvex_log.h"
#include "scene/orvex_camera_p.h"

#include <algorithm>
#include <set>

namespace orvex_camera {

using namespace detail;
using orvex_runtime::HostArray;
using orvex_runtime::rt;

const PropTable EXPOSURE_PROPS{
    {"Physical",
     {"exposure_gain_type", "ISO", "exposure_value", "f_number", "shutter_unit_type", "shutter_length_seconds",
      "shutter_length_frames", "white_balance_type", "white_balance_illuminant", "white_balance_kelvin",
      "white_balance_custom", "vignetting_enabled", "vignetting_amount"}},
    {"VRayPhysicalCamera",
     {"type", "exposure", "exposure_value", "systemLightingUnits", "legacy_ISO", "ISO", "f_number", "shutter_speed",
      "shutter_angle", "shutter_offset", "latency", "whiteBalance_preset", "whiteBalance", "temperature", "vignetting",
      "vignetting_amount"}},
    {"CoronaCam",
     {"ISO", "fStop", "shutterParam", "shutterSpeed", "shutterAngle", "colorMappingOverride", "colorMappingEnabled",
      "overrideBloomGlare", "enableBloomGlare", "enableAlphaBloomGlare", "bloomIntensity", "glareIntensity",
      "bloomGlareThreshold", "bloomGlareColorIntensity", "bloomGlareColorShift", "bloomGlareSize", "glareStreakCount",
      "glareRotation", "glareStreakBlur", "overrideSharpening", "enableSharpening", "sharpeningAmount",
      "sharpeningRadius", "blurringRadius", "overrideChromaticAberration", "enableChromaticAberration",
      "chromaticAberrationAmount"}},
};

const PropTable EXPOSURE_COPY_PROPS{{"CoronaCam", {"colorMappingPipeline"}}};

namespace {

const std::vector<std::string>& names_of(const PropTable& table, const std::string& cls) {
  static const std::vector<std::string> none;
  auto it = table.find(cls);
  return it == table.end() ? none : it->second;
}

// Whether a node may serve as the exposure reference of a camera of class `cls`.
bool usable(const HostValue& node, std::string_view cls, const std::set<std::int64_t>& excluded) {
  try {
    return host_truth(node) && !is_deleted(node) && class_text(node) == cls &&
           !name_of(node).starts_with(ORVEX_NODE_PREFIX) && !excluded.contains(handle_of(node));
  } catch (...) {
    return false;
  }
}

// The names written a second time, last, so that values the host derives from others end as
// the source has them.
std::vector<std::string> late_rewrites(const HostValue& src, const std::string& cls) {
  if (cls == "CoronaCam") {
    const long long param = to_int(get_prop(src, "shutterParam"));
    if (param == 0) return {"shutterSpeed"};
    if (param == 1) return {"shutterAngle"};
    return {};
  }
  if (cls == "VRayPhysicalCamera") {
    std::vector<std::string> names{"whiteBalance_preset"};
    if (to_int(get_prop(src, "exposure")) == 2) names.push_back("exposure_value");
    return names;
  }
  return {};
}

}  // namespace

HostValue exposure_reference(std::string_view cam_class, const std::vector<std::int64_t>& exclude) {
  if (!orvex_runtime::HAS_MAX() || !EXPOSURE_PROPS.contains(cam_class)) return {};
  const std::set<std::int64_t> excluded(exclude.begin(), exclude.end());

  HostValue active;
  try {
    active = active_camera();
  } catch (...) {
    active = HostValue();
  }
  if (usable(active, cam_class, excluded)) return active;  // the camera the user looks through

  try {
    const HostValue cameras = rt.get("cameras");
    const HostArray snapshot = cameras.is_array() ? cameras.as_array() : cameras.as_object()->items();
    for (const HostValue& node : snapshot)
      if (usable(node, cam_class, excluded)) return node;
  } catch (...) {
    // no collection, no reference
  }
  return {};
}

std::vector<std::string> copy_exposure(const HostValue& src, const HostValue& dst) {
  std::vector<std::string> written;
  if (!orvex_runtime::HAS_MAX() || src.is_none() || dst.is_none()) return written;
  std::string cls;
  try {
    cls = class_text(src);
    if (class_text(dst) != cls) return written;
  } catch (...) {
    return written;
  }

  const std::vector<std::string>& duplicated = names_of(EXPOSURE_COPY_PROPS, cls);
  std::vector<std::string> names = names_of(EXPOSURE_PROPS, cls);
  names.insert(names.end(), duplicated.begin(), duplicated.end());
  for (const std::string& name : names) {
    try {
      if (!has_prop(src, name) || !has_prop(dst, name)) continue;
      HostValue value = get_prop(src, name);
      if (std::find(duplicated.begin(), duplicated.end(), name) != duplicated.end()) {
        if (value.is_none()) continue;
        value = rt.call("copy", value);  // the two cameras never share one host object
      }
      set_prop(dst, name, std::move(value));
      written.push_back(name);
    } catch (...) {
      orvex_log::_dbg("Exposure property " + name + " not copied: " + failure_text());
    }
  }

  try {
    for (const std::string& name : late_rewrites(src, cls))
      if (std::find(written.begin(), written.end(), name) != written.end()) set_prop(dst, name, get_prop(src, name));
  } catch (...) {
    orvex_log::_dbg("Exposure copy, last writes: " + failure_text());
  }
  return written;
}

std::string take_scene_exposure(const HostValue& node) {
  if (!orvex_runtime::HAS_MAX() || node.is_none()) return {};
  try {
    const HostValue reference = exposure_reference(class_text(node), {handle_of(node)});
    if (reference.is_none()) return {};
    const std::vector<std::string> copied = copy_exposure(reference, node);
    std::string joined;
    for (const std::string& n : copied) joined += (joined.empty() ? "" : ", ") + n;
    const std::string from = name_of(reference);
    orvex_log::_dbg("Exposure of " + name_of(node) + " taken from " + from + ": " + joined);
    return from;
  } catch (...) {
    orvex_log::_err("Exposure not taken from the scene: " + failure_text());
    return {};
  }
}

}  // namespace orvex_camera
