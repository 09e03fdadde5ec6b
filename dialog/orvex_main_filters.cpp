// The head of the camera list: counts, the list filter and the search, the scene name, the
// bulk batch marks, the empty-state panel and the quick guide.
#include "dialog/orvex_main.h"

#include "core/orx_text.h"
#include "dialog/orvex_newcam.h"
#include "foundation/orvex_core.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_settings.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orvex_qt.h"
#include "ui_base/orx_modal.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>

#include <array>

namespace orvex_main {

using orvex_i18n::tq;

namespace {

constexpr std::array<std::string_view, 4> LIST_FILTERS{"all", "batch", "recipe", "redo"};

// A record's batch mark: absent counts as ticked.
bool checked_of(const Json& cam) { return !cam.contains("checked") || orx::truthy(cam["checked"]); }

void store_onboarding_seen(bool seen) {
  orx::Settings settings;
  settings.set_bool("Onboarding/seen_v2", seen);
  settings.sync();
}

}  // namespace

long long OrvexDialog::_checked_camera_count() { return ctl::CameraListController::checked_count(_all_cameras); }

void OrvexDialog::_update_batch_summary() { batch_controller->update_summary(*this); }

int OrvexDialog::_recipe_camera_count() {
  int n = 0;
  for (const Json& cam : _all_cameras)
    if (ctl::CameraListController::has_recipe(cam)) ++n;
  return n;
}

void OrvexDialog::_update_list_header_state() {
  _refresh_filter_chips();
  _refresh_group_chip();
  _update_scene_label();
}

void OrvexDialog::_set_list_filter(const std::string& requested) {
  const bool known = std::find(LIST_FILTERS.begin(), LIST_FILTERS.end(), requested) != LIST_FILTERS.end();
  const std::string mode = known ? requested : "all";
  const bool changed = mode != _list_filter;
  _list_filter = mode;
  _refresh_filter_chips();
  if (changed) refresh_cameras(false);
}

void OrvexDialog::_on_camera_search_changed(const QString& text) {
  _search_query = orx::py_casefold(orx::py_strip(text.toStdString()));
  _update_list_header_state();
  if (_search_timer) _search_timer->start();
}

void OrvexDialog::_clear_list_filters() {
  _list_filter = "all";
  _group_filter.reset();
  if (auto* search = opt<QLineEdit>("txt_camera_search")) {
    const bool was = search->blockSignals(true);
    search->clear();
    search->blockSignals(was);
  }
  _search_query.clear();
  _update_list_header_state();
  refresh_cameras(true);
}

QString OrvexDialog::_scene_display_name() {
  QString name;
  if (orvex_core::HAS_MAX()) {
    try {
      const orvex_runtime::HostValue v = orvex_runtime::rt.get("maxFileName");
      if (!v.is_none()) name = QString::fromStdString(v.is_string() ? v.as_string() : v.text()).trimmed();
    } catch (...) {
      name.clear();
    }
  }
  return name.isEmpty() ? tq("scene_untitled") : name;
}

void OrvexDialog::_update_scene_label() {
  if (auto* label = opt<QLabel>("lbl_scene_name")) {
    const QString name = _scene_display_name();
    label->setText(name);
    label->setToolTip(name);
  }
}

void OrvexDialog::_show_batch_selection_menu() {
  guarded("Bulk batch marks", [&] {
    auto* anchor = opt<QWidget>("btn_batch_select");
    QPointer<QMenu> menu = new QMenu(this);
    QAction* all = menu->addAction(tq("bulk_select_all"));
    QAction* none = menu->addAction(tq("bulk_select_none"));
    QAction* invert = menu->addAction(tq("bulk_select_invert"));
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos();
    const QPointer<OrvexDialog> alive(this);
    QAction* chosen = orx_modal::exec(menu, at);
    if (menu) menu->deleteLater();
    if (alive.isNull() || chosen == nullptr) return;
    if (chosen == all) _set_batch_selection("all");
    else if (chosen == none) _set_batch_selection("none");
    else if (chosen == invert) _set_batch_selection("invert");
  });
}

void OrvexDialog::_set_batch_selection(const std::string& mode) {
  // Walk a copy; the marks are written into the dialog's own records by handle.
  const std::vector<Json> cameras = _all_cameras;
  for (const Json& cam : cameras) {
    const bool current = checked_of(cam);
    const bool target = mode == "all" ? true : mode == "none" ? false : !current;
    if (target == current) continue;
    const std::optional<Handle> handle = orvex_host::handle_of(cam);
    if (handle) report_save_result(handle, orvex_core::set_camera_batch_status(*handle, target));
    for (Json& record : _all_cameras)
      if (orvex_host::handle_of(record) == handle) {
        record["checked"] = target;
        break;
      }
  }
  _pending_refresh_status =
      orvex_host::fill(tq("status_bulk_batch"), {{"n", QString::number(_checked_camera_count())}});
  refresh_cameras(true);
}

void OrvexDialog::_update_empty_state(int total_count, int visible_count) {
  const bool scene_empty = total_count == 0;
  const bool no_results = total_count > 0 && visible_count == 0;
  const bool show = scene_empty || no_results;
  if (auto* empty = opt<QWidget>("empty_state")) empty->setVisible(show);
  if (auto* scroll = opt<QWidget>("scroll_area")) scroll->setVisible(!show);
  if (auto* row = opt<QWidget>("_filter_row_widget")) row->setVisible(!scene_empty);
  const bool layout_changed = scene_empty != _scene_empty_layout;
  _apply_scene_empty_layout(scene_empty);
  // The add buttons came or went: the create row's room changed without a resize, so the
  // smart-camera button would keep a form that no longer fits (cut off by the list's width).
  if (layout_changed) _reflow_responsive_buttons();
  if (auto* type = opt<QWidget>("btn_empty_type")) type->setVisible(scene_empty);
  auto* action = opt<QAbstractButton>("btn_empty_action");
  if (action && action->property("orxSplit").toBool() != scene_empty) {
    action->setProperty("orxSplit", scene_empty);
    action->style()->unpolish(action);
    action->style()->polish(action);
  }
  auto* title = opt<QLabel>("lbl_empty_title");
  auto* desc = opt<QLabel>("lbl_empty_desc");
  if (scene_empty) {
    if (title) title->setText(tq("empty_no_camera_title"));
    if (desc) desc->setText(tq("empty_no_camera_desc"));
    if (action) action->setText(orvex_host::fill(tq("btn_add_camera_type"), {{"type", _camera_type_display()}}));
    if (preview) preview->set_placeholder("no_camera");
  } else if (no_results) {
    if (title) title->setText(tq("empty_no_results_title"));
    if (desc) desc->setText(tq("empty_no_results_desc"));
    if (action) action->setText(tq("btn_clear_filters"));
  }
  orvex_newcam::empty_tip(*this, scene_empty);
  _refresh_filter_chips();
}

void OrvexDialog::_on_empty_action_clicked() {
  guarded("Empty state action", [&] {
    if (!_all_cameras.empty()) _clear_list_filters();
    else add_camera();
  });
}

void OrvexDialog::_on_quick_guide_toggled(bool checked) {
  if (checked) {
    _onboarding_steps.clear();
    if (auto* bar = opt<QWidget>("onboarding_bar")) bar->show();
  } else if (auto* bar = opt<QWidget>("onboarding_bar")) {
    bar->hide();
  }
  store_onboarding_seen(!checked);
  show_status(tq(checked ? "status_onboarding_shown" : "status_onboarding_hidden"));
}

void OrvexDialog::_dismiss_onboarding() {
  if (auto* bar = opt<QWidget>("onboarding_bar")) bar->hide();
  store_onboarding_seen(true);
  if (auto* toggle = opt<QAbstractButton>("guide_toggle"); toggle && toggle->isChecked()) {
    toggle->blockSignals(true);
    toggle->setChecked(false);
    toggle->blockSignals(false);
  }
}

void OrvexDialog::_show_onboarding_again() {
  if (auto* toggle = opt<QAbstractButton>("guide_toggle")) toggle->setChecked(true);
  else _on_quick_guide_toggled(true);
}

void OrvexDialog::_mark_onboarding_step(std::string_view step) {
  auto* bar = opt<QWidget>("onboarding_bar");
  if (bar == nullptr || !bar->isVisible()) return;
  _onboarding_steps.insert(std::string(step));
  if (_onboarding_steps.count("select") && _onboarding_steps.count("view") && _onboarding_steps.count("batch"))
    _dismiss_onboarding();
}

}  // namespace orvex_main
