// Where a frame lies inside a viewport grab, and a camera's own render size.
#include "scene/orvex_viewport.h"

#include "core/orx_error.h"
#include "core/orx_numbers.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "scene/orx_host_truth.h"

#include <algorithm>
#include <cmath>

namespace orvex_viewport {

using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;
using orx::Json;

namespace {

// n ÷ 2 rounded toward negative infinity.
long long half(long long n) { return n >= 0 ? n / 2 : -((-n + 1) / 2); }

// The fraction dropped; a value with no integer (NaN, infinities, beyond 64 bits) raises.
long long trunc_of(double v) {
  if (auto i = orx::trunc_int(v)) return *i;
  throw orx::ValueError("cannot convert float " + orx::float_repr(v) + " to integer");
}

// The nearest integer, halves to the even neighbour.
long long round_of(double v) { return trunc_of(std::nearbyint(v)); }

int pixels(long long v) {
  if (auto i = orx::trunc_int32(static_cast<double>(v))) return *i;
  throw orx::ValueError("crop out of range: " + std::to_string(v));
}

CropRect rect(long long x, long long y, long long w, long long h) {
  return CropRect{pixels(x), pixels(y), pixels(std::max(1LL, w)), pixels(std::max(1LL, h))};
}

// A size from a camera record: 0 when not set; whole numbers only, else it raises.
long long record_size(const Json& v) {
  if (!orx::truthy(v)) return 0;
  if (auto i = orx::py_int(v)) return *i;
  throw orx::ValueError("invalid literal for int(): " + orx::text_of(v));
}

// A frame reaching into the label band loses as many rows at the bottom as at the top, so its
// centre stays, and narrows to its aspect (fraction dropped); one of 4 × band rows or fewer
// keeps its rows.
void clear_band(long long& x, long long& y, long long& w, long long& h, double aspect, int band) {
  if (y >= band || h <= 4LL * band) return;
  const long long trim = band - y;
  h -= 2 * trim;
  const long long narrower = trunc_of(h * aspect);
  x += half(w - narrower);
  w = narrower;
  y += trim;
}

long long host_size(const HostValue& v) {
  if (v.is_int()) return v.as_int();
  return trunc_of(v.as_number());
}

}  // namespace

std::optional<CropRect> calculate_safe_frame_crop(int vp_w, int vp_h, const HostValue& cam) {
  if (!HAS_MAX()) return std::nullopt;
  try {
    double r_w = rt.get("renderWidth").as_number(), r_h = rt.get("renderHeight").as_number();
    if (!cam.is_none() && !orx::host_truth(rt.call("isDeleted", cam))) {
      const Json data = orvex_appdata::_get_app_data(cam);
      const Json w = orx::get(data, "width"), h = orx::get(data, "height");
      if (orx::truthy(w) && orx::truthy(h)) {
        // A value that is no number leaves the render settings' one (and stops there).
        if (auto fw = orx::py_float(w)) {
          r_w = *fw;
          if (auto fh = orx::py_float(h)) r_h = *fh;
        }
      }
    }
    const double px = rt.get("renderPixelAspect").as_number();
    if (r_w <= 0 || r_h <= 0 || px <= 0) return std::nullopt;
    if (vp_h == 0) throw orx::ZeroDivisionError("float division by zero");
    const double render_aspect = r_w / r_h * px, vp_aspect = double(vp_w) / double(vp_h);
    if (std::fabs(render_aspect - vp_aspect) < 0.01) return std::nullopt;
    long long crop_w, crop_h;
    if (render_aspect > vp_aspect) {
      crop_w = vp_w;
      crop_h = trunc_of(vp_w / render_aspect);
    } else {
      crop_h = vp_h;
      crop_w = trunc_of(vp_h * render_aspect);
    }
    if (crop_w % 2 != 0) crop_w -= 1;
    if (crop_h % 2 != 0) crop_h -= 1;
    const long long crop_x = std::max(0LL, half(vp_w - crop_w)), crop_y = std::max(0LL, half(vp_h - crop_h));
    if (crop_x + crop_w > vp_w) crop_w = vp_w - crop_x;
    if (crop_y + crop_h > vp_h) crop_h = vp_h - crop_y;
    if (crop_w < 2 || crop_h < 2) return std::nullopt;
    return CropRect{pixels(crop_x), pixels(crop_y), pixels(crop_w), pixels(crop_h)};
  } catch (const std::exception& e) {
    orvex_log::_err("Error calculating safe frame crop: " + orx::message_chain(e));
    return std::nullopt;
  }
}

CropRect preview_crop(int vw, int vh, double aspect, int band) {
  if (vh == 0) throw orx::ZeroDivisionError("float division by zero");
  long long cw, ch;
  if (aspect > double(vw) / double(vh)) {
    cw = vw;
    ch = trunc_of(vw / aspect);
  } else {
    cw = trunc_of(vh * aspect);
    ch = vh;
  }
  long long x = half(vw - cw), y = half(vh - ch);
  clear_band(x, y, cw, ch, aspect, band);
  return rect(x, y, cw, ch);
}

CropRect shot_crop(int vw, int vh, double render_aspect, double shot_aspect, int band, int inset) {
  vw = std::max(vw, 1);
  vh = std::max(vh, 1);
  // An aspect that is no positive number leaves the frame (or the shot) as large as it can be.
  if (!(std::isfinite(render_aspect) && render_aspect > 0)) render_aspect = double(vw) / vh;
  if (!(std::isfinite(shot_aspect) && shot_aspect > 0)) shot_aspect = render_aspect;
  const CropRect frame = preview_crop(vw, vh, render_aspect, 0);
  const long long x = frame.x, y = frame.y, w = frame.w, h = frame.h;
  long long sw, sh;
  if (shot_aspect >= render_aspect) {
    sw = w;
    sh = round_of(w / shot_aspect);
  } else {
    sw = round_of(h * shot_aspect);
    sh = h;
  }
  long long sx = x + half(w - sw), sy = y + half(h - sh);
  clear_band(sx, sy, sw, sh, shot_aspect, band);
  // The inset comes off the height at both edges; the width follows from the shot's aspect.
  if (inset > 0 && sw > 8LL * inset && sh > 8LL * inset) {
    sh -= 2LL * inset;
    const long long narrower = round_of(sh * shot_aspect);
    sx += half(sw - narrower);
    sw = narrower;
    sy += inset;
  }
  return rect(sx, sy, sw, sh);
}

std::optional<std::pair<long long, long long>> camera_render_size(const HostValue& cam) {
  try {
    const Json data = cam.is_none() ? Json::object() : orvex_appdata::_get_app_data(cam);
    const long long w = record_size(orx::get(data, "width")), h = record_size(orx::get(data, "height"));
    if (w > 0 && h > 0) return std::make_pair(w, h);
  } catch (const std::exception&) {
  }
  try {
    const long long w = host_size(rt.get("renderWidth")), h = host_size(rt.get("renderHeight"));
    if (w > 0 && h > 0) return std::make_pair(w, h);
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

}  // namespace orvex_viewport
