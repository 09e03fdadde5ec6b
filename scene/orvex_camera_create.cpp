// A new camera from the active view: one host script makes, places, aims and lenses it (and
// puts it on a layer) inside one undo step together with the scene's exposure; the camera is
// then found again by its name and its class compared with the one asked for.
#include "core/orx_error.h"
#include "foundation/orvex_errors.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_camera_p.h"
#include "scene/orx_host_undo.h"

namespace orvex_camera {

using namespace detail;
using orvex_log::_dbg;
using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;

const std::array<std::string_view, 5> CREATE_SCRIPT_PIECES_{
    R"MXS((
	local view_type = viewport.getType()
	local c = undefined
	local type_idx = )MXS",
    R"MXS(
	case type_idx of
	(
		1: (try (c = Physical()) catch ())
		2: (try (c = CoronaCam()) catch (); if c == undefined do try (c = Physical()) catch ())
		3: (try (c = VRayPhysicalCamera()) catch (); if c == undefined do try (c = Physical()) catch ())
		default: ()
	)
	if c == undefined do c = Freecamera()
	c.name = uniqueName ")MXS",
    R"MXS("
	try (if isProperty c #targeted and c.targeted do c.targeted = false) catch ()
	c.transform = inverse (viewport.getTM())
	if view_type == #view_persp_user do c.fov = viewport.getFOV()
	if view_type == #view_persp_user or view_type == #view_camera do
	(
		local vfov = viewport.getFOV()
		local fdist = try (viewport.GetFocalDistance()) catch (0.0)
		if fdist != undefined and fdist > 0.0 do
			try (if isProperty c #target_distance then c.target_distance = fdist else if isProperty c #targetDistance do c.targetDistance = fdist) catch ()
		try (if isProperty c #targeted then c.targeted = true else if isProperty c #type do c.type = #target) catch ()
		if vfov > 0.5 and vfov < 179.0 do
		(
			local half = tan (vfov / 2.0)
			local kind = if classOf c == Physical then 1 else if isProperty c #film_width and isProperty c #focal_length and isProperty c #target_distance then 2 else 0
			if kind == 0 then try (c.fov = vfov) catch ()
			else try
			(
				local fw = if kind == 1 then c.film_width_mm else c.film_width
				local fl = fw / (2.0 * half)
				local d = c.target_distance / (units.decodeValue "1mm")
				if d > 1.0 do fl = fl * d / (d + fl)
				c.specify_fov = false
				if kind == 1 then c.focal_length_mm = fl else c.focal_length = fl
				local real = c.fov
				if real > 0.5 and real < 179.0 and abs (real - vfov) > 0.001 do
				(
					fl = fl * (tan (real / 2.0)) / half
					if kind == 1 then c.focal_length_mm = fl else c.focal_length = fl
				)
			)
			catch ()
		)
	)
	if )MXS",
    R"MXS( == 1 do
	(
		local layer_name = ")MXS",
    R"MXS("
		local lyr = LayerManager.getLayerFromName layer_name
		if lyr == undefined do lyr = LayerManager.newLayerFromName layer_name
		lyr.addNode c
		if c.target != undefined do lyr.addNode c.target
	)
	c.name
))MXS",
};

std::string requested_camera_class(long long cam_type_idx) {
  switch (cam_type_idx) {
    case 1: return "Physical";
    case 2: return "CoronaCam";
    case 3: return "VRayPhysicalCamera";
    default: return "Freecamera";
  }
}

std::string mxs_escape(std::string_view text) {
  std::string doubled;
  for (char ch : text) {
    if (ch == '\\') doubled += '\\';
    doubled += ch;
  }
  std::string out;
  for (char ch : doubled) {
    if (ch == '"') out += '\\';
    out += ch;
  }
  return out;
}

std::string _create_camera_script(long long cam_type_idx, std::string_view base_name, bool use_layer,
                                  std::string_view layer_name) {
  const auto& p = CREATE_SCRIPT_PIECES_;
  std::string s(p[0]);
  s += std::to_string(cam_type_idx);
  s += p[1];
  s += mxs_escape(base_name);
  s += p[2];
  s += use_layer ? "1" : "0";
  s += p[3];
  s += mxs_escape(layer_name);
  s += p[4];
  return s;
}

namespace {

Json failed(const std::string& message) {
  return orvex_errors::_operation_result({.code = "ORX-CAM-001", .message = message});
}

}  // namespace

Json _create_camera_from_active_view_result(long long cam_type_idx, bool use_layer, std::string_view layer_name,
                                            std::string_view base_name) {
  const std::string requested = requested_camera_class(cam_type_idx);
  if (!HAS_MAX()) {
    _dbg("Simulating camera creation from active view (no Max environment)");
    return orvex_errors::_operation_result({.ok = true,
                                            .changed = true,
                                            .data = Json{{"name", "Simulated_Camera_01"},
                                                         {"handle", nullptr},
                                                         {"requested_type", requested},
                                                         {"actual_type", requested},
                                                         {"fallback", false}}});
  }
  try {
    HostValue made;
    {
      orx::HostUndoBlock undo(CREATE_UNDO_LABEL);
      made = rt.execute(_create_camera_script(cam_type_idx, base_name, use_layer, layer_name));
      const std::string made_name = made.is_none() ? "" : (made.is_string() ? made.as_string() : made.text());
      if (!made_name.empty()) {
        try {
          take_scene_exposure(rt.call("getNodeByName", made_name));
        } catch (const std::exception& e) {
          _err("Exposure not taken from the scene: " + failure_text(e));
        }
      }
    }
    const std::string name = made.is_none() ? "" : (made.is_string() ? made.as_string() : made.text());
    HostValue node;
    std::optional<std::int64_t> handle;
    if (!name.empty()) handle = get_camera_handle_by_name(name);
    if (handle) node = rt.call("getAnimByHandle", *handle);
    if (name.empty() || !handle || node.is_none() || is_deleted(node)) {
      const std::string msg = "Created camera could not be resolved in the scene";
      _err("ORX-CAM-001 " + msg + ": '" + name + "'");
      return failed(msg);
    }
    const std::string actual = class_text(node);
    const bool fallback = actual != requested && !(requested == "Freecamera" && actual == "Targetcamera");
    Json warnings = Json::array();
    if (fallback) warnings.push_back("Requested " + requested + "; created fallback " + actual);
    _dbg("Created camera: " + name + " handle=" + std::to_string(*handle) + " requested=" + requested +
         " actual=" + actual);
    return orvex_errors::_operation_result({.ok = true,
                                            .changed = true,
                                            .data = Json{{"name", name},
                                                         {"handle", *handle},
                                                         {"requested_type", requested},
                                                         {"actual_type", actual},
                                                         {"fallback", fallback}},
                                            .warnings = warnings});
  } catch (const std::exception& e) {
    _err("Failed to create camera from view: " + failure_text(e));
    _err(orx::type_name_of(e) + ": " + failure_text(e));
    return failed(failure_text(e));
  }
}

std::pair<bool, std::string> create_camera_from_active_view(long long cam_type_idx, bool use_layer,
                                                            std::string_view layer_name, std::string_view base_name) {
  const Json r = _create_camera_from_active_view_result(cam_type_idx, use_layer, layer_name, base_name);
  if (orx::truthy(orx::get(r, "ok"))) {
    const Json name = orx::get(orx::get(r, "data"), "name", "");
    return {true, name.is_string() ? name.get<std::string>() : std::string()};
  }
  const Json msg = orx::get(r, "message");
  return {false, msg.is_string() ? msg.get<std::string>() : std::string("Camera creation failed")};
}

}  // namespace orvex_camera
