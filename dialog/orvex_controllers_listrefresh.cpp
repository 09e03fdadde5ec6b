// The camera list refresh: the scene's cameras in display order, rebuilt in timed chunks behind
// the progress bar or updated in place, each card with a cached or kept thumbnail or queued.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_p.h"

#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"

namespace orvex_controllers {

namespace {

CameraListServices& list_services() {
  static CameraListServices s;
  return s;
}

const QString kList = QStringLiteral("list");

QString loading_text(long long done, long long total) {
  return orvex_host::fill(orvex_i18n::tq("status_list_loading"),
                          {{"done", QString::number(done)}, {"total", QString::number(total)}});
}

QString cameras_text(long long n) {
  return orvex_host::fill(orvex_i18n::tq("status_cameras"), {{"n", QString::number(n)}});
}

// The dialog's painting off for the duration of `body`, on again also when it fails.
template <class Body>
void without_painting(View& host, Body&& body) {
  QWidget* dialog = host.dialog_widget();
  dialog->setUpdatesEnabled(false);
  try {
    body();
  } catch (...) {
    dialog->setUpdatesEnabled(true);
    throw;
  }
  dialog->setUpdatesEnabled(true);
}

}  // namespace

void set_camera_list_services_for_tests(CameraListServices services) { list_services() = std::move(services); }

namespace detail {

std::vector<Json> scene_cameras() {
  const Json cams = list_services().scene_cameras ? list_services().scene_cameras() : orvex_core::get_scene_cameras();
  return cams.is_array() ? cams.get<std::vector<Json>>() : std::vector<Json>{};
}

std::optional<Handle> active_camera() {
  return list_services().active_camera ? list_services().active_camera() : orvex_core::get_active_camera_handle();
}

std::optional<Handle> displayed_camera() {
  return list_services().displayed_camera ? list_services().displayed_camera()
                                          : orvex_core::get_displayed_camera_handle(std::nullopt);
}

}  // namespace detail

void CameraListController::refresh(View& host, bool force_rebuild) {
  if (host._batch_ui_locked || host._batch_recovery_locked) return;
  ThumbnailController::ensure_scene_scope(host);
  host._thumbnail_scene_refresh_pending = false;
  orvex_log::_dbg("refresh_cameras called");
  host._refresh_gen += 1;
  if (host._load_progress_generation) {
    _ProgressContract::finish(host, kList, *host._load_progress_generation, 0);
    host.show_card_area(true);
  }
  if (host._thumb_timer) host._thumb_timer->stop();
  host._thumbnail_queue.clear();
  host._thumbnail_queue_generation = host._thumbnail_scope_generation;

  std::vector<Json> cams = by_name(ordered(detail::scene_cameras()), host._list_sort);
  host._all_cameras = cams;
  const long long n = static_cast<long long>(cams.size());
  const bool rebuild = force_rebuild || !host.card_area_has_layout();
  host._camera_list_loading = n > 0 && rebuild;
  orvex_log::_dbg("refresh_cameras: " + std::to_string(n) + " cameras found");
  host.show_status(cameras_text(n));
  host.update_search_visibility(static_cast<int>(n));
  host._update_batch_summary();
  host._update_list_header_state();
  const std::string filter = host.list_filter_mode();

  if (!rebuild) {
    without_painting(host, [&] {
      host.remove_list_stretch(host._view_mode);
      std::set<Handle> new_handles;
      for (const Json& cam : cams) host._create_or_update_card(cam, filter, new_handles);
      host._finish_refresh_cameras(cams, host._selected_cam_handle, new_handles, true, true);
    });
    return;
  }
  without_painting(host, [&] {
    host.rebuild_card_area(host._view_mode);
    host._camera_cards.clear();
  });
  host._load_queue_cams = cams;
  host._load_queue_index = 0;
  host._load_old_selected = host._selected_cam_handle;
  host._load_filter_on = filter;
  host._load_new_handles.clear();
  if (n > 0) {
    host._load_progress_generation = _ProgressContract::begin(host, kList, n);
    host.show_status(loading_text(0, n));
    host.show_card_area(false);
    host._process_camera_chunk();
    return;
  }
  host._camera_list_loading = false;
  host._finish_refresh_cameras(cams, host._load_old_selected, {}, false, true);
}

void CameraListController::process_chunk(View& host) {
  const long long total = static_cast<long long>(host._load_queue_cams.size());
  const long long generation = host._load_progress_generation.value_or(-1);
  host.set_card_area_updates_enabled(false);
  std::optional<std::string> failure;
  bool publish = false;
  try {
    const long long end = std::min(host._load_queue_index + CHUNK_SIZE, total);
    for (long long i = host._load_queue_index; i < end; ++i) {
      host._create_or_update_card(host._load_queue_cams[static_cast<std::size_t>(i)], host._load_filter_on,
                                  host._load_new_handles);
    }
    host._load_queue_index = end;
    publish = _ProgressContract::update(host, kList, generation, host._load_queue_index, total);
    if (publish) host.show_status(loading_text(host._load_queue_index, total));
  } catch (const std::exception& e) {
    failure = e.what();
  }
  host.set_card_area_updates_enabled(true);
  if (failure) {
    orvex_log::_err("Camera list chunk failed: " + *failure);
    publish = _ProgressContract::finish(host, kList, generation, 0);
    host._camera_list_loading = false;
    host.show_card_area(true);
    host._update_batch_summary();
    if (publish) host.show_status(orvex_i18n::tq("status_list_failed"));
    return;
  }
  if (host._load_queue_index >= total) {
    publish = _ProgressContract::finish(host, kList, generation, 0);
    host._camera_list_loading = false;
    host.show_card_area(true);
    if (publish) host.show_status(cameras_text(total));
    // Copies: the end step may start a newer refresh that replaces the load fields.
    const std::vector<Json> cams = host._load_queue_cams;
    const std::set<Handle> shown = host._load_new_handles;
    host._finish_refresh_cameras(cams, host._load_old_selected, shown, false, publish);
    return;
  }
  const long long gen = host._refresh_gen;
  defer(context_of(host), CHUNK_DELAY_MS, [h = &host, gen] {
    if (h->_refresh_gen != gen) return;
    h->_process_camera_chunk();
  });
}

void CameraListController::create_or_update_card(View& host, const Json& cam, const std::string& filter_on,
                                                 std::set<Handle>& new_handles) {
  static const CameraListController no_controller;
  const CameraListController* self = host.camera_list_controller();
  if (!(self ? *self : no_controller)
           .should_show(
               cam, host._search_query, Json(filter_on),
               host._group_filter ? std::optional<std::string>(host._group_filter->toStdString()) : std::nullopt)) {
    return;
  }
  const Handle handle = orx::get(cam, "handle").get<Handle>();
  new_handles.insert(handle);
  const std::string cached = ThumbnailController::cache_path_for_host(host, handle);
  std::string preview;
  bool seeded = false;
  if (!cached.empty() && detail::is_file(cached)) {
    preview = cached;
  } else {
    preview = ThumbnailController::seed_from_persistent(host, handle);
    seeded = !preview.empty();
    if (seeded) ThumbnailController::mark_stale(host, handle);
  }
  if (preview.empty()) ThumbnailController::enqueue(host, handle);
  orvex_widgets::CameraCard* card = detail::card_of(host._camera_cards, handle);
  if (card) {
    card->update_data(cam);
    if (preview.empty()) {
      card->set_preview(QString());
    } else if (seeded) {
      card->set_preview(QString::fromStdString(preview));
    }
  } else {
    card = host.add_camera_card(cam, QString::fromStdString(preview), host._view_mode);
    host._camera_cards.set(handle, card);
    // Styled now, in its own chunk step, rather than together with every other card when the
    // card area that stays hidden while the list loads is shown at the last step.
    card->ensurePolished();
  }
  card->set_active(host._active_camera_handle == handle);
}

}  // namespace orvex_controllers
