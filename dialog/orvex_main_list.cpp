// The dialog's side of the camera list: the one reload entry, the list and grid modes, the
// controllers' callbacks, card selection, viewing a camera and live view with its notice.
#include "dialog/orvex_main.h"

#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orvex_qt.h"
#include "widgets/orvex_widgets.h"
#include "dialog/orvex_newcam.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>

#include <memory>

namespace orvex_main {

using orvex_i18n::tq;

void OrvexDialog::refresh_cameras(bool force_rebuild) {
  orvex_newcam::sync_default_type(*this);
  ctl::CameraListController::refresh(*this, force_rebuild);
}

void OrvexDialog::set_view_mode(const std::string& mode) {
  if (mode == _view_mode) return;
  _view_mode = mode;
  refresh_cameras(true);
}

void OrvexDialog::_finish_refresh_cameras(const std::vector<Json>& cams, std::optional<Handle> old_selected,
                                          const std::set<Handle>& new_handles, bool incremental,
                                          bool publish_status) {
  ctl::CameraListController::finish_refresh(*this, cams, old_selected, new_handles, incremental, publish_status);
  orvex_widgets::sync_dialog_accessibility(*this, [](std::string_view key) { return orvex_i18n::t(key); });
}

void OrvexDialog::_process_next_thumbnail() { thumbnail_controller->process_next(*this); }
void OrvexDialog::_mark_user_active() { thumbnail_controller->mark_user_active(*this); }
void OrvexDialog::_on_user_idle() { thumbnail_controller->on_user_idle(*this); }
void OrvexDialog::_reprioritize_queue() { thumbnail_controller->reprioritize(*this); }
std::vector<Handle> OrvexDialog::_get_visible_handles() { return thumbnail_controller->visible_handles(*this); }
void OrvexDialog::_on_thumbs_clicked() {
  guarded("Missing thumbnails", [&] { ctl::ThumbnailController::toggle_missing(*this); });
}
void OrvexDialog::_on_scroll_changed(int) {
  guarded("List scroll", [&] { _mark_user_active(); });
}

void OrvexDialog::mousePressEvent(QMouseEvent* event) {
  guarded("Dialog mouse press", [&] { _mark_user_active(); });
  QDialog::mousePressEvent(event);
}

void OrvexDialog::mouseMoveEvent(QMouseEvent* event) { QDialog::mouseMoveEvent(event); }

bool OrvexDialog::_on_camera_card_clicked(const Json& cam, bool force_lazy) {
  return camera_editor_controller->handle_card_clicked(*this, cam, force_lazy);
}

void OrvexDialog::_on_camera_card_picked(const Json& cam) {
  guarded("Camera card pick", [&] { _on_camera_card_clicked(cam, true); });
}

bool OrvexDialog::_view_camera(const Json& cam, bool live) {
  return camera_editor_controller->view_camera(*this, cam, live);
}

bool OrvexDialog::is_live_view_on() const {
  auto* live = opt<QAbstractButton>("btn_live");
  return live != nullptr && live->isChecked();
}

void OrvexDialog::_on_live_clicked(bool checked) {
  show_status(checked ? tq("status_live_on") : tq("status_live_off"));
}

void OrvexDialog::_on_camera_card_live(const Json& cam) {
  guarded("Camera card live", [&] { camera_card_live(cam); });
}

bool OrvexDialog::camera_card_live(const Json& cam) {
  if (!is_live_view_on() || _batch_ui_locked) return false;
  const std::optional<Handle> handle = orvex_host::handle_of(cam);
  if (!handle || handle != _selected_cam_handle) return false;
  if (orvex_core::get_active_camera_handle() == handle) return false;
  return _view_camera(cam, true);
}

void OrvexDialog::show_live_notice() {
  if (_live_notice_shown) return;
  _live_notice_shown = true;
  const QString loading_text = tq("status_list_loading");
  const QString loading = loading_text.left(loading_text.indexOf('{') < 0 ? loading_text.size()
                                                                          : loading_text.indexOf('{'));
  // One step with its own retry counter; the dialog is the timers' context, so a closed and
  // deleted dialog never runs it.
  struct Step {
    QPointer<OrvexDialog> dialog;
    QString loading;
    int retries = 6;
  };
  auto step = std::make_shared<Step>(Step{this, loading});
  // Each pending timer holds the step; the step itself holds it only weakly.
  auto run = std::make_shared<std::function<void()>>();
  *run = [step, weak = std::weak_ptr<std::function<void()>>(run)]() noexcept {
    OrvexDialog* dlg = step->dialog;
    if (dlg == nullptr) return;
    guarded("Live notice", [&] {
      if (!dlg->is_live_view_on()) return;
      auto* status = dlg->opt<QLabel>("status_lbl");
      const QString current = status ? status->text() : QString();
      if (!step->loading.isEmpty() && current.startsWith(step->loading) && step->retries > 0) {
        --step->retries;
        if (auto again = weak.lock()) QTimer::singleShot(1000, dlg, orvex_qt::qslot([again]() noexcept { (*again)(); }));
        return;
      }
      const QString found = orvex_host::fill(tq("status_cameras"), {{"n", QString::number(dlg->_all_cameras.size())}});
      const QString shown = QString::fromStdString(orvex_i18n::plural(found.toStdString()));
      if (current.isEmpty() || current == tq("status_ready") || current == found || current == shown)
        dlg->show_status(tq("status_live_notice"));
    });
  };
  QTimer::singleShot(1500, this, orvex_qt::qslot([run]() noexcept { (*run)(); }));
}

void OrvexDialog::_on_camera_card_double_clicked(const Json& cam) {
  guarded("Camera card double click", [&] { camera_card_double_clicked(cam); });
}

bool OrvexDialog::camera_card_double_clicked(const Json& cam) {
  orvex_log::_dbg("UI Action: Camera card DOUBLE-CLICKED: " + cam.value("name", std::string()));
  return _view_camera(cam, false);
}

void OrvexDialog::_on_view_selected_clicked() {
  if (!_selected_cam_handle) {
    show_status(tq("status_preview_no_cam"));
    return;
  }
  if (QPointer<orvex_host::CameraCard>* card = _camera_cards.find(*_selected_cam_handle); card && *card) {
    const Json payload = (*card)->_payload;
    camera_card_double_clicked(payload);
  }
}

void OrvexDialog::_on_update_selected_thumbnail_clicked() {
  guarded("Update preview", [&] { update_selected_thumbnail(); });
}

bool OrvexDialog::update_selected_thumbnail() {
  if (!_selected_cam_handle) {
    show_status(tq("status_preview_no_cam"));
    return false;
  }
  const Handle handle = *_selected_cam_handle;
  Json cam;
  if (QPointer<orvex_host::CameraCard>* card = _camera_cards.find(handle); card && *card) {
    cam = (*card)->_payload;
  } else {
    cam = Json::object();
    cam["name"] = _selected_cam_name;
    cam["class"] = "Camera";
  }
  return thumbnail_controller->update_thumbnail(*this, handle, cam);
}

}  // namespace orvex_main
