// Camera classes, lens-shift units, and putting a planned frame on a host camera.
#include "core/orx_text.h"
#include "revirazo/orvex_revirazo_max_p.h"

#include <cmath>

namespace orvex_revirazo_max {

using orvex_runtime::rt;
using namespace detail;
using namespace orvex_revirazo;

const std::vector<std::pair<std::string, CameraType>> CAMERA_TYPES{
    {"Physical",
     {"Physical", "focal_length_mm", "film_width_mm", "vertical_shift", 100.0, "clip_on", "clip_near", "clip_far",
      "use_dof", "specify_focus", "focus_distance", "target_distance"}},
    {"VRayPhysicalCamera",
     {"VRayPhysicalCamera", "focal_length", "film_width", "vertical_shift", 1.0, "clip_on", "clip_near", "clip_far",
      "use_dof", "specify_focus", "focus_distance", "target_distance"}},
    {"CoronaCam",
     {"CoronaCam", "focalLength", "sensorWidth", "verticalShift", 1.0, "enableClipping", "clippingNear", "clippingFar",
      "enableDof", "overrideFocusDistance", "dofOverrideFocusDistance", "targetDistance"}},
};

const std::vector<std::pair<std::string, std::string>> TILT_INSTEAD_OF_SHIFT{
    {"CoronaCam", "autoVerticalTilt"},
    {"Physical", "auto_vertical_tilt_correction"},
    {"VRayPhysicalCamera", "lens_tilt_auto"},
};

const CameraType& camera_type(const std::string& cls) {
  for (const auto& [name, row] : CAMERA_TYPES)
    if (name == cls) return row;
  throw orx::KeyError("'" + cls + "'");
}

std::optional<std::string> tilt_property(const std::string& cls) {
  for (const auto& [name, prop] : TILT_INSTEAD_OF_SHIFT)
    if (name == cls) return prop;
  return std::nullopt;
}

HostValue _p3(const Vector& v, double k) { return rt.call("point3", v.x * k, v.y * k, v.z * k); }

double shift_value(const std::string& cam_class, double shift, double aspect) {
  const CameraType& row = camera_type(cam_class);
  if (aspect == 0.0) throw ZeroDivisionError("float division by zero");
  return shift / (2.0 * aspect) * row.shift_per_width;
}

double shift_pitch(const CameraFrame& frame) {
  if (frame.aspect == 0.0) throw ZeroDivisionError("float division by zero");
  const double tan_v = std::tan(radians(frame.fov_h_deg) / 2.0) / frame.aspect;
  return std::atan(frame.shift * tan_v);
}

bool camera_class_available(const std::string& cam_class) {
  try {
    return !rt.get(camera_type(cam_class).ctor).is_none();
  } catch (...) {
    return false;
  }
}

std::string current_renderer_family() {
  try {
    const std::string cls = orx::py_lower(rt.call("classOf", rt.get("renderers").get("current")).text());
    if (cls.find("v_ray") != std::string::npos || cls.find("vray") != std::string::npos) return "vray";
    if (cls.find("corona") != std::string::npos) return "corona";
  } catch (...) {
  }
  return "other";
}

std::string default_camera_class() {
  const std::string family = current_renderer_family();
  if (family == "vray" && camera_class_available("VRayPhysicalCamera")) return "VRayPhysicalCamera";
  if (family == "corona" && camera_class_available("CoronaCam")) return "CoronaCam";
  return "Physical";
}

double _render_aspect() {
  const double w = num(rt.get("renderWidth"));
  double h = num(rt.get("renderHeight"));
  if (!(h > 1.0)) h = 1.0;
  return w / h;
}

CameraFrame fit_frame(const CameraFrame& frame, double render_aspect) {
  CameraFrame out = frame;
  const double a = frame.aspect, r = render_aspect;
  if (!(r > 0.0) || std::fabs(a - r) < 1e-6) return out;
  if (a < r) out.lens_mm = a * frame.lens_mm / r;
  if (frame.shift != 0.0 && !(a < r)) out.shift = frame.shift * r / a;
  out.aspect = r;
  return out;
}

void _apply_frame(const HostValue& cam, const std::string& cam_class, const CameraFrame& frame, double mm, bool with_dof) {
  const CameraType& row = camera_type(cam_class);
  if (mm == 0.0) throw ZeroDivisionError("float division by zero");
  Vector fwd = unit(sub(frame.target, frame.eye));
  Vector r = unit(cross(fwd, {0.0, 0.0, 1.0}));
  // Looking straight down or up there is no right from world up: take +x, as the view reading does.
  if (r == Vector{}) r = {1.0, 0.0, 0.0};
  Vector u = cross(r, fwd);
  const bool shifted = frame.shift != 0.0;
  const bool two = frame.two_point;
  std::optional<std::string> tilt = tilt_property(cam_class);
  if (tilt) {
    try {
      if (!has_prop(cam, *tilt)) tilt.reset();
    } catch (...) {
      tilt.reset();
    }
  }
  if (!two) tilt.reset();
  double lens = frame.lens_mm;
  if (shifted && (tilt || !two)) {
    const double p = shift_pitch(frame);
    fwd = unit(sub(mul(fwd, std::cos(p)), mul(u, std::sin(p))));
    u = cross(r, fwd);
    lens = lens / std::cos(p);
  }
  try {
    cam.set("targeted", false);
  } catch (...) {
  }
  cam.set("transform", rt.call("matrix3", _p3(r), _p3(u), _p3(mul(fwd, -1.0)), _p3(frame.eye, 1.0 / mm)));
  try {
    if (cam_class == "CoronaCam") cam.set("fovSource", 1);
    else cam.set("specify_fov", false);
  } catch (...) {
  }
  cam.set(row.film, 36.0);
  cam.set(row.focal, lens);
  if (frame.subject_mm && *frame.subject_mm != 0.0) {
    try {
      cam.set(row.target, *frame.subject_mm / mm);
    } catch (...) {
    }
  }
  if (tilt || !two) cam.set(row.shift, 0.0);
  else cam.set(row.shift, shifted ? shift_value(cam_class, frame.shift, frame.aspect) : 0.0);
  if (const std::optional<std::string> prop = tilt_property(cam_class)) {
    try {
      cam.set(*prop, tilt.has_value());
    } catch (...) {
    }
  }
  if (cam_class == "Physical" && !tilt) {
    try {
      if (has_prop(cam, "vertical_tilt_correction")) cam.set("vertical_tilt_correction", 0.0);
    } catch (...) {
    }
  }
  if (frame.clip_mm && *frame.clip_mm != 0.0) {
    cam.set(row.clip_on, true);
    cam.set(row.clip_near, *frame.clip_mm / mm);
    cam.set(row.clip_far, 10000000.0 / mm);
  }
  if (with_dof && frame.focus_mm && *frame.focus_mm != 0.0) {
    cam.set(row.dof, true);
    try {
      cam.set(row.focus_on, true);
    } catch (...) {
    }
    cam.set(row.focus, *frame.focus_mm / mm);
  }
}

}  // namespace orvex_revirazo_max
