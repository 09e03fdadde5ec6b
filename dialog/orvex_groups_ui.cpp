#include "dialog/orvex_groups_ui.h"

#include "dialog/orvex_main.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orvex_qt.h"
#include "ui_base/orx_modal.h"

#include <QInputDialog>
#include <QMenu>

#include <algorithm>

namespace orvex_groups_ui {

using orvex_i18n::tq;

orvex_main::OrvexDialog& CameraGroupsMixin::self() { return static_cast<orvex_main::OrvexDialog&>(*this); }

QStringList CameraGroupsMixin::_scene_groups() {
  QStringList groups;
  for (const orx::Json& cam : self()._all_cameras) {
    const QString g = orvex_host::group_of(cam);
    if (!g.isEmpty() && !groups.contains(g)) groups << g;
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return groups;
}

std::map<QAction*, QString> CameraGroupsMixin::_add_group_submenu(QMenu& menu, const orx::Json& cam) {
  std::map<QAction*, QString> values;
  const QString current = orvex_host::group_of(cam);
  QString title = tq("ctx_group");
  if (!current.isEmpty()) title += ": " + current;
  QMenu* sub = menu.addMenu(title);
  const QStringList groups = _scene_groups();
  for (const QString& g : groups) {
    QAction* a = sub->addAction(g);
    a->setCheckable(true);
    a->setChecked(g == current);
    values[a] = g;
  }
  if (!groups.isEmpty()) sub->addSeparator();
  values[sub->addAction(tq("ctx_group_new"))] = QStringLiteral("__new__");
  QAction* clear = sub->addAction(tq("ctx_group_clear"));
  clear->setEnabled(!current.isEmpty());
  values[clear] = QString();
  return values;
}

void CameraGroupsMixin::_apply_group_action(const orx::Json& cam, const QString& value) {
  QString group = value;
  if (value == "__new__") {
    const std::optional<QString> name = _prompt_group_name(tq("dlg_group_new_title"));
    if (!name) return;
    group = *name;
  }
  _set_camera_group(cam, group);
}

// Interim: a plain text question until the group naming dialog arrives with the group work.
std::optional<QString> CameraGroupsMixin::_prompt_group_name(const QString& title) {
  QPointer<QInputDialog> box = new QInputDialog(&self());
  box->setWindowTitle(title);
  box->setLabelText(tq("ctx_group"));
  const int answer = orx_modal::exec(QPointer<QDialog>(box.data()));
  const QString name = box ? box->textValue().trimmed() : QString();
  delete box.data();
  if (answer != QDialog::Accepted) return std::nullopt;
  if (name.isEmpty()) return std::nullopt;
  return name;
}

void CameraGroupsMixin::_set_camera_group(const orx::Json& cam, const QString& group) {
  const std::optional<orvex_host::Handle> handle = orvex_host::handle_of(cam);
  if (!handle) return;
  auto& dlg = self();
  dlg.report_save_result(handle, orvex_core::set_camera_group(*handle, group.toStdString()));
  dlg.refresh_cameras();
}

QString CameraGroupsMixin::_group_for_new_camera() {
  const std::optional<QString>& filter = self()._group_filter;
  return filter ? *filter : QString();
}

void CameraGroupsMixin::_set_list_sort(const std::string& mode) {
  auto& dlg = self();
  if (dlg._list_sort == mode) return;
  dlg._list_sort = mode;
  dlg.refresh_cameras(true);
  dlg._save_settings();
}

void CameraGroupsMixin::_refresh_group_chip() {
  auto& dlg = self();
  auto* chip = dlg.opt<QAbstractButton>("btn_group_filter");
  if (chip == nullptr) return;
  const std::optional<QString>& filter = dlg._group_filter;
  const bool has_filter = filter.has_value() && !filter->isEmpty();
  if (QWidget* row = dlg.opt<QWidget>("_group_row_widget")) row->setVisible(has_filter || dlg._scene_has_groups());
  QString text = tq("grp_filter");
  if (has_filter) {
    text = *filter;
    if (text.size() > GROUP_CHIP_CHARS) text = text.left(GROUP_CHIP_CHARS - 1) + QString::fromUtf8("…");
  }
  chip->setText(text);
  chip->setToolTip(tq("tt_group_filter"));
  const bool was = chip->blockSignals(true);
  chip->setChecked(has_filter);
  chip->blockSignals(was);
  dlg._reflow_filter_row();
}

}  // namespace orvex_groups_ui
