// Thumbnail captures for the dialog: the normalised result, the user's recapture, fresh
// thumbnails, the selected camera's preview and its recapture once the viewport is idle,
// images made elsewhere taken as thumbnails, and the batch's quick viewport export.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_p.h"

#include "foundation/orvex_log.h"
#include "scene/orvex_core_scene.h"

#include <QImage>

#include <filesystem>

namespace orvex_controllers {

std::string ThumbnailController::capture_thumbnail(Handle handle, const std::string& temp_dir, bool fit_f10) {
  return detail::capture_thumbnail(handle, temp_dir, fit_f10);
}

Json ThumbnailController::capture_thumbnail_result(Handle handle, const std::string& temp_dir, bool fit_f10) {
  const std::string path = capture_thumbnail(handle, temp_dir, fit_f10);
  return _OperationResultAdapter::capture(path, detail::capture_last_result());
}

std::string ThumbnailController::capture_active(Handle handle, const std::string& temp_dir) {
  return detail::capture_active(handle, temp_dir);
}

Json ThumbnailController::capture_result_for_host(View& host, Handle handle, bool manual, bool background,
                                                  bool fit_f10) {
  if (detail::flag(host._thumbnail_recovery_locked, false)) {
    return _failed_capture("ORX-RST-004", false, "Viewport recovery is required before another capture");
  }
  const std::string dir = _capture_dir(host, manual);
  if (dir.empty()) return _failed_capture("ORX-CAP-002", true, "Thumbnail cache scope is unavailable");
  if (background) host._thumb_attempted = detail::number(host._thumb_attempted, 0) + 1;
  Json result;
  try {
    result = capture_thumbnail_result(handle, dir, fit_f10);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("ORX-CAP-002 Thumbnail capture failed: ") + e.what());
    result = _failed_capture("ORX-CAP-002", true, e.what());
  }
  if (orx::get(result, "scene_safe", true) != false) return result;
  _unsafe_restore(host, handle, detail::card_name(host, handle), background);
  return result;
}

std::string ThumbnailController::capture_for_host(View& host, Handle handle, bool manual) {
  const Json result = capture_result_for_host(host, handle, manual);
  return orx::get(result, "ok") == true ? text_form(orx::get(result, "value")) : std::string();
}

std::string ThumbnailController::capture_active_for_host(View& host, Handle handle, bool manual) {
  if (detail::flag(host._thumbnail_recovery_locked, false)) return {};
  const std::string dir = _capture_dir(host, manual);
  const std::string path = dir.empty() ? std::string() : capture_active(handle, dir);
  Json diagnostics = Json::object();
  if (!dir.empty()) {
    try {
      diagnostics = detail::capture_last_result();
    } catch (const std::exception&) {
      diagnostics = Json::object();
    }
  }
  if (orx::get(diagnostics, "viewport_restore_ok") == false) {
    _unsafe_restore(host, handle, detail::card_name(host, handle));
    return {};
  }
  if (!path.empty() && detail::flag(host._thumbnail_watcher_trusted, false)) {
    mark_stale(host, handle, false);
    persist(host, handle, path);
  }
  return path;
}

bool ThumbnailController::update_thumbnail(View& host, Handle handle, const Json& camera) {
  host._hero_capture_gen = detail::number(host._hero_capture_gen, 0) + 1;
  if (host.offers_center_view()) {
    host.center_show_viewport(handle);
  } else {
    drop_test_render(host, handle);
  }
  dequeue(host, handle);
  const Json result = capture_result_for_host(host, handle, true);
  std::string name = text_form(orx::get(camera, "name"));
  if (name.empty()) name = "Camera";
  if (orx::get(result, "ok") != true) {
    std::string code = text_form(orx::get(result, "code"));
    if (code.empty()) code = "ORX-CAP-002";
    orvex_log::_err(code + " Update Preview failed for camera " + std::to_string(handle) + ": " +
                    detail::joined_errors(result));
    const bool safe = orx::get(result, "scene_safe", true) != false;
    host.show_status(detail::cam_text(safe ? "status_thumb_failed" : "status_thumb_restore_failed", name));
    return false;
  }
  const std::string path = text_form(orx::get(result, "value"));
  const bool trusted = detail::flag(host._thumbnail_watcher_trusted, false);
  if (!trusted) {
    if (!host._thumbnail_manual_paths) host._thumbnail_manual_paths.emplace();
    (*host._thumbnail_manual_paths)[handle] = {detail::number(host._refresh_gen, 0), path};
  }
  if (auto* card = detail::card_of(host._camera_cards, handle)) card->set_preview(QString::fromStdString(path));
  mark_stale(host, handle, false);
  if (trusted) persist(host, handle, path);
  if (host._selected_cam_handle == handle && host.has_hero()) {
    std::string cls = text_form(orx::get(camera, "class"));
    if (cls.empty()) cls = "Camera";
    host.hero_show_item(QString::fromStdString(path), QString::fromStdString(cls));
    mark_hero(host, handle);
  }
  host.show_status(detail::cam_text("status_thumb_updated", name));
  return true;
}

void ThumbnailController::_unsafe_restore(View& host, Handle handle, const std::string& camera_name, bool background) {
  host._thumbnail_recovery_locked = true;
  _stop_queue(host);
  host._thumbnail_queue.clear();
  host.show_status(detail::cam_text(
      background ? "status_thumb_background_restore_failed" : "status_thumb_restore_failed", camera_name));
  try {
    host._sync_active_camera_indicator();
  } catch (const std::exception&) {
    // the dialog's widgets are already gone
  }
  orvex_log::_err("ORX-RST-004 Thumbnail automation stopped for camera " + std::to_string(handle));
}

void ThumbnailController::note_fresh(View& host, Handle handle, const std::string& path) {
  if (path.empty() || !detail::is_file(path)) return;
  if (!detail::flag(host._thumbnail_watcher_trusted, true)) {
    if (!host._thumbnail_manual_paths) host._thumbnail_manual_paths.emplace();
    (*host._thumbnail_manual_paths)[handle] = {detail::number(host._refresh_gen, 0), path};
  }
  mark_stale(host, handle, preview_on());
  dequeue(host, handle);
  auto* card = detail::card_of(host._camera_cards, handle);
  if (card) card->set_preview(QString::fromStdString(path));
  if (host._selected_cam_handle == handle) {
    host._hero_capture_gen = detail::number(host._hero_capture_gen, 0) + 1;
    std::string cls = card ? text_form(orx::get(card->_payload, "class")) : std::string();
    if (cls.empty()) cls = "Camera";
    if (host.has_hero()) host.hero_show_item(QString::fromStdString(path), QString::fromStdString(cls));
    mark_hero(host, handle);
  }
  persist(host, handle, path);
}

bool ThumbnailController::refresh_selected(View& host, Handle handle, const std::optional<Json>& camera) {
  if (_batch_blocked(host) || detail::flag(host._thumbnail_recovery_locked, false)) {
    mark_hero(host, handle);
    return false;
  }
  const long long generation = detail::number(host._hero_capture_gen, 0) + 1;
  host._hero_capture_gen = generation;
  mark_hero(host, handle, true);
  defer(context_of(host), HERO_DELAY_MS, [h = &host, handle, generation, camera] {
    if (detail::number(h->_hero_capture_gen, -1) != generation) return;
    if (h->_selected_cam_handle != handle) return;
    _capture_selected(*h, handle, camera);
  });
  return true;
}

bool ThumbnailController::_capture_selected(View& host, Handle handle, const std::optional<Json>&) {
  if (_batch_blocked(host) || !detail::card_of(host._camera_cards, handle)) {
    mark_hero(host, handle);
    return false;
  }
  const Json result = capture_result_for_host(host, handle, true);
  const std::string path = text_form(orx::get(result, "value"));
  if (orx::get(result, "ok") == true && !path.empty()) {
    note_fresh(host, handle, path);
    return true;
  }
  std::string code = text_form(orx::get(result, "code"));
  if (code.empty()) code = "ORX-CAP-002";
  orvex_log::_err(code + " Preview capture failed for camera " + std::to_string(handle) + ": " +
                  detail::joined_errors(result));
  if (host.has_hero() && host.hero_has_image()) mark_stale(host, handle);
  mark_hero(host, handle);
  return false;
}

bool ThumbnailController::recapture_when_idle(View& host, std::optional<Handle> handle) {
  if (!handle || host._selected_cam_handle != handle) return false;
  mark_stale(host, *handle);
  mark_hero(host, *handle);
  const long long generation = detail::number(host._hero_capture_gen, 0) + 1;
  host._hero_capture_gen = generation;
  note_max_look(host);
  _schedule_recapture_check(host, *handle, generation, 0);
  return true;
}

void ThumbnailController::_schedule_recapture_check(View& host, Handle handle, long long generation, int attempt) {
  defer(context_of(host), IDLE_RECAPTURE_MS, [h = &host, handle, generation, attempt] {
    if (detail::number(h->_hero_capture_gen, -1) != generation) return;
    if (h->_selected_cam_handle != handle) return;
    if (_batch_blocked(*h) || detail::flag(h->_thumbnail_recovery_locked, false)) return;
    if (max_quiet(*h)) {
      _capture_selected(*h, handle);
    } else if (attempt < IDLE_RECAPTURE_TRIES) {
      _schedule_recapture_check(*h, handle, generation, attempt + 1);
    }
  });
}

Json ThumbnailController::capture_batch(const Json& out_path, const Json& out_format, bool use_subfolder) {
  return orvex_core::batch_capture(out_path, out_format, use_subfolder);
}

std::string ThumbnailController::adopt_image(View& host, Handle handle, const std::string& src_path, int max_width) {
  if (src_path.empty() || !detail::is_file(src_path) || !ensure_scene_scope(host)) return {};
  const std::string target = cache_path(detail::text(host.temp_dir), handle);
  const std::string temp =
      detail::text(host.temp_dir) + "/_adopt_" + std::to_string(handle) + "_" + new_id() + ".png";
  try {
    QImage image(QString::fromStdString(src_path));
    if (image.isNull()) return {};
    if (image.width() > max_width) image = image.scaledToWidth(max_width, Qt::SmoothTransformation);
    if (!image.save(QString::fromStdString(temp), "PNG") || !detail::is_file(temp)) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);  // a half-written file must not stay in the cache folder
      return {};
    }
    // The cache file is only ever replaced whole: readers see the old picture or the new one.
    std::filesystem::rename(temp, target);
  } catch (const std::exception& e) {
    orvex_log::_err("Thumbnail hand-over failed for " + std::to_string(handle) + ": " + e.what());
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return {};
  }
  note_fresh(host, handle, target);
  return target;
}

}  // namespace orvex_controllers
