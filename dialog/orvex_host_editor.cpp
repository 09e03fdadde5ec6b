// The camera editor's resolution and guide, the recipe switches and the hide list, each shown
// with the receiving widgets' signals blocked so that showing never runs an edit handler.
#include "dialog/orvex_host.h"

#include "i18n/orvex_i18n.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

namespace orvex_host {

std::pair<int, int> LegacyWidgetView::editor_resolution() const {
  return {req<QSpinBox>("w_spin")->value(), req<QSpinBox>("h_spin")->value()};
}

void LegacyWidgetView::show_editor_resolution(int width, int height, bool is_default) {
  _editor_res_is_default = is_default;
  auto* w = req<QSpinBox>("w_spin");
  auto* h = req<QSpinBox>("h_spin");
  {
    const QSignalBlocker block_w(w);
    const QSignalBlocker block_h(h);
    w->setValue(width);
    h->setValue(height);
    _locked_ratio = height != 0 ? double(width) / double(height) : 1.0;
    _sync_ratio_combo();
  }
  _on_editor_resolution_shown();
}

void LegacyWidgetView::show_editor_guide(const QString& guide) {
  const auto it = std::find(_EDITOR_GUIDES.begin(), _EDITOR_GUIDES.end(), guide.toStdString());
  if (it != _EDITOR_GUIDES.end()) {
    QObject* combo = req<QWidget>("guide_combo");
    const QSignalBlocker blocked(combo);
    set_current_index(combo, int(it - _EDITOR_GUIDES.begin()));
  }
  _update_preview_frame();
}

void LegacyWidgetView::show_recipe_editor(bool env_on, const QString& hdri_path, double rotation, double intensity,
                                          bool vis_on) {
  auto* env = req<QAbstractButton>("env_toggle_sw");
  {
    const QSignalBlocker blocked(env);
    set_checked(env, env_on);
  }
  req<QWidget>("w_env_opts")->setVisible(env_on);
  auto* hdri = req<QLineEdit>("txt_hdri");
  hdri->setText(hdri_path);
  // A file name in a tooltip: escaped inside <qt>, so a name is never read as markup.
  hdri->setToolTip(hdri_path.isEmpty() ? QString() : QStringLiteral("<qt>") + esc(hdri_path) + QStringLiteral("</qt>"));
  for (const auto& [name, value] : {std::pair{"spin_env_rot", rotation}, std::pair{"spin_env_int", intensity}}) {
    auto* spin = req<QDoubleSpinBox>(name);
    const QSignalBlocker blocked(spin);
    spin->setValue(value);
  }
  auto* vis = req<QAbstractButton>("vis_toggle_sw");
  {
    const QSignalBlocker blocked(vis);
    set_checked(vis, vis_on);
  }
  _sync_recipe_rows();
}

void LegacyWidgetView::show_hide_list(std::optional<Handle> handle, const std::vector<HideRow>& rows, bool on,
                                      bool enabled) {
  auto* list = qobject_cast<QBoxLayout*>(member("vis_list_layout"));
  if (list == nullptr) missing("vis_list_layout");
  for (const auto& row : _vis_rows) {
    if (!row) continue;
    list->removeWidget(row);
    row->hide();
    row->deleteLater();
  }
  _vis_rows.clear();
  VisibilityControllerApi* controller = visibility_controller();
  if (controller == nullptr) missing("visibility_controller");
  QWidget* dialog = dialog_widget();
  for (const auto& r : rows) {
    auto* row = new orvex_widgets::HideItemRow(r.item, r.detail, r.remove_tip);
    // The handle is bound now: a removal goes to the camera this list belongs to.
    QObject::connect(row, &orvex_widgets::HideItemRow::removeRequested, dialog,
                     orvex_qt::qslot([this, controller, handle](const QString& kind, int index) noexcept {
                       orvex_qt::contain("Hide list remove failed: ",
                                         [&] { controller->remove_item(*this, handle, kind, index); });
                     }));
    list->insertWidget(list->count() - 1, row);
    _vis_rows.emplace_back(row);
  }
  req<QWidget>("lbl_vis_empty")->setVisible(rows.empty());
  const int shown = std::clamp(int(rows.size()), 2, 8);
  req<QWidget>("vis_scroll")->setFixedHeight(px(26) * shown + px(10));
  _vis_item_count = int(rows.size());
  auto* vis = req<QAbstractButton>("vis_toggle_sw");
  {
    const QSignalBlocker blocked(vis);
    set_checked(vis, on);
  }
  for (const char* name : {"btn_vis_add_sel", "btn_vis_add_layer", "btn_vis_select", "btn_vis_more"})
    if (auto* b = opt<QWidget>(name)) b->setEnabled(enabled);
  _sync_recipe_rows();
  orvex_widgets::sync_dialog_accessibility(*this, [](std::string_view key) { return orvex_i18n::t(key); });
}

}  // namespace orvex_host
