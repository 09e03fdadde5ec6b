// The action buttons not tied to one card: add camera, the alignment buttons, the batch output
// folder (verdict, picker, open), and the batch and test-render entries.
#include "dialog/orvex_main.h"

#include "dialog/orvex_newcam.h"
#include "dialog/orvex_testrow.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_clock.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orvex_data.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>

#include <unistd.h>

namespace orvex_main {

using orvex_i18n::tq;

namespace {

std::function<bool(const QString&)>& writable_check() {
  static std::function<bool(const QString&)> check;
  return check;
}

// The system's write-access test for this process; a path that cannot be tested is not writable.
bool is_writable(const QString& dir) {
  if (writable_check()) return writable_check()(dir);
  return ::access(QFile::encodeName(dir).constData(), W_OK) == 0;
}

std::string text_field(const Json& record, const char* key, const std::string& fallback) {
  const Json v = orx::get(record, key);
  if (v.is_null()) return fallback;
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

}  // namespace

void set_writable_check_for_tests(std::function<bool(const QString& dir)> check) {
  writable_check() = std::move(check);
}

void OrvexDialog::_on_add_camera_clicked() {
  guarded("Add camera", [&] { add_camera(); });
}

std::optional<bool> OrvexDialog::add_camera() {
  if (debounced(_last_add_time)) {
    orvex_log::_dbg("Add camera ignored (debounce)");
    return std::nullopt;
  }
  if (!_ensure_preview_restored()) return false;
  orvex_log::_dbg("User clicked '+ Add Camera' button");

  auto* combo = opt<orvex_widgets::PillGroup>("add_type_combo");
  const int type_index = combo ? std::max(0, combo->currentIndex()) : 0;
  const Json prefs = orvex_newcam::creation_prefs(*this);
  const std::string prefix = text_field(prefs, "prefix", "Orvex_");
  auto* layer_box = opt<QAbstractButton>("chk_auto_layer");
  auto* layer_edit = opt<QLineEdit>("txt_layer_name");
  const bool use_layer = layer_box && layer_box->isChecked();
  const std::string layer_name = layer_edit ? layer_edit->text().trimmed().toStdString() : std::string();

  const Json result = orvex_core::_create_camera_from_active_view_result(type_index, use_layer, layer_name, prefix);
  if (!orx::truthy(orx::get(result, "ok"))) {
    orvex_log::_err(text_field(result, "code", "ORX-CAM-001") + " Failed to create camera: " +
                    text_field(result, "message", ""));
    show_status(tq("status_create_fail"));
    return false;
  }
  const Json data = orx::get(result, "data").is_object() ? result["data"] : Json::object();
  const QString name = QString::fromStdString(text_field(data, "name", ""));
  const std::optional<Handle> handle = orvex_host::handle_of(data);
  orvex_log::_dbg("Created camera successfully: " + name.toStdString());

  if (handle) {
    try {
      const Json w = orx::get(prefs, "width", 1920), h = orx::get(prefs, "height", 1080);
      report_save_result(handle, orvex_core::set_camera_resolution(*handle, w, h));
    } catch (const std::exception& e) {
      orvex_log::_err(std::string("Failed to apply default resolution: ") + e.what());
    }
    if (!orvex_newcam::switches_view(*this)) {
      try {
        thumbnail_controller->capture_active_for_host(*this, *handle);
      } catch (const std::exception& e) {
        orvex_log::_dbg(std::string("Instant capture failed: ") + e.what());
      }
    }
  }

  if (orx::truthy(orx::get(data, "fallback"))) {
    _pending_refresh_status = orvex_host::fill(
        tq("status_camera_created_fallback"),
        {{"cam", name},
         {"requested", QString::fromStdString(text_field(data, "requested_type", "Camera"))},
         {"actual", QString::fromStdString(text_field(data, "actual_type", "Camera"))}});
  } else {
    _pending_refresh_status = orvex_host::fill(tq("status_camera_created"), {{"cam", name}});
  }
  const QString group = _group_for_new_camera();
  if (handle && !group.isEmpty())
    report_save_result(handle, orvex_core::set_camera_group(*handle, group.toStdString()));

  _target_new_camera = name.toStdString();
  refresh_cameras();
  orvex_newcam::after_created(*this, handle);
  return true;
}

void OrvexDialog::_on_align_combo_changed(int index) {
  if (index == 0 || !_selected_cam_handle) {
    _sync_two_point_button(_two_point_state);
    return;
  }
  const Handle handle = *_selected_cam_handle;
  bool moved = false;
  if (index == 1) {
    moved = _two_point_clicked(QString::fromStdString(orvex_core::auto_level_camera(handle)));
  } else if (index == 2 || index == 3) {
    const std::string axis(1, "xy"[index - 2]);
    moved = _look_clicked(QString::fromStdString(orvex_core::look_along_axis(handle, axis)),
                          QString::fromStdString(axis).toUpper());
  }
  if (moved) thumbnail_controller->recapture_when_idle(*this, handle);
}

void OrvexDialog::_update_output_path_state(const std::optional<QString>& text) {
  auto* edit = opt<QLineEdit>("txt_out_path");
  const QString path = (text ? *text : (edit ? edit->text() : QString())).trimmed();
  auto* state = opt<QLabel>("lbl_output_state");
  auto* open = opt<QWidget>("btn_open_out");
  auto style = [](const char* role) {
    return orvex_data::qss(QString("color:%1; font-size:%2; background:transparent;")
                               .arg(orvex_data::COLORS[role], orvex_data::FONTS["s"]));
  };
  if (path.isEmpty()) {
    if (state) {
      state->setText(tq("output_state_empty"));
      state->setStyleSheet(style("text_muted"));
    }
    if (open) open->setEnabled(false);
    return;
  }
  const auto [key, role, exists] = output_verdict(path);
  if (state) {
    state->setText(tq(key));
    state->setStyleSheet(style(role));
  }
  if (open) open->setEnabled(exists);
  _update_output_summary();
}

OutputVerdict output_verdict(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) {
    if (is_writable(info.absoluteFilePath())) return {"output_state_valid", "primary_light", true};
    return {"output_state_readonly", "error", true};
  }
  QString parent = info.absoluteDir().path();
  if (parent.isEmpty()) parent = QDir::currentPath();
  if (QFileInfo(parent).isDir() && is_writable(parent)) return {"output_state_will_create", "warning", false};
  return {"output_state_invalid", "error", false};
}

void OrvexDialog::_on_browse_clicked() {
  auto* edit = opt<QLineEdit>("txt_out_path");
  const QString text = edit ? edit->text().trimmed() : QString();
  const QString start = text.isEmpty() ? QString() : (QFileInfo(text).isDir() ? text : QFileInfo(text).path());
  const QPointer<OrvexDialog> alive(this);
  const QString chosen = QFileDialog::getExistingDirectory(this, tq("out_btn_browse"), start);
  if (alive.isNull() || chosen.isEmpty() || edit == nullptr) return;
  edit->setText(QDir::toNativeSeparators(QDir::cleanPath(chosen)));
  edit->setCursorPosition(edit->text().size());
}

void OrvexDialog::_on_open_out_clicked() {
  auto* edit = opt<QLineEdit>("txt_out_path");
  const QString text = edit ? edit->text().trimmed() : QString();
  if (!text.isEmpty() && QFileInfo(text).isDir()) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(text));
    return;
  }
  _update_output_path_state(text);
  show_message("warning", tq("msg_warning"), tq("msg_path_invalid"));
}

void OrvexDialog::_on_batch_capture_clicked() { batch_controller->handle_capture(*this); }
void OrvexDialog::_on_batch_render_clicked() { batch_controller->handle_render(*this); }
void OrvexDialog::_set_batch_ui_locked(bool locked) { batch_controller->set_ui_locked(*this, locked); }
void OrvexDialog::_on_test_render_clicked() {
  guarded("Test render", [&] { _run_test_render(); });
}

Json OrvexDialog::_run_test_render(const Json& cam) {
  // The render lets the host deliver events: the dialog may be gone when it returns.
  const QPointer<OrvexDialog> alive(this);
  const Json result = batch_controller->handle_test_render(*this, cam);
  if (!alive) return result;
  if (ai_prompt) QMetaObject::invokeMethod(ai_prompt.data(), "refresh_render_source");
  try {
    if (std::optional<Json> again = orvex_testrow::after_test_render(*this, cam, result); again && !again->is_null())
      return *again;
  } catch (const std::exception& e) {
    QString text = QString::fromUtf8(e.what());
    text.replace("\r\n", " | ").replace('\n', " | ");
    orvex_log::_err("Test render: the step after it failed: " + text.toStdString());
  } catch (...) {
    orvex_log::_err("Test render: the step after it failed: unknown failure");
  }
  return result;
}

}  // namespace orvex_main
