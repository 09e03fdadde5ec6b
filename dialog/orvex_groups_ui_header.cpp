// The menu of a group header (show only this group, rename, ungroup all, colour) and renaming
// or dissolving a group across its cameras, with its colour, fold state and filter.
#include "dialog/orvex_groups_ui.h"

#include "dialog/orvex_controllers.h"
#include "dialog/orvex_groups_ui_p.h"
#include "dialog/orvex_main.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orx_modal.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>

namespace orvex_groups_ui {

using orvex_i18n::tq;

void CameraGroupsMixin::_on_group_header_context(QContextMenuEvent*, const QString& header_group) {
  // A copy: the name lives in the header, which a list rebuild may delete while the menu runs.
  const QString group = header_group;
  auto& dlg = self();
  const QPointer<QDialog> alive(&dlg);
  QPointer<QMenu> menu = new QMenu(&dlg);
  QAction* only = menu->addAction(tq("grp_only"));
  QAction* rename = menu->addAction(tq("grp_rename"));
  QAction* ungroup = menu->addAction(tq("grp_ungroup_all"));
  rename->setEnabled(!group.isEmpty());
  ungroup->setEnabled(!group.isEmpty());
  menu->addSeparator();
  const std::map<QAction*, QString> colors = _add_group_color_submenu(*menu, group);
  QAction* chosen = orx_modal::exec(menu, QCursor::pos());
  // What was chosen, read before the menu and its entries go.
  const auto color = chosen ? colors.find(chosen) : colors.end();
  const std::optional<QString> color_key =
      color != colors.end() ? std::optional<QString>(color->second) : std::nullopt;
  const bool pick_only = chosen && chosen == only, pick_rename = chosen && chosen == rename,
             pick_ungroup = chosen && chosen == ungroup;
  if (menu) menu->deleteLater();
  if (!alive || chosen == nullptr) return;

  if (color_key) {
    group_step("the group colour not set", [&] { (void)_set_group_color(group, *color_key); });
  } else if (pick_only) {
    group_step("the group filter not set", [&] { _set_group_filter(group); });
  } else if (pick_rename) {
    const QString answer = _prompt_group_name(tq("dlg_group_rename_title"), group);
    if (!alive) return;
    if (!answer.isEmpty() && answer != group)
      group_step("the group not renamed", [&] { _rename_group(group, answer); });
  } else if (pick_ungroup) {
    group_step("the group not removed", [&] { _rename_group(group, QString()); });
  }
}

void CameraGroupsMixin::_rename_group(const QString& old_name, const QString& new_name) {
  auto& dlg = self();
  const QString group = old_name;  // callers may pass a name held by a record this rewrites
  const std::string old_text = group.toStdString();
  // Copies: each assignment below rewrites the list they come from.
  std::vector<orx::Json> members;
  for (const orx::Json& cam : dlg._all_cameras)
    if (orvex_controllers::CameraListController::group_of(cam) == old_text) members.push_back(cam);
  for (const orx::Json& cam : members) (void)_set_camera_group(cam, new_name, false);

  if (!group.isEmpty()) {
    (void)orvex_core::set_group_color(old_text, nullptr, new_name.toStdString());
    _drop_group_color_cache();
  }
  std::set<QString>& folded = collapsed_groups();
  if (folded.erase(group) > 0) {
    if (!new_name.isEmpty()) folded.insert(new_name);
    _save_collapsed_groups();
  }
  if (dlg._group_filter && *dlg._group_filter == group) {
    dlg._group_filter = new_name.isEmpty() ? std::nullopt : std::optional<QString>(new_name);
    _refresh_group_chip();
  }

  const QString n = QString::number(members.size());
  _rebuild_saying(new_name.isEmpty()
                      ? orvex_host::fill(tq("status_group_removed"), {{"grp", group}, {"n", n}})
                      : orvex_host::fill(tq("status_group_renamed"), {{"grp", group}, {"new", new_name}, {"n", n}}));
}

}  // namespace orvex_groups_ui
