// The camera list's management: its sort mode, folding every group at once, putting the
// ungrouped cameras into groups named by their shared name stem, and the group a new camera
// joins.
#include "dialog/orvex_groups_ui.h"

#include "core/orx_text.h"
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_groups_ui_p.h"
#include "dialog/orvex_main.h"
#include "ui_base/orx_modal.h"

#include <QMenu>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>

namespace orvex_groups_ui {

using orvex_controllers::CameraListController;
using orvex_i18n::tq;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The current sort mode; a dialog that never had one lists in scene order.
std::string sort_mode(const std::string& mode) { return mode.empty() ? std::string("scene") : mode; }

// The preview names at most this many groups, so the box stays small however many there are.
constexpr std::size_t PREVIEW_LINES = 12;

// One line "name · count" per group, by name without regard to case, at most PREVIEW_LINES and
// then "…".
QString preview_lines(const std::vector<std::pair<QString, std::size_t>>& groups) {
  std::vector<std::pair<std::string, QString>> lines;
  lines.reserve(groups.size());
  for (const auto& [name, count] : groups)
    lines.emplace_back(orx::py_casefold(name.toStdString()), name + QStringLiteral(" · ") + QString::number(count));
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList shown;
  for (std::size_t i = 0; i < lines.size() && i < PREVIEW_LINES; ++i) shown << lines[i].second;
  if (lines.size() > PREVIEW_LINES) shown << QStringLiteral("…");
  return shown.join('\n');
}

// A copy of the listed record of that camera, or none.
std::optional<orx::Json> listed(const std::vector<orx::Json>& cameras, std::optional<Handle> handle) {
  if (!handle) return std::nullopt;
  for (const orx::Json& cam : cameras)
    if (orvex_host::handle_of(cam) == handle) return cam;
  return std::nullopt;
}

}  // namespace

std::vector<std::pair<QAction*, std::function<void()>>> CameraGroupsMixin::_add_list_manage_actions(QMenu* menu) {
  std::vector<std::pair<QAction*, std::function<void()>>> actions;
  menu->addSeparator();
  menu->addAction(tq("list_sort_head"))->setEnabled(false);
  const std::string current = sort_mode(self()._list_sort);
  for (const char* mode : CameraListController::SORT_MODES) {
    QAction* entry = menu->addAction(tq(std::string("list_sort_") + mode));
    entry->setCheckable(true);
    entry->setChecked(current == mode);
    actions.emplace_back(entry, [this, m = std::string(mode)] {
      group_step("the list sort not changed", [&] { _set_list_sort(m); });
    });
  }
  menu->addSeparator();
  if (!_scene_groups().isEmpty()) {
    actions.emplace_back(menu->addAction(tq("list_fold_all")), [this] {
      group_step("the groups not folded", [&] { _fold_all_groups(true); });
    });
    actions.emplace_back(menu->addAction(tq("list_unfold_all")), [this] {
      group_step("the groups not unfolded", [&] { _fold_all_groups(false); });
    });
  }
  QAction* auto_group = menu->addAction(tq("list_auto_group"));
  auto_group->setToolTip(tq("tt_list_auto_group"));
  actions.emplace_back(auto_group, [this] {
    group_step("the groups by name not made", [&] { (void)_auto_group_by_name(); });
  });
  return actions;
}

void CameraGroupsMixin::_set_list_sort(const std::string& mode) {
  const auto& modes = CameraListController::SORT_MODES;
  if (std::find_if(modes.begin(), modes.end(), [&](const char* m) { return mode == m; }) == modes.end()) return;
  auto& dlg = self();
  if (mode == sort_mode(dlg._list_sort)) return;
  dlg._list_sort = mode;
  dlg._save_settings();
  dlg.refresh_cameras(true);
  dlg.show_status(orvex_host::fill(tq("status_list_sort"), {{"mode", tq("list_sort_" + mode)}}));
}

void CameraGroupsMixin::_fold_all_groups(bool fold) {
  auto& dlg = self();
  std::set<QString>& folded = collapsed_groups();
  folded.clear();
  if (fold) {
    for (const QString& group : _scene_groups()) folded.insert(group);
    folded.insert(QString());  // the cameras without a group fold too
  }
  _save_collapsed_groups();
  dlg.sync_group_headers();
  dlg._reflow_body();
}

int CameraGroupsMixin::_auto_group_by_name() {
  auto& dlg = self();
  // The plan holds copies: the assignments below rewrite the list it was made from.
  const orvex_controllers::NameGroups plan = CameraListController::name_groups(dlg._all_cameras);
  std::size_t planned = 0;
  std::vector<std::pair<QString, std::size_t>> sizes;
  for (const auto& [name, cams] : plan) {
    planned += cams.size();
    sizes.emplace_back(q(name), cams.size());
  }
  if (plan.empty()) {
    dlg.show_status(tq("status_autogrp_none"));
    return 0;
  }
  if (plan.size() == 1 && plan.front().second.size() == dlg._all_cameras.size()) {
    dlg.show_status(orvex_host::fill(tq("status_autogrp_one"), {{"p", q(plan.front().first)}}));
    return 0;
  }

  QPointer<QMessageBox> box = new QMessageBox(&dlg);
  box->setObjectName(QStringLiteral("OrxAutoGroupBox"));
  box->setIcon(QMessageBox::Question);
  box->setWindowTitle(tq("autogrp_title"));
  box->setText(orvex_host::fill(tq("autogrp_text"), {{"g", QString::number(plan.size())}, {"n", QString::number(planned)}}));
  box->setInformativeText(preview_lines(sizes) + QStringLiteral("\n\n") + tq("autogrp_note"));
  const QPointer<QObject> owner(&dlg);
  const QString answer = orx_modal::ask(
      box, owner,
      {{tq("autogrp_go"), QMessageBox::AcceptRole, QStringLiteral("go")},
       {tq("dlg_cancel"), QMessageBox::RejectRole, QStringLiteral("no")}},
      QStringLiteral("go"), QStringLiteral("no"), &dlg._orx_asking, QStringLiteral("no"));
  if (box) box->deleteLater();
  if (answer != QLatin1String("go") || !owner) return 0;

  int assigned = 0;
  for (const auto& [name, cams] : plan)
    for (const orx::Json& planned_cam : cams) {
      // Looked up again: the list may have changed while the question was open.
      const std::optional<orx::Json> cam = listed(dlg._all_cameras, orvex_host::handle_of(planned_cam));
      if (cam && _set_camera_group(*cam, q(name), false)) ++assigned;
    }
  _rebuild_saying(orvex_host::fill(tq("status_autogrp_done"),
                                   {{"g", QString::number(plan.size())}, {"n", QString::number(assigned)}}));
  return assigned;
}

QString CameraGroupsMixin::_group_for_new_camera() {
  const std::optional<QString>& filter = self()._group_filter;
  return filter && !filter->isEmpty() ? *filter : QString();
}

}  // namespace orvex_groups_ui
