// The periodic tick and the selection panel: what the viewport shows, the active card, the
// safe-frame toggle, the detail header, the recipe summaries, the preview buttons and the
// keyboard actions of a focused card.
#include "dialog/orvex_main.h"

#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"
#include "widgets/orvex_widgets.h"

#include <QFileInfo>
#include <QLabel>

namespace orvex_main {

using orvex_i18n::tq;

void OrvexDialog::_sync_active_camera_indicator() {
  if (_esc_tick()) return;
  if (update_controller) update_controller->poll(*this);
  if (recipe_controller_) recipe_controller_->check_scene(*this);
  if (recipe_controller_) recipe_controller_->check_save_notice(*this);
  if (visibility_controller_) visibility_controller_->check_viewport(*this);
  if (thumbnail_controller && thumbnail_controller->poll_scene_scope(*this)) return;

  const std::optional<Handle> prev = _active_camera_handle;
  const std::optional<Handle> displayed = camera_editor_controller->displayed_handle(prev);
  const bool force = _active_state_needs_refresh;
  _active_state_needs_refresh = false;
  if (force || displayed != prev) {
    camera_editor_controller->apply_active_state(*this, displayed, true);
    if (displayed != prev && _viewport_seen) camera_editor_controller->follow_viewport(*this, prev, displayed);
  }
  _viewport_seen = true;
  _update_detail_active_tag();
  _sync_safe_frame_button();
}

void OrvexDialog::_sync_safe_frame_button() {
  const std::optional<bool> state = orvex_core::_get_safe_frame_enabled();
  auto* button = opt<QAbstractButton>("sf_btn");
  if (!state || button == nullptr) return;
  const bool was = button->blockSignals(true);
  button->setChecked(*state);
  button->blockSignals(was);
}

void OrvexDialog::_on_safe_frame_clicked(bool checked) {
  orvex_core::_set_safe_frame_enabled(checked);
  _sync_safe_frame_button();
}

void OrvexDialog::_on_auto_sync_toggled(bool checked) {
  if (!checked) return;
  const std::optional<Handle> handle = orvex_core::get_active_camera_handle();
  if (!handle) return;
  camera_editor_controller->apply_active_state(*this, handle, true);
}

void OrvexDialog::_on_camera_card_action(const QString& action, const Json& cam) {
  guarded("Camera card action", [&] { camera_card_action(action, cam); });
}

bool OrvexDialog::camera_card_action(const QString& action, const Json& cam) {
  if (!_on_camera_card_clicked(cam, false)) return false;
  if (action == "view") return camera_card_double_clicked(cam);
  if (action == "toggle_batch") {
    if (const std::optional<Handle> h = orvex_host::handle_of(cam))
      if (QPointer<orvex_host::CameraCard>* card = _camera_cards.find(*h); card && *card) (*card)->toggle_batch();
  } else if (action == "rename") {
    _on_rename_clicked();
  } else if (action == "duplicate") {
    _on_duplicate_clicked();
  } else if (action == "delete") {
    _on_delete_clicked();
  }
  return true;
}

void OrvexDialog::_set_camera_settings_enabled(bool enabled) {
  QWidget* indiv = opt<QWidget>("w_indiv");
  if (indiv == nullptr) return;
  if (indiv->isEnabled() != enabled) indiv->setEnabled(enabled);
  QWidget* recipe = opt<QWidget>("w_recipe");
  if (recipe == nullptr) return;
  bool state = enabled;
  if (!state) {
    try {
      state = ctl::RecipeController::is_active();
    } catch (const std::exception&) {
      state = false;
    }
  }
  if (recipe->isEnabled() != state) recipe->setEnabled(state);
}

void OrvexDialog::_update_selected_summary(const Json& cam) {
  auto* name = opt<QLabel>("lbl_selected_cam_name");
  auto* meta = opt<QLabel>("lbl_selected_cam_meta");
  if (!cam.is_object() || cam.empty()) {
    if (name) {
      name->setText(tq("selected_none"));
      name->setToolTip(QString());
    }
    if (meta) meta->setText(tq("selected_none_desc"));
    if (QWidget* tag = opt<QWidget>("lbl_active_tag")) tag->hide();
    if (auto* sec = opt<orvex_widgets::CollapsibleSection>("sec_frame")) sec->set_summary(QString());
    if (preview) preview->set_caption(QString());
    _set_camera_settings_enabled(false);
    _show_camera_note(std::nullopt);
    return;
  }
  _set_camera_settings_enabled(true);
  const Json summary = camera_editor_controller->summary(cam);
  const QString summary_name = QString::fromStdString(summary.value("name", std::string()));
  if (name) {
    name->setText(summary_name);
    name->setToolTip(summary_name);
  }
  if (meta) {
    meta->setText(_camera_meta_line(cam));
    meta->setToolTip(QString::fromStdString(summary.value("meta", std::string())));
  }
  _update_detail_active_tag();
  _update_preview_frame();
  _show_camera_note(cam);
}

void OrvexDialog::_update_recipe_summary(const Json& app_data) {
  if (recipe_controller_) recipe_controller_->update_summary(*this, app_data);
  _update_recipe_section_summaries(app_data);
}

void OrvexDialog::_update_recipe_section_summaries(const Json& app_data) {
  const Json record = app_data.is_object() ? app_data : Json::object();
  auto truthy = [&](const char* key) { return record.contains(key) && orx::truthy(record[key]); };

  QString env = tq("sum_scene");
  if (truthy("env_override")) {
    const QString path = record.contains("env_hdri_path") && record["env_hdri_path"].is_string()
                             ? QString::fromStdString(record["env_hdri_path"].get<std::string>())
                             : QString();
    QString file = QFileInfo(QString(path).replace('\\', '/')).fileName();
    if (file.isEmpty()) file = "HDRI";
    env = orvex_host::fill(tq("sum_env_own"), {{"name", file}});
  }
  QString vis = tq("sum_scene");
  if (truthy("vis_override")) {
    long long n = 0;
    if (record.contains("_vis_count") && record["_vis_count"].is_number())
      n = record["_vis_count"].get<long long>();
    else if (record.contains("hidden_layers") && record["hidden_layers"].is_array())
      n = static_cast<long long>(record["hidden_layers"].size());
    vis = orvex_host::fill(tq("sum_vis_own"), {{"n", QString::number(n)}});
  }
  if (auto* sec = opt<orvex_widgets::CollapsibleSection>("sec_env")) sec->set_summary(env);
  if (auto* sec = opt<orvex_widgets::CollapsibleSection>("sec_vis")) sec->set_summary(vis);
  if (post_panel) post_panel->show_camera(_selected_cam_handle, record);
  refresh_detail_tab_marks(truthy("env_override") || truthy("vis_override") || truthy("post_override"));
}

void OrvexDialog::_on_toggle_preview_clicked() {
  guarded("Preview toggle", [&] { _apply_preview_visibility(!_preview_visible); });
}

void OrvexDialog::_on_zoom_preview_clicked() {
  guarded("Preview zoom", [&] { zoom_preview(); });
}

bool OrvexDialog::zoom_preview() {
  if (_center_board_on) return center_board_expand();
  if (!preview || !preview->has_image()) return false;
  const auto [w, h] = preview->frame_size();
  auto* label = opt<QLabel>("lbl_selected_cam_name");
  QString name = label ? label->toolTip() : QString();
  if (name.isEmpty() && label) name = label->text();
  QString caption = name + " · " + preview->caption();
  if (preview->shown() == "ai") {
    const QStringList tags = preview->ai_tags();
    if (tags.size() > 2 && !tags[2].isEmpty()) caption = name + " · " + tags[2];
  }
  if (!zoom_overlay) return false;
  return zoom_overlay->show_preview(preview->pixmap().value_or(QPixmap()), w, h, preview->guide(), caption);
}

}  // namespace orvex_main
