// How the post preset panel shows a camera, and what its switch, load and clear buttons do.
#include "dialog/orvex_post_ui.h"

#include "foundation/orvex_log.h"
#include "foundation/orvex_runtime.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"
#include "scene/orvex_environment.h"
#include "scene/orvex_postfx.h"
#include "ui_base/orx_modal.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace orvex_post_ui {

using orvex_host::fill;
using orvex_i18n::tq;

namespace {

std::optional<QString> renderer_name(const std::string& family) {
  for (const auto& [k, v] : RENDERER_NAMES)
    if (k == family) return QString::fromUtf8(v.data(), int(v.size()));
  return std::nullopt;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// Shows a stored value on the switch without running its handler; the earlier blocking comes
// back on every path.
void show_switch(orvex_widgets::ToggleSwitch* sw, bool on) {
  const QSignalBlocker blocked(sw);
  sw->setChecked(on);
}

}  // namespace

void PostPresetPanel::show_camera(std::optional<Handle> handle, const orx::Json& app_data) {
  if (!section) return;
  _handle = handle;
  _data = app_data.is_object() ? app_data : orx::Json::object();
  const orvex_postfx::CameraPostPreset preset = orvex_postfx::camera_preset(_data);
  show_switch(sw, preset.on);
  lbl_vfb_name->setText(preset.post_name.empty() ? tq("post_none") : q(preset.post_name));
  lbl_vfb_name->setToolTip(_plain_tip(q(preset.post_name)));
  lbl_lm_name->setText(preset.lm_name.empty() ? tq("post_none") : q(preset.lm_name));
  lbl_lm_name->setToolTip(_plain_tip(q(preset.lm_name)));
  btn_vfb_clear->setVisible(!preset.post_data.empty());
  btn_lm_clear->setVisible(!preset.lm_data.empty());
  lbl_state->setText(preset.on ? fill(tq("post_on_desc"),
                                      {{"renderer", renderer_name(preset.renderer).value_or(QStringLiteral("?"))}})
                               : tq("env_off_desc"));
  section->set_summary(summary(_data));
  const QString note = _note(preset);
  lbl_note->setText(note);
  lbl_note->setVisible(!note.isEmpty());
}

QString PostPresetPanel::summary(const orx::Json& app_data) {
  const auto preset = orvex_postfx::camera_preset(app_data);
  QStringList names;
  for (const std::string* n : {&preset.post_name, &preset.lm_name})
    if (!n->empty()) names << q(*n);
  if (preset.on && !names.isEmpty()) return fill(tq("sum_post_own"), {{"name", names.join(QStringLiteral(" + "))}});
  return tq("sum_scene");
}

QString PostPresetPanel::_note(const orvex_postfx::CameraPostPreset& preset) {
  if (!preset.on || preset.renderer.empty()) return QString();
  std::optional<std::string> scene;
  if (orvex_runtime::HAS_MAX()) {
    try {
      scene = orvex_environment::detect_renderer();
    } catch (...) {
    }
  }
  if (scene && !scene->empty() && *scene != preset.renderer)
    return fill(tq("post_note_other"),
                {{"renderer", renderer_name(preset.renderer).value_or(QStringLiteral("?"))},
                 {"current", renderer_name(*scene).value_or(_renderer_label())}});
  if (preset.renderer == "corona" && !preset.lm_data.empty()) return tq("post_note_corona_lm");
  if (preset.renderer == "vray" && !preset.lm_data.empty() && !orvex_postfx::_vray_lightmix_rendered())
    return tq("post_note_vray_lm");
  return QString();
}

void PostPresetPanel::retranslate() {
  if (!section) return;
  section->set_title(tq("sec_post"));
  lbl_desc->setText(tq("post_section_desc"));
  lbl_row->setText(tq("lbl_post_row"));
  lbl_vfb->setText(tq("lbl_post_vfb"));
  lbl_lm->setText(tq("lbl_post_lm"));
  btn_load->setText(tq("btn_post_load"));
  btn_load->setToolTip(tq("tt_post_load"));
  for (QPushButton* b : {btn_vfb_clear.data(), btn_lm_clear.data()}) {
    b->setToolTip(tq("tt_post_clear"));
    b->setAccessibleName(tq("tt_post_clear"));
  }
  show_camera(_handle, _data);
}

bool PostPresetPanel::_save(const orx::Json& update) {
  const std::optional<Handle> handle = host._selected_cam_handle;
  if (!handle) return false;
  // The update is computed from the camera shown: write only when that is the selected one.
  if (handle != _handle) return false;
  const std::optional<bool> result = orvex_core::save_post_config(*handle, update);
  const QPointer<QWidget> alive = dialog_;
  const std::optional<bool> ok = host.report_save_result(handle, result);
  if (!alive) return false;  // the dialog (and this panel) went while a warning was open
  if (auto* controller = host.recipe_controller()) controller->after_edit(host, handle);
  orx::Json data;
  if (!ok) {
    data = _data;
    for (const auto& [k, v] : update.items()) data[k] = v;
  } else {
    data = orvex_core::get_camera_appdata(*handle);
  }
  // A warning box runs its own loop: when the selection moved meanwhile, the dialog has shown
  // the new camera already and this one must not take its place.
  if (host._selected_cam_handle == handle) show_camera(handle, data);
  return !(ok && !*ok);
}

void PostPresetPanel::_on_toggled(bool checked) {
  if (!host._selected_cam_handle) return;
  if (checked) {
    orx::Json probe = _data;
    probe["post_override"] = true;
    if (!orvex_postfx::has_preset(probe)) {
      show_switch(sw, false);
      _on_load_clicked();
      return;
    }
  }
  _save({{"post_override", checked}});
}

bool PostPresetPanel::_on_load_clicked() {
  const std::optional<Handle> handle = host._selected_cam_handle;
  if (!handle) return false;
  const QPointer<QWidget> alive = dialog_;
  const QString path = orx_modal::open_file_name(
      dialog_, tq("btn_post_load"), QString(),
      tq("file_filter_post") + QStringLiteral(" (*.conf *.vfbl *.lightmix);;") + tq("file_filter_all") +
          QStringLiteral(" (*)"));
  if (!alive || path.isEmpty()) return false;
  // The selection may have changed while the file dialog ran: write nothing then.
  if (host._selected_cam_handle != handle) return false;
  orvex_postfx::PostPresetInfo preset;
  try {
    preset = orvex_postfx::read_preset_file(path.toStdString());
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("ORX-ENV-003 post preset file refused: ") + e.what());
    host.show_message(QStringLiteral("warning"), tq("msg_warning"), tq("msg_post_bad"));
    return false;
  }
  // The record as the scene holds it now, not as it was before the dialog.
  const orx::Json current = orvex_runtime::HAS_MAX() ? orvex_core::get_camera_appdata(*handle) : _data;
  if (!_save(orvex_postfx::config_for(preset, current))) return false;
  host.show_status(fill(tq("status_post_loaded"), {{"name", q(preset.name)}}));
  return true;
}

bool PostPresetPanel::_on_clear(const std::string& kind) {
  if (!host._selected_cam_handle) return false;
  return _save(orvex_postfx::clear_config(kind, _data));
}

}  // namespace orvex_post_ui
