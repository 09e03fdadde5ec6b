// Planned shots shown in the active viewport through one hidden camera, clean grabs of them,
// and the user's view put back.
#include "foundation/orvex_log.h"
#include "revirazo/orvex_revirazo_max_p.h"
#include "scene/orvex_viewport.h"
#include "scene/orx_host_undo_off.h"

#include <algorithm>
#include <cmath>

namespace orvex_revirazo_max {

using orvex_runtime::kw;
using orvex_runtime::rt;
using namespace detail;

PreviewSession::PreviewSession() {
  (void)rt.get("theHold");  // the host's undo control: the session needs it to work off the record
  mm = mm_per_unit();
  try {
    const HostValue vp = rt.get("viewport");
    view_cam = vp.get("getCamera").call();
    view_type = vp.get("getType").call();
    view_tm = vp.get("getTM").call();
    view_fov = num(vp.get("getFOV").call());
  } catch (...) {
    view_fov.reset();
  }
}

HostValue PreviewSession::_camera() {
  if (cam.is_none() || rt.call("isDeleted", cam).as_bool()) {
    orx::HostUndoOff off;
    HostValue c = rt.call("Physical");
    c.set("name", std::string(PREVIEW_NAME));
    c.set("isHidden", true);
    cam = c;
  }
  return cam;
}

CameraFrame PreviewSession::show(const PlannedShot& shot) {
  const CameraFrame frame = orvex_revirazo::camera_frame(shot);
  CameraFrame fitted = frame;
  try {
    fitted = fit_frame(frame, _render_aspect());
  } catch (...) {
    fitted = frame;
  }
  const HostValue c = _camera();
  {
    orx::HostUndoOff off;
    _apply_frame(c, "Physical", fitted, mm, false);
    // One preview camera serves every shot: a clip left on by an earlier shot goes off.
    if (!(frame.clip_mm && *frame.clip_mm != 0.0)) c.set("clip_on", false);
  }
  rt.get("viewport").get("setCamera").call(c);
  rt.call("completeRedraw");
  return frame;
}

std::string PreviewSession::capture(const PlannedShot& shot, const std::string& path, int long_edge) {
  const orvex_viewport::CleanState state = orvex_viewport::viewport_clean_begin();
  std::optional<bool> safe;
  try {
    safe = rt.get("displaySafeFrames").as_bool();
    rt.set("displaySafeFrames", true);
  } catch (...) {
    safe.reset();
  }
  CameraFrame frame;
  double aspect = 0.0;
  HostValue dib;
  auto put_back = [&] {
    if (safe) {
      try {
        rt.set("displaySafeFrames", *safe);
      } catch (...) {
      }
    }
    if (!orvex_viewport::viewport_clean_end(state))
      orvex_log::_err("ORX-RST-004 Camera suggestion preview: viewport display settings not restored");
  };
  try {
    frame = show(shot);
    aspect = _render_aspect();
    dib = rt.get("gw").get("getViewportDib").call();
  } catch (...) {
    put_back();
    throw;
  }
  put_back();
  const int w = static_cast<int>(whole(dib.get("width"), "image width"));
  const int h = static_cast<int>(whole(dib.get("height"), "image height"));
  const int band = orvex_viewport::grab_band(state);
  const auto [x, y, cw, ch] = orvex_viewport::shot_crop(w, h, aspect, frame.aspect, band);
  const HostValue part = rt.call("bitmap", cw, ch);
  rt.call("pasteBitmap", dib, part, rt.call("box2", x, y, cw, ch), rt.call("point2", 0, 0));
  const double scale = static_cast<double>(long_edge) / std::max(cw, ch);
  const long long ow = std::max(1LL, whole(std::trunc(cw * scale), "image width"));
  const long long oh = std::max(1LL, whole(std::trunc(ch * scale), "image height"));
  const HostValue out = rt.call("bitmap", ow, oh, kw("filename", path));
  rt.call("copy", part, out);
  rt.call("save", out);
  for (const HostValue* b : std::array<const HostValue*, 3>{&part, &out, &dib}) {
    try {
      rt.call("close", *b);
    } catch (...) {
    }
  }
  return path;
}

void PreviewSession::restore() noexcept {
  try {
    const HostValue vp = rt.get("viewport");
    if (!view_cam.is_none() && !rt.call("isDeleted", view_cam).as_bool()) {
      vp.get("setCamera").call(view_cam);
    } else if (!view_tm.is_none()) {
      const bool typed = !view_type.is_none() && !(view_type.is_bool() && !view_type.as_bool());
      vp.get("setType").call(typed ? view_type : HostValue(orvex_runtime::HostName{"view_persp_user"}));
      vp.get("setTM").call(view_tm);
      if (view_fov && *view_fov != 0.0) vp.get("SetFOV").call(*view_fov);
    }
  } catch (...) {
  }
  if (!cam.is_none()) {
    try {
      orx::HostUndoOff off;
      if (!rt.call("isDeleted", cam).as_bool()) rt.call("delete", cam);
    } catch (...) {
    }
    cam = HostValue();
  }
  try {
    rt.call("completeRedraw");
  } catch (...) {
  }
}

}  // namespace orvex_revirazo_max
