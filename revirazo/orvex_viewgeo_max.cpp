// Scene cameras read on the host, cached per camera signature, and the soft objects in view.
#include "revirazo/orvex_viewgeo_max.h"

#include "core/orx_error.h"
#include "core/orx_loader.h"
#include "core/orx_numbers.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "revirazo/orvex_viewgeo.h"

#include <chrono>
#include <cmath>

namespace orvex_viewgeo_max {

using orvex_runtime::rt;
namespace rm = orvex_revirazo_max;
namespace vg = orvex_viewgeo;

namespace {

struct State {
  std::map<std::int64_t, std::pair<CameraSignature, orx::Json>> seen;
  SoftBoxes soft;
  std::map<std::int64_t, std::pair<CameraSignature, int>> soft_seen;
};

State* load() { return new State; }
State& st() { return orx::loader::state<State>("orvex_viewgeo_max", &load); }

// A camera number: NaN and infinities count as unreadable.
double finite(const HostValue& v, const char* what) {
  const double d = v.as_number();
  if (!std::isfinite(d)) throw orx::ValueError(std::string("the camera's ") + what + " is not a finite number");
  return d;
}

long long nearest(double x) {
  const std::optional<long long> i = orx::trunc_int(orvex_revirazo::round_half_even(x, 0));
  if (!i) throw orx::ValueError("a camera figure is out of range");
  return *i;
}

// The failure as a traceback folded onto one line.
std::string traceback(const std::exception& e) {
  return orx::one_line_report(e);
}

// Step 1 of both readers: no `geometry` (a missing attribute or no value) means no scene to
// read; a missing runtime reaches the caller.
bool has_geometry() {
  try {
    return !rt.get("geometry").is_none();
  } catch (const orvex_runtime::MissingAttribute&) {
    return false;
  }
}

long long ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
}

// A camera as both readers see it: its node, view, the scene sign and its signature.
struct Camera {
  HostValue node;
  double mm = 1.0;
  CameraView view;
  std::optional<rm::SceneSignature> scene;
  std::optional<CameraSignature> sig;
};

// None when the handle names no node.
std::optional<Camera> camera_of(std::int64_t handle) {
  Camera c;
  c.node = rt.call("getAnimByHandle", handle);
  if (c.node.is_none()) return std::nullopt;
  c.mm = rm::mm_per_unit();
  c.view = camera_view(c.node, c.mm);
  c.scene = rm::scene_sign();
  if (c.scene) c.sig = _signature(c.view.eye, c.view.fwd, c.view.near, c.view.tan_h, *c.scene);
  return c;
}

std::string dash(const orx::Json& v) {
  const std::string s = v.get<std::string>();
  return s.empty() ? "-" : s;
}

}  // namespace

std::map<std::int64_t, std::pair<CameraSignature, orx::Json>>& SEEN_() { return st().seen; }
SoftBoxes& SOFT_() { return st().soft; }
std::map<std::int64_t, std::pair<CameraSignature, int>>& SOFT_SEEN_() { return st().soft_seen; }

bool _has(const HostValue& node, const std::string& prop) {
  try {
    return rt.call("hasProperty", node, prop).as_bool();
  } catch (...) {
    return false;
  }
}

CameraView camera_view(const HostValue& node, double mm) {
  CameraView v;
  const HostValue tm = node.get("transform");
  const HostValue row4 = tm.get("row4"), row3 = tm.get("row3");
  v.eye = {finite(row4.get("x"), "position") * mm, finite(row4.get("y"), "position") * mm,
           finite(row4.get("z"), "position") * mm};
  v.fwd = {-finite(row3.get("x"), "direction"), -finite(row3.get("y"), "direction"), -finite(row3.get("z"), "direction")};
  for (const auto& [on, dist] : CLIP_PROPS_) {
    if (!_has(node, on)) continue;
    try {
      const HostValue sw = node.get(on);
      if (sw.is_bool() ? sw.as_bool() : (sw.is_number() && sw.as_number() != 0.0))
        v.near = std::max(finite(node.get(dist), "clip distance") * mm, 0.0);
    } catch (...) {
      v.near = 0.0;
    }
    break;
  }
  double fov = 50.0;
  try {
    fov = finite(node.get("fov"), "field of view");
  } catch (...) {
    fov = 50.0;
  }
  fov = std::clamp(fov, 5.0, 170.0);
  v.tan_h = std::tan(orvex_revirazo::radians(fov) / 2.0);
  double aspect = 1.5;
  try {
    const double w = finite(rt.get("renderWidth"), "render width"), h = finite(rt.get("renderHeight"), "render height");
    aspect = h == 0.0 ? 1.5 : w / h;
  } catch (...) {
    aspect = 1.5;
  }
  v.tan_v = aspect > 0.05 ? v.tan_h / aspect : v.tan_h / 1.5;
  return v;
}

CameraSignature _signature(const Vector& eye, const Vector& fwd, double near, double tan_h,
                           const rm::SceneSignature& scene) {
  using orvex_revirazo::round_half_even;
  CameraSignature s;
  s.eye = {nearest(eye.x), nearest(eye.y), nearest(eye.z)};
  s.fwd = {round_half_even(fwd.x, 3), round_half_even(fwd.y, 3), round_half_even(fwd.z, 3)};
  s.near = nearest(near);
  s.tan_h = round_half_even(tan_h, 3);
  s.scene = scene;
  return s;
}

std::optional<orx::Json> read_camera(std::int64_t handle) {
  if (!has_geometry()) return std::nullopt;
  std::shared_ptr<rm::MaxProbe> probe;
  try {
    const std::optional<Camera> cam = camera_of(handle);
    if (!cam) return std::nullopt;
    const HostValue& node = cam->node;
    const CameraView& view = cam->view;
    const std::optional<CameraSignature>& sig = cam->sig;
    auto& seen = SEEN_();
    if (sig)
      if (auto it = seen.find(handle); it != seen.end() && it->second.first == *sig) return orx::Json(it->second.second);

    const std::string label = vg::label_kind(orx::get(orvex_appdata::_get_app_data(node), vg::LABEL_KEY), view.eye);
    if (!label.empty()) {
      orx::Json result = vg::record_of(orx::Json{{"why", vg::WHY_LABEL}, {"label", label}});
      if (sig) seen[handle] = {*sig, result};
      orvex_log::_info("viewgeo: camera " + std::to_string(handle) + " label=" + label + " (kept from a suggested shot)");
      return result;
    }

    const auto t0 = std::chrono::steady_clock::now();
    const long long builds = rm::list_builds();
    probe = std::make_shared<rm::MaxProbe>();
    struct Release {
      std::shared_ptr<rm::MaxProbe>& p;
      ~Release() {
        if (p) p->release();
      }
    } release{probe};
    if (probe->items->empty()) return std::nullopt;
    const vg::ViewReading reading = vg::read(*probe, view.eye, view.fwd, view.near, view.tan_h, view.tan_v);
    orx::Json result = vg::record_of(reading);
    const std::string why = result["why"].get<std::string>();
    if (!vg::is_unsure(why) && sig) seen[handle] = {*sig, result};
    orvex_log::_info("viewgeo: camera " + std::to_string(handle) + " kind=" + dash(result["kind"]) + " why=" + why +
                     " lean=" + dash(result["lean"]) + " cover=" + std::to_string(result["cover"].get<long long>()) +
                     "/9 walls=" + std::to_string(result["walls"].get<long long>()) +
                     "/12 h_mm=" + std::to_string(result["h"].get<long long>()) +
                     " pitch=" + std::to_string(result["pitch"].get<long long>()) + " rays=" + std::to_string(reading.rays) +
                     " grids=" + std::to_string(probe->grid_builds) +
                     " list=" + (rm::list_builds() != builds ? "built" : "kept") + " ms=" + std::to_string(ms_since(t0)));
    return result;
  } catch (const std::exception& e) {
    orvex_log::_err("viewgeo: camera " + std::to_string(handle) + " not read: " + traceback(e));
    return std::nullopt;
  }
}

std::optional<int> soft_seen(std::int64_t handle) {
  if (!has_geometry()) return std::nullopt;
  try {
    const std::optional<Camera> cam = camera_of(handle);
    if (!cam) return std::nullopt;
    const CameraView& view = cam->view;
    const std::optional<rm::SceneSignature>& scene = cam->scene;
    const std::optional<CameraSignature>& sig = cam->sig;
    auto& cached = SOFT_SEEN_();
    if (sig)
      if (auto it = cached.find(handle); it != cached.end() && it->second.first == *sig) return it->second.second;
    SoftBoxes& soft = SOFT_();
    if (!scene || soft.sign != scene || !soft.boxes) {
      std::vector<orvex_revirazo::Box> boxes;
      for (const rm::ItemPtr& it : *rm::kept_list(cam->mm, scene).first)
        if (rm::is_soft(it->node)) boxes.push_back({it->lo, it->hi});
      soft.sign = scene;
      soft.boxes = std::move(boxes);
    }
    const int count = vg::soft_in_view(*soft.boxes, view.eye, view.fwd, view.tan_h, view.tan_v);
    if (sig) cached[handle] = {*sig, count};
    return count;
  } catch (const std::exception& e) {
    orvex_log::_err("viewgeo: scatters / proxies of camera " + std::to_string(handle) + " not read: " + traceback(e));
    return std::nullopt;
  }
}

void forget() {
  State& s = st();
  s.seen.clear();
  s.soft_seen.clear();
  s.soft = SoftBoxes{};
}

}  // namespace orvex_viewgeo_max
