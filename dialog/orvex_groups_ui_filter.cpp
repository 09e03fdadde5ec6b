// The group filter of the camera list (its chip, its menu and the filter itself) and cards
// dropped on a group.
#include "dialog/orvex_groups_ui.h"

#include "dialog/orvex_groups_ui_p.h"
#include "dialog/orvex_main.h"
#include "ui_base/orx_modal.h"

#include <QAbstractButton>
#include <QCursor>
#include <QMenu>

#include <algorithm>

namespace orvex_groups_ui {

using orvex_i18n::tq;

void CameraGroupsMixin::_refresh_group_chip() {
  auto& d = self();
  auto* chip = d.opt<QAbstractButton>("btn_group_filter");
  if (chip == nullptr) return;
  const std::optional<QString> filter = d._group_filter;
  QWidget* row = d.opt<QWidget>("_group_row_widget");
  if (!filter && _scene_groups().isEmpty()) {
    if (row) row->hide();
    d._reflow_filter_row();
    return;
  }
  if (row) row->show();
  QString full = tq("grp_filter");
  if (filter) full += QStringLiteral(": ") + (filter->isEmpty() ? tq("grp_none") : *filter);
  const bool cut = char_count(full) > GROUP_CHIP_CHARS;
  const QString shown = cut ? char_left(full, GROUP_CHIP_CHARS - 1) + QStringLiteral("…") : full;
  chip->setText(shown + QStringLiteral("  ▾"));
  chip->setToolTip(cut ? tq("tt_group_filter") + QStringLiteral("\n") + full : tq("tt_group_filter"));
  chip->setAccessibleName(full);
  const bool was = chip->blockSignals(true);
  chip->setChecked(filter.has_value());
  chip->blockSignals(was);
  d._reflow_filter_row();
}

void CameraGroupsMixin::_set_group_filter(const std::optional<QString>& group) {
  auto& d = self();
  const bool changed = d._group_filter != group;
  d._group_filter = group;
  _refresh_group_chip();
  if (changed) d.refresh_cameras(false);
}

void CameraGroupsMixin::_show_group_filter_menu() {
  auto& d = self();
  const std::optional<QString> current = d._group_filter;
  QPointer<QMenu> menu = new QMenu(&d);
  std::vector<std::pair<QAction*, std::optional<QString>>> entries;
  auto entry = [&](const QString& text, bool on, const std::optional<QString>& value) {
    QAction* a = menu->addAction(text);
    a->setCheckable(true);
    a->setChecked(on);
    entries.emplace_back(a, value);
  };
  entry(tq("grp_all"), !current, std::nullopt);
  menu->addSeparator();
  for (const QString& g : _scene_groups()) entry(g, current == g, g);
  if (std::any_of(d._all_cameras.begin(), d._all_cameras.end(),
                  [](const orx::Json& cam) { return orvex_host::group_of(cam).isEmpty(); }))
    entry(tq("grp_none"), current && current->isEmpty(), QString());
  auto* chip = d.opt<QAbstractButton>("btn_group_filter");
  const QPoint at = chip ? chip->mapToGlobal(QPoint(0, chip->height())) : QCursor::pos();
  const QPointer<QObject> alive(&d);
  QAction* chosen = orx_modal::exec(menu, at);
  std::optional<std::optional<QString>> pick;
  for (const auto& [action, value] : entries)
    if (chosen != nullptr && action == chosen) pick = value;
  if (menu) menu->deleteLater();
  if (alive.isNull()) return;
  // The click toggled the chip: it follows the filter again, whatever was chosen.
  _refresh_group_chip();
  if (pick) _set_group_filter(*pick);
}

void CameraGroupsMixin::_on_camera_group_drop(const orx::Json& cam, const QString& group_in) {
  group_step("the drop on a group not applied", [&] {
    // Copies: `cam` is the dropped card's own record, and the card leaves the list below.
    const orx::Json record = cam;
    const QString group = group_in;
    const std::vector<orx::Json> cams = _multi_cams_for(record);
    if (cams.size() >= 2) {
      _multi_group_drop(cams, group);
      return;
    }
    if (orvex_host::group_of(record) != group) _set_camera_group(record, group);
  });
}

}  // namespace orvex_groups_ui
