// The capture outcome and width cap, the clean camera grab and the viewport capture.
#include "core/orx_error.h"
#include "core/orx_loader.h"
#include "foundation/orvex_errors.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_thumbnail_p.h"
#include "scene/orvex_viewport.h"
#include "scene/orvex_visibility.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace orvex_thumbnail {

using namespace detail;
using orvex_log::_dbg;
using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;

namespace detail {

namespace {
State* load() { return new State; }
}  // namespace

State& st() { return orx::loader::state<State>("orvex_thumbnail", &load); }

std::string failure_text(const std::exception& e) { return orx::message_chain(e); }

HostValue start_capture(std::int64_t handle, CaptureStart& start, std::vector<std::string>& errors) {
  const HostValue cam = rt.call("getAnimByHandle", handle);
  if (cam.is_none() || truth(rt.call("isDeleted", cam))) {
    errors.push_back("Camera node is unavailable");
    return {};
  }
  start.touched = true;
  start.save_before = _save_flag();
  start.snap = orvex_viewport::_snapshot_viewport_state();
  start.same = same_camera(*start.snap, handle);
  if (!start.same) rt.get("viewport").get("setCamera").call(cam);
  return cam;
}

bool viewport_put_back(const std::optional<orvex_viewport::ViewportState>& snap, bool same,
                       std::vector<std::string>& errors, const std::string& log_line) {
  bool restored = true;
  if (!same) {
    try {
      restored = orvex_viewport::_restore_viewport_state(snap);
    } catch (const std::exception& e) {
      errors.push_back("Viewport restore failed: " + failure_text(e));
      restored = false;
    }
  }
  if (mentions(errors, "restore failed")) restored = false;
  if (!restored) {
    if (!mentions(errors, "Viewport restore")) errors.push_back("Viewport restore failed");
    _err(log_line);
  }
  return restored;
}

bool same_camera(const orvex_viewport::ViewportState& snap, std::int64_t handle) {
  try {
    return !snap.camera.is_none() && rt.call("getHandleByAnim", snap.camera).as_int() == handle;
  } catch (const std::exception&) {
    return false;
  }
}

bool mentions(const std::vector<std::string>& texts, std::string_view part) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& e) { return e.find(part) != std::string::npos; });
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Capture result and width cap

void _reset_capture_result() { st().last_capture = CaptureResult{}; }

CaptureResult capture_last_result() { return st().last_capture; }

int set_capture_max_width(const Json& width) {
  std::optional<long long> w;
  if (width.is_number() || width.is_string()) w = orx::py_int(width);  // none for NaN, inf, huge
  if (w) st().capture_max = static_cast<int>(std::clamp<long long>(*w, CAPTURE_MAX_W_MIN, CAPTURE_MAX_W_MAX));
  return st().capture_max;
}

int capture_max_width() { return st().capture_max; }

// ---------------------------------------------------------------------------------------------
// The clean grab

bool grab_fit_f10() { return st().fit_f10; }

namespace {

long long host_int(const HostValue& v) {
  if (v.is_int()) return v.as_int();
  if (v.is_double() && std::isfinite(v.as_number()) && std::fabs(v.as_number()) < 9.0e18)
    return static_cast<long long>(v.as_number());
  throw orx::ValueError("not a whole number: " + v.text());
}

}  // namespace

std::pair<int, int> _clean_camera_grab(const HostValue& cam, const std::string& out_path) {
  const orvex_viewport::CleanState clean = orvex_viewport::viewport_clean_begin();
  std::optional<orvex_visibility::GrabToken> token;
  try {
    token = orvex_visibility::grab_begin(rt.call("getHandleByAnim", cam).as_int());
  } catch (const std::exception& e) {
    _err("Hide list for capture unavailable: " + failure_text(e));
  }

  std::optional<bool> saved_safe;
  std::optional<std::pair<long long, long long>> saved_size;
  HostValue dib, crop;
  std::pair<int, int> result{0, 0};
  std::exception_ptr failure;
  try {
    try {
      const bool was = truth(rt.get("displaySafeFrames"));
      rt.set("displaySafeFrames", true);
      saved_safe = was;
    } catch (const std::exception&) {
      saved_safe.reset();
    }
    double pixel_aspect = 1.0;
    try {
      const HostValue pa = rt.get("renderPixelAspect");
      pixel_aspect = pa.as_number();
      if (!std::isfinite(pixel_aspect) || pixel_aspect == 0) pixel_aspect = 1.0;
    } catch (const std::exception&) {
      pixel_aspect = 1.0;
    }
    const long long rw = host_int(rt.get("renderWidth")), rh = host_int(rt.get("renderHeight"));
    const auto own = orvex_viewport::camera_render_size(cam);
    const long long cw = own ? own->first : rw, ch = own ? own->second : rh;
    double render_aspect = double(rw) / double(std::max(rh, 1LL)) * pixel_aspect;
    const double camera_aspect = double(cw) / double(std::max(ch, 1LL)) * pixel_aspect;
    if (camera_aspect < render_aspect - 0.001 && !st().fit_f10) {
      saved_size = std::make_pair(rw, rh);
      rt.set("renderWidth", cw);
      rt.set("renderHeight", ch);
      render_aspect = camera_aspect;
    }
    rt.call("completeRedraw");
    dib = rt.get("gw").get("getViewportDib").call();
    const int vw = static_cast<int>(host_int(dib.get("width"))), vh = static_cast<int>(host_int(dib.get("height")));
    const auto r = orvex_viewport::shot_crop(vw, vh, render_aspect, camera_aspect, orvex_viewport::grab_band(clean));
    crop = rt.call("bitmap", r.w, r.h, orvex_runtime::kw("filename", out_path));
    rt.call("pasteBitmap", dib, crop, rt.call("box2", r.x, r.y, r.w, r.h), rt.call("point2", 0, 0));
    rt.call("save", crop);
    result = {vw, vh};
  } catch (...) {
    failure = std::current_exception();
  }

  // Put back what the set-up changed, in reverse order.
  bool restored = true;
  for (HostValue* b : {&crop, &dib})
    if (!b->is_none()) {
      try {
        rt.call("close", *b);
      } catch (const std::exception&) {
      }
    }
  if (saved_size) {
    try {
      rt.set("renderWidth", saved_size->first);
      rt.set("renderHeight", saved_size->second);
      const long long bw = host_int(rt.get("renderWidth")), bh = host_int(rt.get("renderHeight"));
      if (bw != saved_size->first || bh != saved_size->second)
        throw orx::RuntimeError("render size reads " + std::to_string(bw) + "x" + std::to_string(bh) + ", expected " +
                                std::to_string(saved_size->first) + "x" + std::to_string(saved_size->second));
    } catch (const std::exception& e) {
      restored = false;
      _err("ORX-RST-004 Render size not restored after capture: " + failure_text(e));
    }
  }
  if (saved_safe) {
    try {
      rt.set("displaySafeFrames", *saved_safe);
    } catch (const std::exception&) {
      restored = false;
    }
  }
  if (token) {
    try {
      if (!orvex_visibility::grab_end(token)) restored = false;
    } catch (const std::exception& e) {
      restored = false;
      _err("ORX-VIS-003 Hide list not put back after capture: " + failure_text(e));
    }
  }
  if (!orvex_viewport::viewport_clean_end(clean)) restored = false;
  try {
    rt.call("redrawViews");
  } catch (const std::exception&) {
  }
  if (!restored) throw orx::RuntimeError("Viewport display settings restore failed");
  if (failure) std::rethrow_exception(failure);
  return result;
}

std::optional<bool> _save_flag() {
  try {
    return truth(rt.call("getSaveRequired"));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void _put_save_flag(std::optional<bool> was) {
  if (was && !*was) {
    try {
      rt.call("setSaveRequired", false);
    } catch (const std::exception&) {
    }
  }
}

std::string capture_camera_viewport(std::int64_t handle, const std::string& out_path) {
  _reset_capture_result();
  if (!HAS_MAX()) return "";
  const std::string h = std::to_string(handle);
  std::string result;
  std::vector<std::string> errors;
  CaptureStart start;
  orvex_errors::OutputFileStamp before;
  try {
    before = orvex_errors::output_file_state(out_path);
    const HostValue cam = start_capture(handle, start, errors);
    if (!cam.is_none()) {
      const auto [vw, vh] = _clean_camera_grab(cam, out_path);
      const std::string problem = orvex_errors::check_output_file(out_path, before);
      if (!problem.empty()) {
        errors.push_back(problem);
        _err("ORX-CAP-002 Viewport capture for camera " + h + ": " + problem + ": " + out_path);
      } else {
        result = out_path;
        _dbg("Captured viewport to " + out_path + " (" + std::to_string(vw) + "x" + std::to_string(vh) + ")");
      }
    }
  } catch (const std::exception& e) {
    errors.push_back(failure_text(e));
    _err("Failed to capture viewport for camera " + h + ": " + failure_text(e));
  }
  bool restored = true;
  if (start.touched) {
    restored = viewport_put_back(start.snap, start.same, errors, "ORX-RST-004 Viewport restore failed after capture for camera " + h);
    if (!restored) {
      result.clear();
      // Only a file this run wrote goes: an older file of the same name stays.
      try {
        const auto now = orvex_errors::output_file_state(out_path);
        if (now && now != before) std::filesystem::remove(out_path);
      } catch (const std::exception&) {
      }
    } else {
      _put_save_flag(start.save_before);
    }
  }
  st().last_capture = CaptureResult{!result.empty(), restored, errors};
  return result;
}

bool _esc_stop() {
  try {
    return orvex_viewport::esc_down();
  } catch (...) {
    return false;
  }
}

}  // namespace orvex_thumbnail
