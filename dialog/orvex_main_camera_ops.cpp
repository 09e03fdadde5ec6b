// Duplicate, rename and delete of the selected camera.
//
// The rename dialog and the delete question run nested event loops, during which the tick's
// live follow or a list refresh may change the selection. Both actions therefore take the
// camera's handle and name before the loop and act on those after it; they do nothing when the
// dialog went away meanwhile.
#include "dialog/orvex_main.h"

#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_clock.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_qt.h"
#include "ui_base/orx_modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvex_main {

using orvex_data::COLORS;
using orvex_data::FONTS;
using orvex_i18n::tq;

namespace {

// A text entry of a result record; `fallback` when it is missing or null.
std::string field_text(const Json& record, const char* key, const char* fallback) {
  const Json v = orx::get(record, key);
  if (v.is_null()) return fallback;
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

}  // namespace

bool OrvexDialog::debounced(std::optional<double>& stamp) {
  // A monotonic clock: a wall clock set back must not block the buttons.
  const double now = orx::platform::monotonic_now();
  if (stamp && now - *stamp < 0.5) return true;
  stamp = now;
  return false;
}

QString OrvexDialog::card_name(Handle handle) {
  if (const QPointer<orvex_host::CameraCard>* card = _camera_cards.find(handle); card && *card) {
    const Json& payload = (*card)->_payload;
    if (payload.contains("name") && payload["name"].is_string())
      return QString::fromStdString(payload["name"].get<std::string>());
    return QString();
  }
  return QString::fromStdString(_selected_cam_name);
}

std::optional<bool> OrvexDialog::_on_duplicate_clicked() {
  orvex_log::_dbg("Duplicate camera clicked");
  if (!_selected_cam_handle) return std::nullopt;
  const Handle handle = *_selected_cam_handle;
  if (!_ensure_preview_restored()) return false;
  if (debounced(_last_dup_time)) return std::nullopt;
  const auto [ok, text] = orvex_core::duplicate_camera(handle);
  const QString name = QString::fromStdString(text);
  if (ok) {
    _pending_refresh_status = orvex_host::fill(tq("status_camera_duplicated"), {{"cam", name}});
    try {
      if (const std::optional<Handle> copy = orvex_core::get_camera_handle_by_name(text))
        thumbnail_controller->capture_for_host(*this, *copy);
    } catch (const std::exception&) {
    }
    _target_new_camera = name.toStdString();
    refresh_cameras();
  } else {
    orvex_log::_err("Duplicate failed: " + text);
    show_status(orvex_host::fill(tq("status_dup_fail"), {{"detail", name}}));
  }
  return std::nullopt;
}

void OrvexDialog::_on_rename_clicked() {
  orvex_log::_dbg("Rename camera clicked");
  if (!_selected_cam_handle) return;
  const Handle handle = *_selected_cam_handle;
  if (!_camera_cards.contains(handle)) return;
  const QString current = card_name(handle);

  // On the heap: the dialog may go while the box runs, and takes the box with it.
  QPointer<QDialog> box = new QDialog(this);
  box->setWindowTitle(tq("dlg_rename_title"));
  box->setMinimumWidth(orvex_data::px(500));
  box->setStyleSheet(orvex_data::qss(styleSheet()));
  auto* layout = new QVBoxLayout(box);
  layout->setSpacing(orvex_data::px(12));
  auto* label = new QLabel(tq("dlg_rename_label"), box);
  label->setStyleSheet(orvex_data::qss(QString("color:%1; font-size:%2;").arg(COLORS["text"], FONTS["m"])));
  layout->addWidget(label);
  auto* edit = new QLineEdit(current, box);
  edit->setStyleSheet(orvex_data::qss(QString("border:1px solid %1; border-radius:%2; background:%3; color:%4;")
                                          .arg(COLORS["border"], orvex_data::RADIUS, COLORS["bg_light"],
                                               COLORS["text"])));
  _apply_input_role(edit);
  layout->addWidget(edit);
  auto* row = new QHBoxLayout();
  row->addStretch();
  auto* cancel = new QPushButton(tq("dlg_cancel"), box);
  cancel->setCursor(Qt::PointingHandCursor);
  cancel->setStyleSheet(orvex_data::qss(
      QString("background:%1; color:%2; border:1px solid %3; border-radius:%4; padding:6px 20px;")
          .arg(COLORS["bg_dark"], COLORS["text_muted"], COLORS["border"], orvex_data::RADIUS)));
  _apply_button_role(cancel, "control");
  connect(cancel, &QPushButton::clicked, box, orvex_qt::qslot([b = box.data()]() noexcept { b->reject(); }));
  auto* ok = new QPushButton(tq("dlg_ok"), box);
  ok->setCursor(Qt::PointingHandCursor);
  ok->setStyleSheet(orvex_data::qss(
      QString("background:%1; color:%2; font-weight:bold; border-radius:%3; padding:6px 20px; border:none;")
          .arg(COLORS["primary"], COLORS["bg_dark"], orvex_data::RADIUS)));
  _apply_button_role(ok, "cta");
  connect(ok, &QPushButton::clicked, box, orvex_qt::qslot([b = box.data()]() noexcept { b->accept(); }));
  row->addWidget(cancel);
  row->addWidget(ok);
  layout->addLayout(row);

  const QPointer<OrvexDialog> alive(this);
  const int answer = orx_modal::exec(box);
  const QString typed = box ? edit->text().trimmed() : QString();
  delete box.data();
  if (alive.isNull() || answer != QDialog::Accepted) return;
  if (typed.isEmpty()) return;

  const Json result = orvex_core::_rename_camera_result(handle, typed.toStdString());
  if (orx::truthy(orx::get(result, "ok"))) {
    QString renamed = typed;
    if (result.contains("data") && result["data"].is_object() && result["data"].contains("name"))
      renamed = QString::fromStdString(orx::text_of(result["data"]["name"]));
    _pending_refresh_status = orvex_host::fill(tq("status_camera_renamed"), {{"cam", renamed}});
    _target_new_camera = renamed.toStdString();
    refresh_cameras();
  } else {
    orvex_log::_err(field_text(result, "code", "ORX-CAM-001") + " Rename failed: " +
                    field_text(result, "message", ""));
    show_status(tq("status_rename_failed"));
  }
}

std::optional<bool> OrvexDialog::_on_delete_clicked() {
  orvex_log::_dbg("Delete camera clicked");
  if (!_selected_cam_handle) return std::nullopt;
  const Handle handle = *_selected_cam_handle;
  if (debounced(_last_delete_time)) return std::nullopt;
  const QString name = card_name(handle);

  const QPointer<OrvexDialog> alive(this);
  QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, tq("confirm_delete_title"),
                                              orvex_host::fill(tq("confirm_delete_msg"), {{"name", name}}),
                                              QMessageBox::NoButton, this);
  const QString answer = orx_modal::ask(box, QPointer<QObject>(this),
                                        {{QMessageBox::Yes, QMessageBox::YesRole, QStringLiteral("yes")},
                                         {QMessageBox::No, QMessageBox::NoRole, QStringLiteral("no")}},
                                        QStringLiteral("no"), QStringLiteral("no"), alive ? &_orx_asking : nullptr);
  delete box.data();
  if (alive.isNull() || answer != "yes") return std::nullopt;
  if (!_ensure_preview_restored()) return false;

  const Json result = orvex_core::_delete_camera_result(handle);
  if (orx::truthy(orx::get(result, "ok"))) {
    if (_selected_cam_handle == handle) _selected_cam_handle.reset();
    _pending_refresh_status = orvex_host::fill(tq("status_camera_deleted"), {{"cam", name}});
    refresh_cameras();
    return true;
  }
  orvex_log::_err(field_text(result, "code", "ORX-CAM-001") + " Delete failed: " +
                  field_text(result, "message", ""));
  if (orx::truthy(orx::get(result, "changed"))) {
    _pending_refresh_status = orvex_host::fill(tq("status_delete_partial"), {{"cam", name}});
    refresh_cameras();
  } else {
    show_status(orvex_host::fill(tq("status_delete_failed"), {{"cam", name}}));
  }
  return false;
}

}  // namespace orvex_main
