// The selected and the active camera: a card click fills the editor for its camera without
// moving the viewport; viewing a camera switches the viewport and marks it active with its
// overlay and render size; in live view the selection follows the viewport.
#include "dialog/orvex_controllers.h"

#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"

#include <QFileInfo>

#include <climits>

namespace orvex_controllers {

namespace {

std::string text_or(const Json& cam, const char* key, const std::string& fallback) {
  const Json v = orx::get(cam, key);
  if (v.is_null()) return fallback;
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

QString qtext_or(const Json& cam, const char* key, const std::string& fallback) {
  return QString::fromStdString(text_or(cam, key, fallback));
}

Handle required_handle(const Json& cam) {
  const MaybeHandle handle = orvex_host::handle_of(cam);
  if (!handle) throw orx::KeyError("'handle'");
  return *handle;
}

std::optional<int> as_int(long long v) {
  if (v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}

// A scene size as a pair of ints; none when a side is out of the int range.
std::optional<Resolution> int_pair(long long w, long long h) {
  const auto iw = as_int(w), ih = as_int(h);
  if (!iw || !ih) return std::nullopt;
  return Resolution{*iw, *ih};
}

// The record's own resolution as the editor reads it: the first separator the text holds
// decides; (0, 0) when that split or its numbers fail.
Resolution editor_parse(const Json& cam) {
  const std::string text = text_or(cam, "resolution", "");
  if (text.empty()) return {0, 0};
  for (const char* sep : {"\u00d7", "x"}) {
    if (text.find(sep) == std::string::npos) continue;
    std::string bare = text;
    std::erase(bare, ' ');
    const std::size_t at = bare.find(sep);
    if (bare.find(sep, at + std::string(sep).size()) != std::string::npos) return {0, 0};
    const auto w = orx::py_int(Json(bare.substr(0, at)));
    const auto h = orx::py_int(Json(bare.substr(at + std::string(sep).size())));
    if (!w || !h) return {0, 0};
    return int_pair(*w, *h).value_or(Resolution{0, 0});
  }
  return {0, 0};
}

}  // namespace

// ---- Active camera and live follow ----------------------------------------------------------

void CameraEditorController::apply_active_state(LegacyWidgetView& host, MaybeHandle handle, bool sync_resolution) {
  const MaybeHandle previous = host._active_camera_handle;
  host._active_camera_handle = handle;
  // A card is active exactly when its handle is the one last given here (the list gives new
  // cards the same rule), so only the previous camera's card and the new one's can change;
  // the rest of a long list is left alone. The new card goes first: showing its badge lays out
  // every ancestor at once, which is cheap only before the old card's restyle has marked the
  // whole list for a new layout.
  for (const MaybeHandle& h : {handle, previous})
    if (h)
      if (auto* card = host._camera_cards.find(*h); card && *card) (*card)->set_active(*h == handle);
  const Json* camera = _camera_payload(host, handle);
  const Json record = camera ? *camera : Json();
  const std::string guide = orx::truthy(record) ? text_or(record, "guide", "Off") : std::string("Off");
  const bool show = handle && host.is_hud_on();
  orvex_core::update_viewport_overlay(guide, show, show ? hud_text(record) : std::string());
  if (!sync_resolution || !handle || !host.is_auto_sync_on()) return;

  std::optional<Resolution> res;
  if (handle == host._selected_cam_handle) {
    try {
      res = host.editor_resolution();
    } catch (const std::exception&) {
      res.reset();
    }
  }
  if (!res) res = _parse_resolution(record);
  if (!res) {
    const auto [w, h] = orvex_core::get_camera_resolution(*handle);
    res = int_pair(w, h);
    const std::optional<Resolution> fallback = _default_resolution(host);
    if (fallback && !orx::truthy(orx::get(record, "resolution"))) res = fallback;
  }
  if (res && res->first > 0 && res->second > 0) orvex_core::_sync_render_resolution(*handle, res->first, res->second);
}

bool CameraEditorController::follow_viewport(LegacyWidgetView& host, MaybeHandle previous, MaybeHandle handle) {
  if (!handle || handle == host._selected_cam_handle) return false;
  if (!host.is_live_view_on()) return false;
  auto* found = host._camera_cards.find(*handle);
  orvex_widgets::CameraCard* card = found ? found->data() : nullptr;
  if (!card || (previous && !host._camera_cards.contains(*previous))) return false;
  if (host._batch_ui_locked || orvex_core::batch_is_running() || host._thumbnail_recovery_locked.value_or(false))
    return false;
  try {
    if (preview_services().is_active() && !preview_services().is_vis_only()) return false;
  } catch (const std::exception&) {
    return false;
  }
  if (host.is_typing_in_dialog()) return false;
  Json payload = orx::truthy(card->_payload) ? card->_payload : Json{{"handle", *handle}};
  if (!handle_card_clicked(host, payload, false)) return false;
  host.ensure_card_visible(card);
  host.show_status(tr_fill("status_live_follow", {{"cam", qtext_or(payload, "name", "Camera")}}));
  if (host.visibility_controller()) VisibilityController::on_view(host, *handle);
  return true;
}

// ---- Card selection and camera view ---------------------------------------------------------

bool CameraEditorController::handle_card_clicked(LegacyWidgetView& host, const Json& cam, bool force_lazy) {
  orvex_log::_dbg("UI Action: Camera card CLICKED: " + orx::text_of(orx::get(cam, "name")) +
                  " (handle: " + orx::text_of(orx::get(cam, "handle")) + ")");
  const Handle handle = required_handle(cam);
  if (!RecipeController::guard_camera_change(host, handle)) return false;
  if (host._selected_cam_handle && host._selected_cam_handle != handle) host._flush_pending_resolution_update();
  if (host._selected_cam_handle) {
    if (auto* old = host._camera_cards.find(*host._selected_cam_handle); old && *old) (*old)->set_selected(false);
  }
  host._selected_cam_handle = handle;
  host._mark_onboarding_step("select");
  host.set_camera_actions_enabled(true);
  auto* found = host._camera_cards.find(handle);
  orvex_widgets::CameraCard* card = found ? found->data() : nullptr;
  if (card) card->set_selected(true);

  const QString cls = qtext_or(cam, "class", "Unknown Camera");
  const std::string thumb = ThumbnailController::cache_path_for_host(host, handle);
  if (!thumb.empty() && QFileInfo(QString::fromStdString(thumb)).isFile()) {
    if (card) card->set_preview(QString::fromStdString(thumb));
    host.hero_show_item(QString::fromStdString(thumb), cls);
  } else {
    host.hero_show_placeholder();
  }

  try {
    Resolution res = editor_parse(cam);
    if (res.first <= 0 || res.second <= 0) {
      const auto [w, h] = orvex_core::get_camera_resolution(handle);
      res = int_pair(w, h).value_or(Resolution{0, 0});
      if (const auto fallback = _default_resolution(host)) res = *fallback;
      host.show_editor_resolution(res.first, res.second, true);
    } else {
      host.show_editor_resolution(res.first, res.second);
    }
  } catch (const std::exception&) {
    // The editor keeps what it showed.
  }
  try {
    host.show_editor_guide(qtext_or(cam, "guide", "Off"));
  } catch (const std::exception&) {
  }

  try {
    host._selected_cam_name = text_or(cam, "name", "");
    const Json app = orx::truthy(orx::get(cam, "_appdata")) ? cam["_appdata"] : Json::object();
    host._update_selected_summary(cam);
    host._update_recipe_summary(app);
    const auto number = [&](const char* key, double fallback) {
      return orx::py_float(orx::get(app, key, fallback)).value_or(fallback);
    };
    host.show_recipe_editor(orx::truthy(orx::get(app, "env_override")), qtext_or(app, "env_hdri_path", ""),
                            number("env_rotation", 0.0), number("env_intensity", 1.0),
                            orx::truthy(orx::get(app, "vis_override")));
    if (host.visibility_controller()) VisibilityController::refresh(host, handle);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Failed to load recipe into panel: ") + e.what());
  }

  host._build_dynamic_panel(handle);
  if (force_lazy) {
    host.show_status(tr_fill("status_camera_selected", {{"cam", qtext_or(cam, "name", "Camera")}}));
    ThumbnailController::refresh_selected(host, handle, cam);
  } else {
    ThumbnailController::mark_hero(host, handle);
    if (ThumbnailController::is_stale(host, handle)) ThumbnailController::enqueue(host, handle, true);
  }
  refresh_shift_fix(host);
  return true;
}

bool CameraEditorController::view_camera(LegacyWidgetView& host, const Json& cam, bool live) {
  const Handle handle = required_handle(cam);
  if (!RecipeController::guard_camera_change(host, handle)) return false;
  if (live) {
    orvex_core::select_camera(handle, false, false, true);
  } else {
    orvex_core::select_camera(handle);
  }
  const QString name = qtext_or(cam, "name", "Camera");
  if (orvex_core::get_active_camera_handle() != handle) {
    orvex_log::_err("View switch was not confirmed for camera handle " + std::to_string(handle));
    host.show_status(tr_fill(live ? "status_camera_selected" : "status_view_failed", {{"cam", name}}));
    return false;
  }
  apply_active_state(host, handle, true);
  if (host.visibility_controller()) VisibilityController::on_view(host, handle);
  host._mark_onboarding_step("view");
  if (live) {
    host._sync_safe_frame_button();
    host.show_status(tr_fill("status_live_view", {{"cam", name}}));
    return true;
  }
  host._hero_capture_gen = host._hero_capture_gen.value_or(0) + 1;
  const std::string path = ThumbnailController::capture_for_host(host, handle, false);
  if (!path.empty() && host._thumbnail_watcher_trusted.value_or(false)) {
    ThumbnailController::note_fresh(host, handle, path);
  } else if (!path.empty()) {
    if (auto* card = host._camera_cards.find(handle); card && *card) {
      (*card)->set_preview(QString::fromStdString(path));
      if (host._selected_cam_handle == handle)
        host.hero_show_item(QString::fromStdString(path), qtext_or(cam, "class", "Unknown Camera"));
    }
  }
  host._sync_safe_frame_button();
  host.show_status(tr_fill("status_camera_active", {{"cam", name}}));
  return true;
}

}  // namespace orvex_controllers
