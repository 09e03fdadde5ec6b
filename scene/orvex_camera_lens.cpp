// Focal length, field of view and shutter in the photographer's terms and in the host's.
// The fallback formulas use the diagonal of a 36 x 24 mm frame (43.27 mm); the host's own
// conversion (`cameraFOV`) answers first when the host is present.
#include "foundation/orvex_log.h"
#include "foundation/orvex_runtime.h"
#include "scene/orvex_camera_p.h"

#include <cmath>
#include <numbers>

namespace orvex_camera {

using namespace detail;
using orvex_runtime::rt;

namespace {

constexpr double FRAME_DIAGONAL_MM = 43.27;
// As Python's math.radians and math.degrees multiply.
constexpr double RAD = std::numbers::pi / 180.0;
constexpr double DEG = 180.0 / std::numbers::pi;

// The host's conversion, or none (noted in the debug log) when it fails.
std::optional<double> host_conversion(const char* fn, double value) {
  try {
    return to_float(rt.get("cameraFOV").get(fn).call(value));
  } catch (...) {
    orvex_log::_dbg(std::string("cameraFOV.") + fn + " fallback: " + failure_text());
    return std::nullopt;
  }
}

}  // namespace

double _physical_shutter_seconds_to_ui(const Json& seconds, const Json& fallback) {
  try {
    const double s = to_float(seconds);
    if (s > 0.0 && std::isfinite(s)) return 1.0 / s;
  } catch (const orx::Error&) {
  }
  return to_float(fallback);
}

double _physical_shutter_ui_to_seconds(const Json& denominator) {
  const double d = to_float(denominator);
  // An infinite denominator would store 0 s, NaN no time at all.
  if (!(d > 0.0) || !std::isfinite(d)) throw orx::ValueError("Physical camera shutter denominator must be > 0");
  return 1.0 / d;
}

double _standard_fov_to_mm(const Json& fov_value) {
  const double fov = to_float(fov_value);
  if (orvex_runtime::HAS_MAX())
    if (auto mm = host_conversion("FOVtoMM", fov)) return *mm;
  const double half_tan = std::tan(fov * RAD * 0.5);
  if (half_tan == 0.0) throw orx::ValueError("float division by zero");
  return FRAME_DIAGONAL_MM / (2.0 * half_tan);
}

double _standard_mm_to_fov(const Json& mm_value) {
  const double mm = to_float(mm_value);
  if (!(mm > 0.0) || !std::isfinite(mm)) throw orx::ValueError("Camera focal length must be > 0");
  if (orvex_runtime::HAS_MAX())
    if (auto fov = host_conversion("MMtoFOV", mm)) return *fov;
  return 2.0 * std::atan(FRAME_DIAGONAL_MM / (2.0 * mm)) * DEG;
}

std::optional<double> focal_to_horizontal_fov(const Json& mm) {
  try {
    const double fov = _standard_mm_to_fov(to_float(mm));
    if (fov > 0.0 && fov < 180.0) return fov;
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace orvex_camera
