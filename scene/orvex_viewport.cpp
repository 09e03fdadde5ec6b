// Viewport utilities around a clean grab.
#include "scene/orvex_viewport.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_keys.h"
#include "scene/orx_host_undo_off.h"

#include <algorithm>
#include <cmath>

namespace orvex_viewport {

using orvex_runtime::HAS_MAX;
using orvex_runtime::HostArray;
using orvex_runtime::rt;
using orx::Json;

namespace {

bool truth(const HostValue& v) { return v.is_bool() ? v.as_bool() : !v.is_none(); }

// Python's floor division.
long long floordiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// A size from a record or the host: whole numbers only, none for anything else (also for NaN,
// infinities and numbers beyond 64 bits, which have no integer).
long long size_value(const Json& v) {
  if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return 0;
  auto i = orx::py_int(v);
  if (!i) throw orx::ValueError("not a size: " + orx::text_of(v));
  return *i;
}

long long host_size(const HostValue& v) {
  if (v.is_int()) return v.as_int();
  if (v.is_double()) return size_value(Json(v.as_number()));
  if (v.is_string()) return size_value(Json(v.as_string()));
  throw orx::ValueError("not a size: " + v.text());
}

int round_even(double x) { return static_cast<int>(std::nearbyint(x)); }

}  // namespace

CleanState viewport_clean_begin() {
  CleanState st;
  if (!HAS_MAX()) return st;
  try {
    const HostValue mgr = rt.get("ViewportButtonMgr");
    st.labels = mgr.get("EnableButtons");
    mgr.set("EnableButtons", false);
    st.labels_off = !truth(mgr.get("EnableButtons"));
  } catch (const std::exception&) {
  }
  try {
    const HostValue setting = rt.get("NitrousGraphicsManager").get("GetActiveViewportSetting").call();
    st.shadows = setting.get("ShadowsEnabled");
    setting.set("ShadowsEnabled", false);
  } catch (const std::exception&) {
  }
  try {
    const HostValue vp = rt.get("viewport");
    const HostValue active = vp.get("activeViewport");
    st.grid = vp.get("getGridVisibility").call(active);
    vp.get("setGridVisibility").call(active, false);
  } catch (const std::exception&) {
  }
  try {
    orx::HostUndoOff off;
    const HostValue cats = rt.get("hideByCategory");
    HostArray hidden;
    for (const char* c : CLEAN_CATEGORIES) {
      if (!cats.has(c) || truth(cats.get(c))) continue;
      cats.set(c, true);
      hidden.emplace_back(std::string(c));
    }
    st.hidden = hidden;
  } catch (const std::exception&) {
  }
  try {
    orx::HostUndoOff off;
    const HostValue sel = rt.get("selection");
    HostArray nodes = sel.is_array() ? sel.as_array() : sel.as_object()->items();
    rt.call("clearSelection");
    st.selected = nodes;
  } catch (const std::exception&) {
  }
  return st;
}

bool viewport_clean_end(const CleanState& st) {
  if (!HAS_MAX() || st.empty()) return true;
  bool ok = true;
  auto step = [&](auto&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      ok = false;
      orvex_log::_err("Viewport clean state not restored: " + orx::message_chain(e));
    }
  };
  if (!st.shadows.is_none())
    step([&] { rt.get("NitrousGraphicsManager").get("GetActiveViewportSetting").call().set("ShadowsEnabled", st.shadows); });
  if (!st.grid.is_none())
    step([&] {
      const HostValue vp = rt.get("viewport");
      vp.get("setGridVisibility").call(vp.get("activeViewport"), st.grid);
    });
  if (st.hidden.is_array())
    step([&] {
      orx::HostUndoOff off;
      const HostValue cats = rt.get("hideByCategory");
      for (const HostValue& c : st.hidden.as_array()) cats.set(c.as_string(), false);
    });
  if (st.selected.is_array() && !st.selected.as_array().empty())
    step([&] {
      orx::HostUndoOff off;
      HostArray alive;
      for (const HostValue& n : st.selected.as_array())
        if (!truth(rt.call("isDeleted", n))) alive.push_back(n);
      if (!alive.empty()) rt.call("select", alive);
    });
  if (!st.labels.is_none()) step([&] { rt.get("ViewportButtonMgr").set("EnableButtons", st.labels); });
  return ok;
}

int label_band() {
  double scale = 1.0;
  try {
    const HostValue f = rt.get("viewport").get("GetScreenScaleFactor").call();
    if (f.is_number() && std::isfinite(f.as_number())) scale = f.as_number();
  } catch (const std::exception&) {
  }
  return round_even(std::max(scale, 1.0) * LABEL_BAND_PX);
}

int grab_band(const CleanState& state) { return state.labels_off ? 0 : label_band(); }

Rect shot_crop(int vw, int vh, double render_aspect, double shot_aspect, int band, int inset) {
  vw = std::max(vw, 1);
  vh = std::max(vh, 1);
  // An aspect that is no positive number leaves the frame (or the shot) as large as it can be.
  if (!(std::isfinite(render_aspect) && render_aspect > 0)) render_aspect = double(vw) / vh;
  if (!(std::isfinite(shot_aspect) && shot_aspect > 0)) shot_aspect = render_aspect;
  long long fw, fh;
  if (render_aspect > double(vw) / vh) {
    fw = vw;
    fh = static_cast<long long>(vw / render_aspect);
  } else {
    fw = static_cast<long long>(vh * render_aspect);
    fh = vh;
  }
  const long long fx = floordiv(vw - fw, 2), fy = floordiv(vh - fh, 2);
  long long sw, sh;
  if (shot_aspect >= render_aspect) {
    sw = fw;
    sh = round_even(fw / shot_aspect);
  } else {
    sw = round_even(fh * shot_aspect);
    sh = fh;
  }
  long long sx = fx + floordiv(fw - sw, 2), sy = fy + floordiv(fh - sh, 2);
  if (sy < band && sh > 4LL * band) {
    const long long overlap = band - sy;
    sy += overlap;
    sh -= 2 * overlap;
    sw = static_cast<long long>(sh * shot_aspect);
    sx = fx + floordiv(fw - sw, 2);
  }
  if (inset > 0 && sw > 8LL * inset && sh > 8LL * inset) {
    sh -= 2LL * inset;
    sy += inset;
    sw = round_even(sh * shot_aspect);
    sx = fx + floordiv(fw - sw, 2);
  }
  return Rect{static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(std::max(sw, 1LL)),
              static_cast<int>(std::max(sh, 1LL))};
}

std::optional<std::pair<long long, long long>> camera_render_size(const HostValue& cam) {
  try {
    Json data = cam.is_none() ? Json::object() : orvex_appdata::_get_app_data(cam);
    const long long w = size_value(orx::get(data, "width")), h = size_value(orx::get(data, "height"));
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

ViewportState _snapshot_viewport_state() {
  ViewportState s;
  if (!HAS_MAX()) return s;
  auto read = [](HostValue& into, auto&& fn) {
    try {
      into = fn();
    } catch (const std::exception&) {
    }
  };
  read(s.camera, [] { return rt.get("viewport").get("getCamera").call(); });
  read(s.type, [] { return rt.get("viewport").get("getType").call(); });
  read(s.tm, [] { return rt.get("viewport").get("getTM").call(); });
  read(s.fov, [] { return rt.get("viewport").get("getFOV").call(); });
  return s;
}

bool _restore_viewport_state(const std::optional<ViewportState>& state) {
  if (!HAS_MAX() || !state) return false;
  try {
    const HostValue vp = rt.get("viewport");
    bool camera_back = false;
    if (!state->camera.is_none() && !truth(rt.call("isDeleted", state->camera))) {
      vp.get("setCamera").call(state->camera);
      camera_back = true;
    }
    const bool camera_view = state->type.is_name() && orx::py_lower(state->type.as_name().text) == "view_camera";
    if (!state->type.is_none() && (camera_back || !camera_view)) vp.get("setType").call(state->type);
    if (!camera_back) {
      if (!state->tm.is_none()) vp.get("setTM").call(state->tm);
      if (!state->fov.is_none()) vp.get("setFOV").call(state->fov);
    }
    rt.call("redrawViews");
    return true;
  } catch (const std::exception& e) {
    orvex_log::_err("Failed to restore viewport state: " + orx::message_chain(e));
    return false;
  }
}

bool esc_down() {
  try {
    return (orx::platform::keyboard().async_state(orx::platform::VK_ESCAPE_) & orx::platform::KEY_HELD) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace orvex_viewport
