// The filter chips of the camera list: each names its filter and how many cameras it would
// show, the chip of the current filter is checked, and the redraw chip shows only while there
// are cameras to redraw (or its filter is on). The live-follow button of the list bar gets its
// texts and icon here.
#include "dialog/orvex_layout.h"
#include "dialog/orvex_layout_p.h"

#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QAbstractButton>
#include <QLayout>
#include <QSignalBlocker>
#include <QVariant>
#include <QWidget>

namespace orvex_layout {

using orvex_i18n::tq;

namespace {

// The label and tooltip keys of the three filters, in chip order.
struct ChipKeys {
  const char* key;
  const char* label;
  const char* tip;
};
constexpr ChipKeys CHIP_KEYS[] = {{"all", "filter_all", "tt_filter_all"},
                                  {"batch", "filter_batch", "tt_filter_only_batch"},
                                  {"recipe", "filter_recipe", "tt_filter_recipe"}};

void set_checked_quietly(QAbstractButton* button, bool checked) {
  const QSignalBlocker quiet(button);
  button->setChecked(checked);
}

}  // namespace

void DialogLayoutMixin::_refresh_filter_chips() {
  if (_filter_buttons.empty()) return;
  auto& v = layout_view();
  const std::string current = v._list_filter.empty() ? std::string("all") : v._list_filter;

  if (auto* redo = v.opt<QAbstractButton>("btn_filter_redo")) {
    const int n = layout_redo_count();
    const QString text = tq("filter_redo") + QLatin1Char(' ') + QString::number(n);
    redo->setText(text);
    redo->setAccessibleName(text);
    redo->setToolTip(tq("tt_filter_redo"));
    set_checked_quietly(redo, current == "redo");
    redo->setVisible(n > 0 || current == "redo");
  }

  for (const auto& [key, chip] : _filter_buttons) {
    if (!chip) continue;
    int count = 0;
    if (key == "all") count = static_cast<int>(v._all_cameras.size());
    else if (key == "batch") count = static_cast<int>(layout_view()._checked_camera_count());
    else if (key == "recipe") count = _recipe_camera_count();
    QString label, tip;
    for (const ChipKeys& k : CHIP_KEYS)
      if (key == k.key) {
        label = tq(k.label);
        tip = tq(k.tip);
      }
    const QString full = label + QLatin1Char(' ') + QString::number(count);
    chip->setProperty("_orx_labels", QStringList{full, tip});
    chip->setText(full);
    chip->setAccessibleName(full);
    chip->setToolTip(tip);
    set_checked_quietly(chip, key == current);
  }

  if (auto* live = v.opt<QAbstractButton>("btn_live")) {
    orvex_widgets::set_button_text(live, tq("btn_live"));
    live->setAccessibleName(tq("btn_live"));
    live->setToolTip(tq("tt_live"));
    live->setAccessibleDescription(tq("tt_live"));
  }
  _sync_list_bar();
  _reflow_filter_row();
}

void DialogLayoutMixin::_sync_live_icon(std::optional<bool> checked) {
  auto* live = layout_view().opt<QAbstractButton>("btn_live");
  if (!live) return;
  const bool on = checked.value_or(live->isChecked());
  const QString color = on ? QStringLiteral("#e0f2f1") : detail_::C("text_secondary");
  live->setIcon(orvex_widgets::action_icon(QStringLiteral("follow"), color, 14));
}

void DialogLayoutMixin::_reflow_filter_row() {
  auto* row = layout_view().opt<QWidget>("_filter_row_widget");
  if (!row) return;
  if (row->window()->isVisible() && !row->isHidden()) {
    bool changed = false;
    for (const auto& [key, chip] : _filter_buttons) {
      if (!chip) continue;
      const QStringList record = chip->property("_orx_labels").toStringList();
      if (record.isEmpty() || chip->text() == record.front()) continue;
      chip->setText(record.front());
      chip->setToolTip(record.value(1));
      changed = true;
    }
    if (changed && row->layout()) row->layout()->activate();
    row->updateGeometry();
  }
  _reflow_list_bar();
}

}  // namespace orvex_layout
