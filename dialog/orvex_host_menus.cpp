// Pop-up menus described as data, the layer picker, the visibility section and the camera
// card area's layout.
#include "dialog/orvex_host.h"

#include "i18n/orvex_i18n.h"
#include "ui_base/orx_modal.h"

#include <QAbstractButton>
#include <QCursor>
#include <QMenu>
#include <QVBoxLayout>

#include <map>

namespace orvex_host {

namespace {

void fill_menu(QMenu& target, const std::vector<MenuEntry>& items, std::map<QAction*, orx::Json>& keys) {
  for (const auto& entry : items) {
    if (entry.key == orx::Json("-")) {
      target.addSeparator();
    } else if (entry.key.is_null() && entry.children) {
      QMenu* sub = target.addMenu(entry.label);
      sub->setEnabled(!entry.children->empty());
      fill_menu(*sub, *entry.children, keys);
    } else {
      QAction* action = target.addAction(entry.label);
      action->setEnabled(entry.children ? !entry.children->empty() : orx::truthy(entry.flag));
      if (!entry.key.is_null()) keys[action] = entry.key;
    }
  }
}

}  // namespace

std::optional<orx::Json> LegacyWidgetView::choose_from_menu(const std::vector<MenuEntry>& entries,
                                                            std::string_view anchor) {
  if (entries.empty()) return std::nullopt;  // nothing to choose from
  QWidget* dialog = dialog_widget();
  QPointer<QMenu> menu(new QMenu(dialog));
  std::map<QAction*, orx::Json> keys;
  fill_menu(*menu, entries, keys);
  QPoint pos = QCursor::pos();
  if (!anchor.empty())
    if (auto* w = opt<QWidget>(anchor)) pos = w->mapToGlobal(QPoint(0, w->height()));
  QAction* chosen = orx_modal::exec(menu, pos);
  std::optional<orx::Json> out;
  if (auto it = keys.find(chosen); chosen != nullptr && it != keys.end()) out = it->second;
  delete menu.data();
  return out;
}

std::optional<QStringList> LegacyWidgetView::pick_hide_layers(const QStringList& names, const QStringList& hidden,
                                                              const QString& camera_name,
                                                              const QHash<QString, int>& depths) {
  QPointer<orvex_widgets::LayerPickerDialog> picker(
      new orvex_widgets::LayerPickerDialog(names, hidden, camera_name, dialog_widget(), depths));
  const int result = orx_modal::exec(QPointer<QDialog>(picker.data()));
  std::optional<QStringList> out;
  if (picker && result == QDialog::Accepted) out = picker->get_hidden_layers();
  delete picker.data();
  return out;
}

void LegacyWidgetView::expand_visibility_section() {
  show_detail_tab(DETAIL_TAB_RECIPE);
  req<orvex_widgets::CollapsibleSection>("sec_vis")->set_expanded(true);
  QWidget* target = nullptr;
  if (!_vis_rows.empty() && _vis_rows.front()) target = _vis_rows.front()->btn_remove;
  else target = opt<QWidget>("btn_vis_add_sel");
  if (target != nullptr) target->setFocus();
}

bool LegacyWidgetView::is_viewport_vis_on() const {
  auto* box = opt<QAbstractButton>("chk_viewport_vis");
  return box == nullptr || box->isChecked();
}

void LegacyWidgetView::show_viewport_hide_state(const QString& label) {
  show_preview_state(true, label, orvex_i18n::tq("banner_show_again"));
  req<QWidget>("btn_preview_apply")->show();
}

bool LegacyWidgetView::card_area_has_layout() const { return req<QWidget>("scroll_content")->layout() != nullptr; }

void LegacyWidgetView::show_card_area(bool visible) { req<QWidget>("scroll_content")->setVisible(visible); }

void LegacyWidgetView::set_card_area_updates_enabled(bool enabled) {
  req<QWidget>("scroll_content")->setUpdatesEnabled(enabled);
}

QLayout* LegacyWidgetView::cards_layout() const {
  auto* layout = qobject_cast<QLayout*>(member("cards_layout"));
  if (layout == nullptr) missing("cards_layout");
  return layout;
}

void LegacyWidgetView::rebuild_card_area(std::string_view view_mode) {
  QWidget* content = req<QWidget>("scroll_content");
  if (QLayout* old = content->layout()) {
    clear_layout(old);
    delete old;  // detaches it, so a new layout can be installed
  }
  _group_headers.clear();
  QLayout* layout = nullptr;
  if (view_mode == "list") {
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(0, px(8), px(10), px(8));
    box->setSpacing(px(8));
    layout = box;
  } else {
    auto* flow = new orvex_widgets::FlowLayout(content, 0, 6);
    flow->setContentsMargins(0, 0, px(10), 0);
    layout = flow;
  }
  ui["cards_layout"] = layout;
}

void LegacyWidgetView::remove_list_stretch(std::string_view view_mode) {
  if (view_mode != "list") return;
  QLayout* layout = cards_layout();
  if (layout->count() == 0) return;
  delete layout->takeAt(layout->count() - 1);
}

void LegacyWidgetView::add_list_stretch(std::string_view view_mode) {
  if (view_mode != "list") return;
  auto* box = qobject_cast<QBoxLayout*>(cards_layout());
  if (box == nullptr) throw orx::TypeError("the card layout takes no stretch");
  box->addStretch(0);
}

}  // namespace orvex_host
