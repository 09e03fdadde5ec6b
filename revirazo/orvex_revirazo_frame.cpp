// The camera of a planned shot: eye, target, up, field of view, shift and the lens values.
#include "revirazo/orvex_revirazo.h"

#include <cmath>

namespace orvex_revirazo {

bool two_point_of(const PlannedShot& shot) {
  if (shot.two_point && !*shot.two_point) return false;
  return shot.kind == "level" || shot.kind == "detail";
}

double fov_h_deg(double lens) {
  if (lens == 0.0) throw ZeroDivisionError("float division by zero");
  return degrees(2.0 * std::atan(HALF_SENSOR / lens));
}

CameraFrame camera_frame(const PlannedShot& shot) {
  const Vector eye = shot.eye;
  Vector target = shot.target;
  const double shift = shot.shift && *shot.shift != 0.0 ? *shot.shift : 0.0;
  const bool level = shot.kind == "level";
  const bool two = two_point_of(shot);
  if (level) {
    // A level camera has no pitch: it looks at the point 1000 mm away at its own height, and
    // its vertical framing is carried by the shift.
    const Vector d = unit({target.x - eye.x, target.y - eye.y, 0.0});
    target = add(eye, mul(d, 1000.0));
  }
  const Vector forward = unit(sub(target, eye));
  const Vector right = unit(cross(forward, {0.0, 0.0, 1.0}));
  const Vector up = cross(right, forward);

  CameraFrame f;
  f.eye = eye;
  f.target = target;
  f.up = up;
  f.fov_h_deg = fov_h_deg(shot.lens_mm);
  f.aspect = shot.aspect;
  f.shift = level ? shift : 0.0;
  f.level = level;
  f.two_point = two;
  f.lens_mm = shot.lens_mm;
  f.clip_mm = shot.clip_mm;
  f.focus_mm = shot.focus_mm;
  f.subject_mm = shot.focus_mm && *shot.focus_mm != 0.0 ? shot.focus_mm : shot.subject_mm;
  return f;
}

}  // namespace orvex_revirazo
