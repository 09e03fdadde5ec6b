// Kept shots become scene cameras: named by shot kind, exposure copied from a camera of the
// class, the frame applied, a view label stored, on the cameras' layer, all in one undo step.
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "revirazo/orvex_revirazo_max_p.h"
#include "revirazo/orvex_viewgeo.h"
#include "scene/orvex_camera.h"
#include "scene/orx_host_undo.h"

namespace orvex_revirazo_max {

using orvex_runtime::rt;
using namespace detail;

orx::Json shot_record(const PlannedShot& shot) {
  orx::Json r = orx::Json::object();
  if (shot.of) r["of"] = *shot.of;
  r["eye"] = orx::Json::array({shot.eye.x, shot.eye.y, shot.eye.z});
  r["through_wall"] = shot.through_wall;
  if (shot.alt) r["alt"] = *shot.alt;
  if (shot.kind) r["kind"] = *shot.kind;
  return r;
}

namespace {

std::string tag_of(const std::string& key, const PlannedShot& shot) {
  const std::string of = shot.of && !shot.of->empty() ? *shot.of : key;
  std::string tag = "View";
  for (const auto& [k, t] : SHOT_TAGS)
    if (k == of) tag = t;
  if (shot.alt && !shot.alt->empty()) tag += "_Alt";
  return tag;
}

}  // namespace

std::vector<KeptCamera> keep_shots(const std::vector<std::pair<std::string, PlannedShot>>& items,
                                   const std::string& cam_class, const std::string& prefix,
                                   const std::string& layer_name, bool use_layer, const std::string& mode) {
  const double mm = mm_per_unit();
  const std::string cls = camera_class_available(cam_class) ? cam_class : "Physical";
  const HostValue ctor = rt.get(camera_type(cls).ctor);
  if (!ctor.is_callable()) throw orx::TypeError("the camera class " + cls + " cannot be made");
  const HostValue reference = orvex_camera::exposure_reference(cls);

  std::vector<KeptCamera> out;
  std::vector<HostValue> made;
  bool made_layer = false;
  orx::HostUndoBlock block("Orvex: Keep Camera Angles");
  try {
    HostValue layer;
    if (use_layer) {
      const HostValue manager = rt.get("LayerManager");
      layer = manager.get("getLayerFromName").call(layer_name);
      if (layer.is_none() || (layer.is_bool() && !layer.as_bool())) {
        layer = manager.get("newLayerFromName").call(layer_name);
        made_layer = true;
      }
    }
    for (const auto& [key, shot] : items) {
      const HostValue cam = ctor.call();
      made.push_back(cam);
      cam.set("name", rt.call("uniqueName", prefix + tag_of(key, shot) + "_"));
      if (!reference.is_none()) orvex_camera::copy_exposure(reference, cam);
      _apply_frame(cam, cls, orvex_revirazo::camera_frame(shot), mm, true);
      try {
        orx::Json label = orx::Json::object();
        label[orvex_viewgeo::LABEL_KEY] = orvex_viewgeo::keep_label(key, shot_record(shot), mode);
        orvex_appdata::_set_app_data(cam, label);
      } catch (const std::exception& e) {
        orvex_log::_err(std::string("Smart camera label not written: ") + e.what());
      }
      if (!layer.is_none()) layer.get("addNode").call(cam);
      out.push_back({whole(rt.call("getHandleByAnim", cam), "handle"), cam.get("name").text(), shot});
    }
  } catch (...) {
    // The dialog tells the user that the scene is unchanged: take back, inside the same undo
    // step, every camera made so far and the layer made for them.
    for (const HostValue& cam : made) {
      try {
        if (!rt.call("isDeleted", cam).as_bool()) rt.call("delete", cam);
      } catch (...) {
      }
    }
    if (made_layer) {
      try {
        rt.get("LayerManager").get("deleteLayerByName").call(layer_name);
      } catch (...) {
      }
    }
    throw;
  }
  return out;
}

}  // namespace orvex_revirazo_max
