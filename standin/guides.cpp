#include "standin/guides.h"

#include "scene/orvex_viewport.h"
#include "standin/runtime.h"
#include "standin/standin.h"

#include <cmath>

namespace standin {

namespace {

using orvex_runtime::HostArray;
using orvex_runtime::HostName;
using orvex_runtime::kw;
using RW = std::weak_ptr<SimRuntime>;

// MAXScript's `v == true` and `v == "text"`: only that very value compares equal.
bool is_true(const HostValue& v) { return v.is_bool() && v.as_bool(); }
bool is_text(const HostValue& v, std::string_view t) { return v.is_string() && v.as_string() == t; }

bool valid_node(SimRuntime& r, const HostValue& v) { return is_true(r.get("isValidNode").call(v)); }

HostValue target_of(const HostValue& cam) {
  try {
    return cam.get("target");
  } catch (const std::exception&) {
    return {};
  }
}

// ---- the redraw callback ----------------------------------------------------------------------

void draw_guides(SimRuntime& r, const HostValue& gw, const std::string& mode) {
  const double win_x = to_number(gw.get("getWinSizeX").call()), win_y = to_number(gw.get("getWinSizeY").call());
  const double ren_w = to_number(r.get("renderWidth")), ren_h = to_number(r.get("renderHeight"));
  // The render frame fitted in the window; the centred axis is one pixel off, as the host draws.
  double ox = 0, oy = 0, fx, fy;
  if (win_x / win_y > ren_w / ren_h) {
    fy = win_y;
    fx = win_y / ren_h * ren_w;
    ox = (win_x - fx) / 2.0 + 1;
  } else {
    fx = win_x;
    fy = win_x / ren_w * ren_h;
    oy = (win_y - fy) / 2.0 + 1;
  }
  gw.get("setColor").call(HostName{"line"}, make_color({200, 200, 200}));
  auto line = [&gw](double x1, double y1, double x2, double y2) {
    gw.get("wPolyline").call(HostArray{make_point3({x1, y1, 0}), make_point3({x2, y2, 0})}, false);
  };
  if (mode == "Rule of Thirds" || mode == "Thirds") {
    const double tx = fx / 3.0, ty = fy / 3.0;
    line(ox + tx, oy, ox + tx, oy + fy);
    line(ox + 2 * tx, oy, ox + 2 * tx, oy + fy);
    line(ox, oy + ty, ox + fx, oy + ty);
    line(ox, oy + 2 * ty, ox + fx, oy + 2 * ty);
  } else if (mode == "Golden Ratio" || mode == "Golden") {
    const double gx = fx / 1.618, gy = fy / 1.618;
    line(ox + gx, oy, ox + gx, oy + fy);
    line(ox + fx - gx, oy, ox + fx - gx, oy + fy);
    line(ox, oy + gy, ox + fx, oy + gy);
    line(ox, oy + fy - gy, ox + fx, oy + fy - gy);
  } else if (mode == "Crosshair" || mode == "Cross") {
    line(ox + fx / 2.0, oy, ox + fx / 2.0, oy + fy);
    line(ox, oy + fy / 2.0, ox + fx, oy + fy / 2.0);
  } else if (mode == "Diagonals" || mode == "Diag") {
    line(ox, oy, ox + fx, oy + fy);
    line(ox + fx, oy, ox, oy + fy);
  }
  gw.get("enlargeUpdateRect").call(HostName{"whole"});
}

HostValue viewport_callback(SimRuntime& r) {
  const bool is_cam = !r.get("getActiveCamera").call().is_none();
  if (is_true(r.get("OrvexAutoSafeFrame"))) r.set("displaySafeFrames", is_cam);
  const HostValue gw = r.get("gw");
  const HostValue mode = r.get("OrvexGridMode");
  if (!is_text(mode, "Off") && is_cam) draw_guides(r, gw, mode.is_string() ? mode.as_string() : std::string());
  const HostValue text = r.get("OrvexHUDText");
  if (is_true(r.get("OrvexHUD")) && !is_text(text, "")) {
    gw.get("setTransform").call(make_matrix3(Matrix3::identity()));
    gw.get("hText").call(make_point3({20, 30, 0}), text, kw("color", make_color({255, 200, 0})));
    gw.get("enlargeUpdateRect").call(HostName{"whole"});
  }
  return {};
}

HostValue set_viewport_callback(SimRuntime& r, const HostValue& mode, const HostValue& hud, const HostValue& text) {
  const HostValue cb = r.get("oxViewportCallback");
  r.get("unregisterRedrawViewsCallback").call(cb);
  r.set("OrvexGridMode", mode);
  r.set("OrvexHUD", hud);
  r.set("OrvexHUDText", text);
  if (!is_text(mode, "Off") || is_true(hud)) {
    r.get("registerRedrawViewsCallback").call(cb);
    cb.call();
  }
  r.get("completeRedraw").call();
  return {};
}

// ---- cameras ----------------------------------------------------------------------------------

// The automatic-tilt property of the camera's class, when the camera has it.
HostValue two_point_prop(SimRuntime& r, const HostValue& cam) {
  const std::string cls = r.get("classOf").call(cam).text();
  std::string prop;
  if (cls == "CoronaCam") prop = "autoVerticalTilt";
  else if (cls == "Physical") prop = "auto_vertical_tilt_correction";
  else if (cls == "VRayPhysicalCamera") prop = "lens_tilt_auto";
  if (prop.empty() || !cam.has(prop)) return {};
  return HostName{prop};
}

HostValue prop_of(SimRuntime& r, const HostValue& cam) { return valid_node(r, cam) ? two_point_prop(r, cam) : HostValue(); }

HostValue two_point_state(SimRuntime& r, const HostValue& cam) {
  const HostValue p = prop_of(r, cam);
  if (p.is_none()) return "unsupported";
  return is_true(cam.get(p.as_name().text)) ? "on" : "off";
}

// Levels the camera's x axis, keeping its place and where it looks.
HostValue drop_roll(const HostValue& cam) {
  const Matrix3 tm = to_matrix3(cam.get("transform"));
  const HostValue t = target_of(cam);
  if (!t.is_none() && t.is_node()) {
    // The host zeroes the look-at controller's roll; here that is the transform aimed at the
    // target with an upright x axis. Failures are ignored, as the library ignores them.
    try {
      if (std::fabs(normalize(tm[0]).z) > 1e-9)
        cam.set("transform", make_matrix3(Matrix3::look_at(tm.position(), to_vec3(t.get("pos")))));
    } catch (const std::exception&) {
    }
    return {};
  }
  const Vec3 f = normalize(-tm[2]);
  if (std::fabs(f.z) < 0.999 && std::fabs(normalize(tm[0]).z) > 0.0001) {
    const Vec3 right = normalize(cross(f, Vec3{0, 0, 1}));
    cam.set("transform", make_matrix3(Matrix3(right, cross(right, f), -f, tm[3])));
  }
  return {};
}

HostValue two_point(SimRuntime& r, const HostValue& cam) {
  const HostValue p = prop_of(r, cam);
  if (p.is_none()) return "unsupported";
  const std::string prop = p.as_name().text;
  if (is_true(cam.get(prop))) {
    cam.set(prop, false);
    if (prop == "auto_vertical_tilt_correction") cam.set("vertical_tilt_correction", 0.0);
    if (prop == "lens_tilt_auto") cam.set("lens_tilt", 0.0);
    return "off";
  }
  drop_roll(cam);
  if (prop == "auto_vertical_tilt_correction") cam.set("vertical_tilt_correction", cam.get("vertical_tilt_correction"));
  if (prop == "lens_tilt_auto") cam.set("lens_tilt", cam.get("lens_tilt"));
  cam.set(prop, true);
  return "on";
}

HostValue align_axis(SimRuntime& r, const HostValue& cam, const HostValue& axis) {
  if (!valid_node(r, cam)) return {};
  const HostValue t = target_of(cam);
  if (!valid_node(r, t)) return {};
  Vec3 pos = to_vec3(cam.get("pos"));
  const Vec3 tp = to_vec3(t.get("pos"));
  if (is_text(axis, "x")) pos.x = tp.x;
  else if (is_text(axis, "y")) pos.y = tp.y;
  else return {};
  cam.set("pos", make_point3(pos));
  return {};
}

void define_library(const RW& weak) {
  auto r = lock_session(weak);
  r->set("OrvexGridMode", "Off");
  r->set("OrvexAutoSafeFrame", false);
  r->set("OrvexHUD", false);
  r->set("OrvexHUDText", "");
  try {
    r->get("unregisterRedrawViewsCallback").call(r->get("oxViewportCallback"));
  } catch (const std::exception&) {
  }
  auto fn = [&r, &weak](const char* name, std::function<HostValue(SimRuntime&, const HostArgs&)> body) {
    r->set(name, HostFunction([weak, body = std::move(body)](const HostArgs& a) { return body(*lock_session(weak), a); }));
  };
  fn("oxViewportCallback", [](SimRuntime& s, const HostArgs&) { return viewport_callback(s); });
  fn("oxSetViewportCallback",
     [](SimRuntime& s, const HostArgs& a) { return set_viewport_callback(s, arg(a, 0), arg(a, 1), arg(a, 2)); });
  fn("oxCleanupViewportCallback", [](SimRuntime& s, const HostArgs&) -> HostValue {
    s.get("unregisterRedrawViewsCallback").call(s.get("oxViewportCallback"));
    s.get("completeRedraw").call();
    return {};
  });
  fn("oxTwoPointProp", [](SimRuntime& s, const HostArgs& a) { return two_point_prop(s, arg(a, 0)); });
  fn("oxTwoPointState", [](SimRuntime& s, const HostArgs& a) { return two_point_state(s, arg(a, 0)); });
  fn("oxDropRoll", [](SimRuntime&, const HostArgs& a) { return drop_roll(arg(a, 0)); });
  fn("oxTwoPoint", [](SimRuntime& s, const HostArgs& a) { return two_point(s, arg(a, 0)); });
  fn("oxAlignAxis", [](SimRuntime& s, const HostArgs& a) { return align_axis(s, arg(a, 0), arg(a, 1)); });
}

}  // namespace

void attach_guides(Host& host) {
  const RW weak = host.runtime_ptr();
  host.scripts().on_text(
      std::string(orvex_viewport::MS_GRID_CODE),
      [weak](const ScriptCall&) -> HostValue {
        define_library(weak);
        return {};
      },
      "guide library");
}

}  // namespace standin
