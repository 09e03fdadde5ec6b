// The small builders every panel uses: section grids and row labels, preview strip buttons,
// the filter chip style, and scroll bars that hide their handle while there is nothing to
// scroll.
#include "dialog/orvex_layout_p.h"

#include "ui_base/orvex_style.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace orvex_layout {

using namespace detail_;
using orvex_data::px;
using orvex_data::qss;

QGridLayout* DialogLayoutMixin::_section_grid(orvex_widgets::CollapsibleSection& section) {
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(px(8));
  grid->setVerticalSpacing(px(7));
  grid->setColumnMinimumWidth(0, px(orvex_data::SECTION_LABEL_W));
  grid->setColumnStretch(1, 1);
  section.body_layout()->addLayout(grid);
  return grid;
}

QLabel* DialogLayoutMixin::_row_label(const QString& text) {
  auto owned = std::make_unique<QLabel>(text);
  QLabel* lbl = owned.get();
  lbl->setStyleSheet(qss("color:" + C("text_secondary") + "; font-size:" + F("s") + "; background:transparent;"));
  lbl->setFixedWidth(px(orvex_data::SECTION_LABEL_W));
  lbl->setWordWrap(true);
  return owned.release();
}

QToolButton* DialogLayoutMixin::_make_strip_button(const QString& icon, const QString& text, bool primary) {
  auto owned = std::make_unique<QToolButton>();
  QToolButton* b = owned.get();
  b->setObjectName(QStringLiteral("OrxStripButton"));
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setText(text);
  b->setAutoRaise(false);
  b->setCursor(Qt::PointingHandCursor);
  b->setFocusPolicy(Qt::StrongFocus);
  const QString fg = C(primary ? "primary_light" : "text");
  b->setIcon(orvex_widgets::action_icon(icon, fg, 15));
  b->setIconSize(QSize(px(15), px(15)));
  b->setProperty("orxStripIcon", icon);
  const QString bg = C(primary ? "primary_tint" : "bg_main");
  const QString edge = C(primary ? "primary" : "border");
  const QString weight = primary ? QStringLiteral("bold") : QStringLiteral("normal");
  b->setStyleSheet(qss("QToolButton#OrxStripButton { background:" + bg + "; color:" + fg + "; border:1px solid " +
                       edge + "; border-radius:6px; padding:2px 2px; font-size:7.5pt; font-weight:" + weight +
                       "; }QToolButton#OrxStripButton:hover { border-color:" + C("primary_light") +
                       "; }QToolButton#OrxStripButton:focus { border:1px solid " + C("primary_light") +
                       "; }QToolButton#OrxStripButton:disabled { color:" + C("text_disabled") +
                       "; border-color:" + C("bg_light") + "; }"));
  b->setFixedWidth(px(orvex_data::ACTION_STRIP_W));
  b->setFixedHeight(px(40));
  return owned.release();
}

void DialogLayoutMixin::_style_filter_chips() {
  const int h = layout_density_profile() == orvex_data::UI_DENSITY_COMPACT ? orvex_data::PILL_H_COMPACT
                                                                          : orvex_data::PILL_H_COMFORTABLE;
  const int hit = std::max(orvex_data::HIT_TARGET_MIN, h);
  const int margin = (px(hit) - px(h)) / 2;
  const QString style =
      orvex_style::value_qss(QStringLiteral("QPushButton#OrxFilterChip"), h, h / 2, 6, QString(),
                             QStringLiteral("transparent"), false,
                             orvex_data::device_qss(QStringLiteral("margin:%1px 0px;").arg(margin))) +
      QStringLiteral("QPushButton#OrxFilterChip[orxIconOnly=\"true\"] { padding:0px; }");
  std::vector<QWidget*> chips;
  for (const auto& [key, chip] : _filter_buttons)
    if (chip) chips.push_back(chip);
  const LegacyWidgetView& view = layout_view();
  for (const char* name : {"btn_group_filter", "btn_live", "btn_filter_redo"})
    if (auto* w = view.opt<QWidget>(name)) chips.push_back(w);
  for (QWidget* chip : chips) {
    chip->setStyleSheet(qss(style));
    chip->setFixedHeight(px(hit));
  }
  if (view.member("_filter_row_widget")) _reflow_filter_row();
}

void DialogLayoutMixin::_quiet_scrollbar(QScrollArea* area) {
  _quiet_areas.emplace_back(area);
  QObject::connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, &layout_dialog(),
                   orvex_qt::qslot([this](int low, int high) noexcept {
                     orvex_qt::contain("Scroll bar sync failed: ", [&] { _quiet_scrollbars_sync(low, high); });
                   }));
  _quiet_scrollbars_sync();
}

void DialogLayoutMixin::_quiet_scrollbars_sync(int, int) {
  for (const auto& area : _quiet_areas) {
    if (!area) continue;
    QScrollBar* bar = area->verticalScrollBar();
    const bool idle = bar->maximum() <= bar->minimum();
    const QVariant now = bar->property("orxIdle");
    if (now.isValid() && now.toBool() == idle) continue;
    bar->setProperty("orxIdle", idle);
    bar->style()->unpolish(bar);
    bar->style()->polish(bar);
    bar->update();
  }
}

}  // namespace orvex_layout
