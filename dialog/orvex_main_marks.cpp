// Card batch marks, a card's recipe chips, and the recipe panel's handlers: hide list,
// environment override, HDRI file, environment parameters, preview and copy of a recipe.
#include "dialog/orvex_main.h"

#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orvex_qt.h"
#include "ui_base/orx_modal.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QMenu>

namespace orvex_main {

using orvex_i18n::tq;

namespace {

QString name_of(const Json& cam) {
  return cam.contains("name") && cam["name"].is_string() ? QString::fromStdString(cam["name"].get<std::string>())
                                                         : QString();
}

}  // namespace

void OrvexDialog::_on_camera_card_check_toggled(const Json& cam, bool state) {
  guarded("Camera batch mark", [&] {
    orvex_log::_dbg("UI Action: Camera check TOGGLED: " + name_of(cam).toStdString() + " -> " +
                    (state ? "True" : "False"));
    const std::optional<Handle> handle = orvex_host::handle_of(cam);
    if (handle) report_save_result(handle, orvex_core::set_camera_batch_status(*handle, state));
    // The signal passed a copy: the mark goes into the card's payload and the list entry.
    if (handle) {
      if (QPointer<orvex_host::CameraCard>* card = _camera_cards.find(*handle); card && *card)
        (*card)->_payload["checked"] = state;
      for (Json& record : _all_cameras)
        if (orvex_host::handle_of(record) == handle) {
          record["checked"] = state;
          break;
        }
    }
    _mark_onboarding_step("batch");
    _update_batch_summary();
    show_status(orvex_host::fill(tq(state ? "status_batch_added" : "status_batch_removed"),
                                 {{"cam", name_of(cam)}, {"n", QString::number(_checked_camera_count())}}));
    _refresh_filter_chips();
    if (_list_filter != "batch") return;
    if (handle) {
      if (QPointer<orvex_host::CameraCard>* card = _camera_cards.find(*handle); card && *card) {
        if (state) {
          (*card)->setGraphicsEffect(nullptr);
        } else {
          auto* fade = new QGraphicsOpacityEffect(card->data());
          fade->setOpacity(0.3);
          (*card)->setGraphicsEffect(fade);
        }
      }
    }
    if (!state)
      if (auto* timer = opt<QTimer>("_filter_timer")) timer->start(1500);
  });
}

void OrvexDialog::_update_card_dots(Handle handle) {
  QPointer<orvex_host::CameraCard>* card = _camera_cards.find(handle);
  if (card == nullptr || card->isNull() || (*card)->_dots == nullptr) return;
  const Json record = orvex_core::get_camera_appdata(handle);
  const Json decorated = ctl::VisibilityController::decorate(handle, record);
  (*card)->_dots->update_from_appdata(decorated);
  (*card)->_payload["_appdata"] = decorated;
  if (_selected_cam_handle == handle) _update_recipe_summary(decorated);
}

void OrvexDialog::_refresh_hide_list() {
  if (visibility_controller_) visibility_controller_->refresh(*this);
}

void OrvexDialog::_on_vis_override_toggled(bool checked) {
  guarded("Hide list switch", [&] { visibility_controller_->toggle(*this, checked); });
}
void OrvexDialog::_on_vis_add_selected_clicked() {
  guarded("Hide list add", [&] { visibility_controller_->add_selected(*this); });
}
void OrvexDialog::_on_vis_add_layer_clicked() {
  guarded("Hide list layers", [&] { visibility_controller_->show_layer_menu(*this); });
}
void OrvexDialog::_on_vis_select_clicked() {
  guarded("Hide list select", [&] { visibility_controller_->select_in_scene(*this); });
}
void OrvexDialog::_on_vis_more_clicked() {
  guarded("Hide list menu", [&] { visibility_controller_->show_more_menu(*this); });
}
void OrvexDialog::_on_viewport_vis_toggled(bool checked) {
  guarded("Viewport hide mode", [&] { visibility_controller_->viewport_mode_toggled(*this, checked); });
}
void OrvexDialog::_on_preview_apply_clicked() {
  guarded("Recipe preview", [&] { recipe_controller_->handle_apply(*this); });
}

std::pair<QString, bool> OrvexDialog::_copy_recipe_label(const Json& other) {
  const Json app = other.contains("_appdata") && other["_appdata"].is_object() ? other["_appdata"] : Json::object();
  auto on = [&](const char* key) { return app.contains(key) && orx::truthy(app[key]); };
  QStringList parts;
  if (on("env_override")) parts << tq("menu_recipe_hdri");
  if (on("vis_override")) {
    long long n = 0;
    if (app.contains("_vis_count") && app["_vis_count"].is_number()) n = app["_vis_count"].get<long long>();
    else if (app.contains("hidden_layers") && app["hidden_layers"].is_array()) n = (long long)app["hidden_layers"].size();
    parts << orvex_host::fill(tq("menu_recipe_hide"), {{"n", QString::number(n)}});
  }
  if (on("post_override")) parts << tq("menu_recipe_post");
  const bool enabled = !parts.isEmpty();
  if (parts.isEmpty()) parts << tq("menu_recipe_none");
  return {(QStringList{name_of(other)} + parts).join(" · "), enabled};
}

void OrvexDialog::_show_copy_recipe_menu() {
  guarded("Copy recipe", [&] { show_copy_recipe_menu(); });
}

bool OrvexDialog::show_copy_recipe_menu() {
  if (!_selected_cam_handle) {
    show_status(tq("status_preview_no_cam"));
    return false;
  }
  // The target is taken before the menu's own event loop may change the selection.
  const Handle target = *_selected_cam_handle;
  QPointer<QMenu> menu = new QMenu(this);
  std::map<QAction*, Handle> sources;
  for (const Json& cam : orvex_core::get_scene_cameras()) {
    const std::optional<Handle> h = orvex_host::handle_of(cam);
    if (!h || *h == target) continue;
    const auto [label, enabled] = _copy_recipe_label(cam);
    QAction* action = menu->addAction(label);
    action->setEnabled(enabled);
    sources[action] = *h;
  }
  if (sources.empty()) menu->addAction(QString::fromUtf8("—"))->setEnabled(false);
  auto* button = opt<QWidget>("btn_copy_recipe");
  const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
  const QPointer<OrvexDialog> alive(this);
  QAction* chosen = orx_modal::exec(menu, at);
  if (menu) menu->deleteLater();
  if (alive.isNull()) return false;
  auto it = sources.find(chosen);
  if (it == sources.end()) return false;
  const Handle source = it->second;
  const std::optional<bool> saved = report_save_result(target, orvex_core::copy_recipe(source, target));
  ctl::RecipeController::after_edit(
      *this, target, "status_recipe_copied", true, saved != false,
      {{"src", QString::fromStdString(ctl::RecipeController::_camera_name(*this, source))}});
  return true;
}

void OrvexDialog::_on_env_override_toggled(bool checked) {
  guarded("Environment switch", [&] {
    if (QWidget* opts = opt<QWidget>("w_env_opts")) opts->setVisible(checked);
    _sync_recipe_rows();
    if (!_selected_cam_handle) return;
    const Handle handle = *_selected_cam_handle;
    Json config = Json::object();
    config["env_override"] = checked;
    report_save_result(handle, orvex_core::save_env_config(handle, config));
    ctl::RecipeController::after_edit(*this, handle, std::string());
  });
}

void OrvexDialog::_on_env_browse_clicked() {
  guarded("HDRI browse", [&] {
    const QString filter = tq("file_filter_hdri") + " (*.hdr *.exr *.hdri);;" + tq("file_filter_all") + " (*)";
    const QPointer<OrvexDialog> alive(this);
    const QString path = orx_modal::open_file_name(this, tq("ctx_browse_hdri"), QString(), filter);
    if (alive.isNull() || path.isEmpty()) return;
    if (auto* field = opt<QLineEdit>("txt_hdri")) {
      field->setText(path);
      field->setToolTip(path);
    }
    if (!_selected_cam_handle) return;
    const Handle handle = *_selected_cam_handle;
    Json config = Json::object();
    config["env_override"] = true;
    config["env_hdri_path"] = path.toStdString();
    report_save_result(handle, orvex_core::save_env_config(handle, config));
    if (auto* sw = opt<QAbstractButton>("env_toggle_sw")) {
      sw->blockSignals(true);
      sw->setChecked(true);
      sw->blockSignals(false);
    }
    if (QWidget* opts = opt<QWidget>("w_env_opts")) opts->show();
    _sync_recipe_rows();
    ctl::RecipeController::after_edit(*this, handle, std::string());
  });
}

void OrvexDialog::_on_env_param_changed() {
  guarded("Environment parameters", [&] {
    if (!_selected_cam_handle) return;
    const Handle handle = *_selected_cam_handle;
    QObject* rot = member("spin_env_rot");
    QObject* inten = member("spin_env_int");
    Json config = Json::object();
    config["env_rotation"] = rot ? rot->property("value").toDouble() : 0.0;
    config["env_intensity"] = inten ? inten->property("value").toDouble() : 1.0;
    report_save_result(handle, orvex_core::save_env_config(handle, config));
    ctl::RecipeController::after_edit(*this, handle, std::string());
  });
}

}  // namespace orvex_main
