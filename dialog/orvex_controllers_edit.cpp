// The camera editor's values: a camera's shared record, lens settings, resolution texts and
// aspect labels, the HUD text and summary line, storing resolution and guide, the shared
// default resolution and which camera the viewport shows.
#include "dialog/orvex_controllers.h"

#include "core/orx_error.h"
#include "core/orx_numbers.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"

#include <climits>
#include <cmath>

namespace orvex_controllers {

namespace {

// A record value in its plain text form (35.0 stays 35.0; a text as it stands).
std::string plain(const Json& v) { return v.is_string() ? v.get<std::string>() : orx::text_of(v); }

std::optional<int> whole_positive(const std::string& text) {
  const std::optional<long long> v = orx::py_int(Json(text));
  if (!v || *v <= 0 || *v > INT_MAX) return std::nullopt;
  return static_cast<int>(*v);
}

std::vector<std::string> split(const std::string& text, const std::string& sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + sep.size();
  }
}

std::string without_spaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

std::string kind_label(const std::string& cls) {
  if (cls == "Physical") return "Physical";
  if (cls == "VRayPhysicalCamera") return "V-Ray";
  if (cls == "CoronaCam") return "Corona";
  std::string out;
  std::size_t start = 0;
  for (std::size_t at; (at = cls.find("Camera", start)) != std::string::npos; start = at + 6)
    out += cls.substr(start, at - start);
  out += cls.substr(start);
  return out.empty() ? "Standard" : out;
}

}  // namespace

Json* CameraEditorController::_camera_payload(LegacyWidgetView& host, MaybeHandle handle) {
  if (!handle) return nullptr;
  if (auto* card = host._camera_cards.find(*handle)) {
    if (*card) return &(*card)->_payload;
  }
  for (Json& cam : host._all_cameras)
    if (orvex_host::handle_of(cam) == handle) return &cam;
  return nullptr;
}

bool CameraEditorController::set_lens(LegacyWidgetView& host, const std::string& key, const Json& value) {
  if (!host._selected_cam_handle) return false;
  const Handle handle = *host._selected_cam_handle;
  const std::optional<bool> written = orvex_core::set_camera_advanced_setting(handle, key, value);
  if (written == false) {
    host.show_status(tr_fill("status_camera_gone", {{"cam", QString::fromStdString(RecipeController::_camera_name(host, handle))}}));
    return false;
  }
  if (key == "focal_length") {
    if (Json* record = _camera_payload(host, handle)) {
      const std::optional<double> focal = orx::py_float(value);
      if (!focal) throw orx::ValueError("could not convert focal length to float: " + plain(value));
      (*record)["focal_length"] = orx::py_round(*focal, 1);
      if (auto* card = host._camera_cards.find(handle); card && *card) (*card)->refresh_tags();
    }
    if (orvex_core::get_active_camera_handle() == handle) host._update_hud();
  }
  try {
    ThumbnailController::recapture_when_idle(host, handle);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Lens change thumbnail refresh failed: ") + e.what());
  }
  return true;
}

std::optional<Resolution> CameraEditorController::_parse_resolution(const Json& camera) {
  const Json res = orx::get(camera, "resolution", "");
  const std::string text = plain(res);
  for (const char* sep : {"\u00d7", "x"}) {
    if (text.find(sep) == std::string::npos) continue;
    const std::vector<std::string> parts = split(without_spaces(text), sep);
    if (parts.size() != 2) continue;
    const std::optional<int> w = whole_positive(parts[0]);
    const std::optional<int> h = whole_positive(parts[1]);
    if (w && h) return Resolution{*w, *h};
  }
  return std::nullopt;
}

std::string CameraEditorController::aspect_label(long long width, long long height, const std::vector<Ratio>& ratios) {
  if (height != 0) {
    const double ratio = static_cast<double>(width) / static_cast<double>(height);
    for (const auto& [label, rw, rh] : ratios) {
      if (rh == 0) continue;
      if (std::fabs(ratio - rw / rh) < 0.01) return label;
    }
  }
  return std::to_string(width) + " x " + std::to_string(height);
}

std::string CameraEditorController::hud_text(const Json& camera) {
  if (!orx::truthy(camera)) return {};
  const std::string name = plain(orx::get(camera, "name", "Camera"));
  const std::string aspect = plain(orx::get(camera, "aspect", ""));
  const std::string focal = plain(orx::get(camera, "focal_length", ""));
  const std::string cls = plain(orx::get(camera, "class", "Camera"));
  return name + " | " + aspect + " | " + kind_label(cls) + " | " + focal + " mm";
}

std::optional<bool> CameraEditorController::commit_resolution(LegacyWidgetView& host, Handle handle, int width,
                                                              int height) {
  if (host.is_auto_sync_on() && orvex_core::get_active_camera_handle() == handle)
    return orvex_core::set_camera_resolution(handle, width, height);
  return orvex_core::_save_camera_resolution(handle, width, height);
}

std::optional<bool> CameraEditorController::commit_guide(LegacyWidgetView& host, Handle handle,
                                                         const std::string& guide) {
  const std::optional<bool> stored = orvex_core::set_camera_guide(handle, guide);
  // A guide the store refused stays out of the records, so cards and summaries keep showing
  // what the camera really holds.
  if (stored == false) return stored;
  if (auto* card = host._camera_cards.find(handle); card && *card) (*card)->_payload["guide"] = guide;
  for (Json& cam : host._all_cameras)
    if (orvex_host::handle_of(cam) == handle) cam["guide"] = guide;
  return stored;
}

std::optional<Resolution> CameraEditorController::_default_resolution(LegacyWidgetView& host) {
  try {
    return host.output_settings().res_fallback;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

Json CameraEditorController::summary(const Json& camera) {
  Json out = Json::object();
  if (!orx::truthy(camera)) {
    out["name"] = "";
    out["meta"] = "";
    return out;
  }
  std::string meta;
  auto add = [&](const std::string& part) { meta += (meta.empty() ? "" : " \u00b7 ") + part; };
  if (orx::truthy(orx::get(camera, "class"))) add(plain(camera["class"]));
  if (orx::truthy(orx::get(camera, "focal_length"))) add(plain(camera["focal_length"]) + " mm");
  if (orx::truthy(orx::get(camera, "resolution"))) add(plain(camera["resolution"]));
  if (orx::truthy(orx::get(camera, "aspect"))) add(plain(camera["aspect"]));
  out["name"] = plain(orx::get(camera, "name", ""));
  out["meta"] = meta;
  return out;
}

MaybeHandle CameraEditorController::displayed_handle(MaybeHandle prefer) {
  if (const MaybeHandle active = orvex_core::get_active_camera_handle()) return active;
  return orvex_core::get_displayed_camera_handle(prefer);
}

}  // namespace orvex_controllers
