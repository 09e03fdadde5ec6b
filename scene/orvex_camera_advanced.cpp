// Focal length, f-number, ISO, shutter, depth of field and clipping of a camera, read and
// written under one set of keys whatever the camera's class keeps them as.
#include "core/orx_numbers.h"
#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_camera_p.h"
#include "scene/orx_host_undo.h"

#include <cmath>

namespace orvex_camera {

using namespace detail;
using orvex_runtime::rt;

namespace {

// One cell of the mapping table: a property of one class (or of any class).
struct Cell {
  const char* cls;  // null: any class
  const char* prop;
};
using Row = std::vector<Cell>;

const Row FOCAL{{"Physical", "focal_length_mm"}, {"VRayPhysicalCamera", "focal_length"}, {"CoronaCam", "focalLength"},
                {nullptr, "fov"}};
const Row FSTOP{{"Physical", "f_number"}, {"VRayPhysicalCamera", "f_number"}, {"CoronaCam", "fStop"}};
const Row ISO{{"Physical", "iso"}, {"VRayPhysicalCamera", "ISO"}, {"CoronaCam", "iso"}};
const Row SHUTTER{{"Physical", "shutter_length_seconds"}, {"VRayPhysicalCamera", "shutter_speed"},
                  {"CoronaCam", "shutterSpeed"}};
const Row DOF{{nullptr, "use_dof"}, {nullptr, "enableDof"}};
const Row CLIP_ON{{nullptr, "clip_on"}, {nullptr, "enableClipping"}, {nullptr, "clipManually"}};
// The standard cameras keep their planes as `nearclip` / `farclip`, tried last.
const Row NEAR_CLIP{{nullptr, "clip_near"}, {nullptr, "near_clip"}, {nullptr, "clippingNear"}, {nullptr, "nearclip"}};
const Row FAR_CLIP{{nullptr, "clip_far"}, {nullptr, "far_clip"}, {nullptr, "clippingFar"}, {nullptr, "farclip"}};

// The property of the row this camera uses: the first whose class matches and that the camera
// has; null when none applies.
const char* property_for(const HostValue& node, const std::string& cls, const Row& row) {
  for (const Cell& c : row)
    if ((!c.cls || cls == c.cls) && has_prop(node, c.prop)) return c.prop;
  return nullptr;
}

Json defaults() {
  Json r = Json::object();
  r["focal_length"] = 35.0;
  r["fstop"] = 8.0;
  r["iso"] = 100.0;
  r["shutter"] = 50.0;
  r["class"] = "";
  r["dofEnable"] = false;
  r["clipOn"] = false;
  r["nearClip"] = 0.0;
  r["farClip"] = 1000.0;
  return r;
}

// A value as a number to write to a camera: NaN or an infinity is refused like text that is
// no number, since the camera would keep a length or time that means nothing.
double number_to_write(const Json& val) {
  const double d = to_float(val);
  if (!std::isfinite(d)) throw orx::ValueError("not a finite number: " + orx::text_of(val));
  return d;
}

// A switch: a boolean as it is; anything else is true only when its text is "true" in any case.
bool switch_of(const Json& val) {
  if (val.is_boolean()) return val.get<bool>();
  return orx::py_lower(orx::text_of(val)) == "true";
}

double read_number(const HostValue& node, const char* prop) { return to_float(get_prop(node, prop)); }

void read_into(Json& r, const HostValue& node, const std::string& cls) {
  if (const char* p = property_for(node, cls, FOCAL)) {
    if (std::string_view(p) == "fov") {
      const double fov = read_number(node, p);
      if (fov > 0.0 && fov < 180.0) r["focal_length"] = orx::py_round(_standard_fov_to_mm(fov), 1);
    } else {
      r["focal_length"] = read_number(node, p);
    }
  }
  if (const char* p = property_for(node, cls, FSTOP)) r["fstop"] = read_number(node, p);
  if (const char* p = property_for(node, cls, ISO)) r["iso"] = read_number(node, p);
  if (const char* p = property_for(node, cls, SHUTTER))
    r["shutter"] = cls == "Physical" ? _physical_shutter_seconds_to_ui(to_json(get_prop(node, p))) : read_number(node, p);
  r["dofSupported"] = has_prop(node, "use_dof") || has_prop(node, "enableDof");
  if (const char* p = property_for(node, cls, DOF)) r["dofEnable"] = host_truth(get_prop(node, p));
  if (const char* p = property_for(node, cls, CLIP_ON)) r["clipOn"] = host_truth(get_prop(node, p));
  if (const char* p = property_for(node, cls, NEAR_CLIP)) r["nearClip"] = read_number(node, p);
  if (const char* p = property_for(node, cls, FAR_CLIP)) r["farClip"] = read_number(node, p);
}

// The write of one key inside the open undo block. Values are converted only in the branch
// taken, so a value that is no number fails only where a number would be set.
void write_key(const HostValue& node, const std::string& cls, std::string_view key, const Json& val) {
  if (key == "focal_length") {
    if (const char* p = property_for(node, cls, FOCAL))
      set_prop(node, p, std::string_view(p) == "fov" ? _standard_mm_to_fov(val) : number_to_write(val));
  } else if (key == "fstop") {
    if (const char* p = property_for(node, cls, FSTOP)) set_prop(node, p, number_to_write(val));
  } else if (key == "iso") {
    if (const char* p = property_for(node, cls, ISO)) {
      // A physical camera's ISO counts only with its exposure gain set to ISO.
      if (cls == "Physical" && has_prop(node, "exposure_gain_type")) set_prop(node, "exposure_gain_type", 0);
      set_prop(node, p, number_to_write(val));
    }
  } else if (key == "shutter") {
    if (const char* p = property_for(node, cls, SHUTTER))
      set_prop(node, p, cls == "Physical" ? _physical_shutter_ui_to_seconds(val) : number_to_write(val));
  } else if (key == "dofEnable" || key == "clipOn") {
    const bool on = switch_of(val);
    if (const char* p = property_for(node, cls, key == "dofEnable" ? DOF : CLIP_ON)) set_prop(node, p, on);
  } else if (key == "nearClip" || key == "farClip") {
    if (const char* p = property_for(node, cls, key == "nearClip" ? NEAR_CLIP : FAR_CLIP))
      set_prop(node, p, number_to_write(val));
  }
  // any other key (the read-only ones included): nothing to write
}

}  // namespace

Json get_camera_advanced_settings(std::int64_t handle) {
  Json r = defaults();
  if (!orvex_runtime::HAS_MAX()) return r;
  try {
    const HostValue node = live_node(handle);
    if (node.is_none()) return r;
    const std::string cls = class_text(node);
    r["class"] = cls;
    try {
      r["has_target"] = host_truth(rt.call("isValidNode", node.get("target")));
    } catch (...) {
      r["has_target"] = false;
    }
    read_into(r, node, cls);
  } catch (...) {
    orvex_log::_err("Failed to get advanced settings: " + failure_text());
  }
  return r;
}

std::optional<bool> set_camera_advanced_setting(std::int64_t handle, std::string_view key, const Json& val) {
  if (!orvex_runtime::HAS_MAX()) return std::nullopt;
  const std::string k(key);
  try {
    const HostValue node = live_node(handle);
    if (node.is_none()) return false;
    const std::string cls = class_text(node);
    {
      orx::HostUndoBlock undo(SET_PROPERTY_UNDO_LABEL);
      write_key(node, cls, key, val);
    }
    try {
      rt.call("redrawViews");
    } catch (...) {
      orvex_log::_dbg("Redraw after " + k + " failed: " + failure_text());
    }
    return true;
  } catch (...) {
    orvex_log::_err("Failed to set " + k + ": " + failure_text());
    return false;
  }
}

}  // namespace orvex_camera
