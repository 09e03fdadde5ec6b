// The two result pages: the large preview (one shot large beside its side panel, over a strip
// of thumbnails) and the grid of cards with its cell-size slider.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include "dialog/orvex_host.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "widgets/orvex_widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace orvex_revirazo_ui {

using orvex_data::px;
using orvex_data::qss;
using orvex_i18n::tq;
using detail::color;
using detail::font_size;

QWidget* RevirAzoDialog::_build_big() {
  auto* page = new QWidget();
  page->setObjectName(QStringLiteral("OrxRevirAzoBig"));
  page->setStyleSheet(qss(QStringLiteral("QWidget#OrxRevirAzoBig { background:") + color("bg_main") +
                          QStringLiteral("; }")));
  auto* lay = new QVBoxLayout(page);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(px(8));
  auto* top = new QHBoxLayout();
  top->setSpacing(px(6));

  const QString nav = qss(QStringLiteral("QToolButton { background:") + color("card") + QStringLiteral("; color:") +
                          color("text") +
                          QStringLiteral("; border:none; border-radius:4px; font-size:16pt; } QToolButton:hover { "
                                         "background:") +
                          color("card_selected") + QStringLiteral("; } QToolButton:disabled { color:") +
                          color("secondary") + QStringLiteral("; }"));
  btn_prev = new QToolButton();
  btn_next = new QToolButton();
  const std::tuple<QToolButton*, const char*, const char*, int> navs[] = {{btn_prev, "prev", "sc_prev", -1},
                                                                          {btn_next, "next", "sc_next", 1}};
  for (const auto& [b, icon, key, d] : navs) {
    b->setIcon(orvex_widgets::action_icon(QString::fromLatin1(icon), color("text"), 20));
    b->setIconSize(QSize(px(20), px(20)));
    b->setAccessibleName(tq(key));
    b->setToolTip(tq(key));
    b->setFixedSize(px(30), px(64));
    b->setStyleSheet(nav);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QToolButton::clicked, this, [this, step = d](bool) noexcept { _step_current(step); });
  }
  big_image = new FrameView();
  big_image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  big_image->setMinimumSize(px(240), px(150));
  connect(big_image, &FrameView::clicked, this, [this]() noexcept { _on_big_clicked(); });
  top->addWidget(btn_prev, 0, Qt::AlignVCenter);
  top->addWidget(big_image, 1);
  top->addWidget(btn_next, 0, Qt::AlignVCenter);

  auto* side = new QFrame();
  side->setObjectName(QStringLiteral("OrxRevirAzoSide"));
  side->setFixedWidth(px(SIDE_W));
  side->setStyleSheet(qss(QStringLiteral("QFrame#OrxRevirAzoSide { background:") + color("card") +
                          QStringLiteral("; border-radius:6px; }")));
  auto* side_lay = new QVBoxLayout(side);
  side_lay->setContentsMargins(px(12), px(10), px(12), px(10));
  side_lay->setSpacing(px(6));
  big_title = new QLabel(QStringLiteral("—"));
  big_title->setWordWrap(true);
  big_title->setStyleSheet(qss(QStringLiteral("color:") + color("text") + QStringLiteral("; font-size:") + font_size("l") +
                               QStringLiteral("; font-weight:bold; background:transparent;")));
  big_meta = _label(QString(), true);
  big_meta->setWordWrap(true);
  big_chips = _label(QString());
  big_chips->setWordWrap(true);
  cb_big_keep = new QCheckBox(tq("sc_keep_this"));
  cb_big_keep->setToolTip(tq("sc_tip_keep_this"));
  connect(cb_big_keep, &QCheckBox::toggled, this, [this](bool on) noexcept {
    detail::guarded("keep tick", [&] {
      if (current) _set_checked(*current, on);
    });
  });
  btn_big_view = new QPushButton(tq("sc_to_viewport"));
  btn_big_view->setProperty("class", QStringLiteral("secondary"));
  detail::apply_role(host, btn_big_view, QStringLiteral("0px 10px"));
  connect(btn_big_view, &QPushButton::clicked, this, [this]() noexcept {
    detail::guarded("view", [&] {
      if (current) _view(*current, true);
    });
  });
  btn_big_view->setIcon(orvex_widgets::action_icon(QStringLiteral("follow"), color("text"), 14));
  big_note = _label(QString(), true);
  big_note->setWordWrap(true);
  for (QWidget* w : std::initializer_list<QWidget*>{big_title, big_meta, big_chips, cb_big_keep, btn_big_view, big_note})
    side_lay->addWidget(w);
  side_lay->addStretch(1);
  top->addWidget(side);
  lay->addLayout(top, 1);

  strip_scroll = new QScrollArea();
  strip_scroll->setWidgetResizable(true);
  strip_scroll->setFrameShape(QFrame::NoFrame);
  strip_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip_scroll->viewport()->setStyleSheet(qss(QStringLiteral("background:") + color("bg_main") + QStringLiteral(";")));
  auto* strip = new QWidget();
  strip->setObjectName(QStringLiteral("OrxRevirAzoStrip"));
  strip->setStyleSheet(qss(QStringLiteral("QWidget#OrxRevirAzoStrip { background:") + color("bg_main") +
                           QStringLiteral("; }")));
  auto* strip_lay = new QHBoxLayout(strip);
  strip_lay->setContentsMargins(0, 0, 0, 0);
  strip_lay->setSpacing(px(18));
  strip_rows.clear();
  for (const auto& [group, key] : {std::pair<const char*, const char*>{"main", "sc_group_main"}, {"alts", "sc_group_alts"}}) {
    auto* column = new QVBoxLayout();
    column->setSpacing(px(3));
    QLabel* label = _label(tq(key).toUpper());
    column->addWidget(label);
    auto* row = new QHBoxLayout();
    row->setSpacing(px(6));
    row->addStretch(1);
    column->addLayout(row);
    strip_lay->addLayout(column);
    strip_rows[group] = {label, row};
  }
  lbl_strip_alts = _label(QString(), true);
  strip_rows["alts"].second->insertWidget(0, lbl_strip_alts);
  strip_lay->addStretch(1);
  strip_scroll->setWidget(strip);
  strip_scroll->setFixedHeight(px(STRIP_H) + px(4) + px(30));
  lay->addWidget(strip_scroll);
  return page;
}

QWidget* RevirAzoDialog::_build_grid() {
  scroll = new QScrollArea();
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget();
  body->setObjectName(QStringLiteral("OrxRevirAzoBody"));
  body->setStyleSheet(qss(QStringLiteral("QWidget#OrxRevirAzoBody { background:") + color("bg_main") +
                          QStringLiteral("; }")));
  scroll->viewport()->setStyleSheet(qss(QStringLiteral("background:") + color("bg_main") + QStringLiteral(";")));
  body_lay = new QVBoxLayout(body);
  body_lay->setContentsMargins(0, 0, 0, 0);
  body_lay->setSpacing(px(6));

  auto* head = new QHBoxLayout();
  lbl_main = _label(tq("sc_group_main").toUpper());
  lbl_grid_hint = _label(tq("sc_grid_hint"), true);
  sl_cell = new QSlider(Qt::Horizontal);
  sl_cell->setRange(CELL_MIN, CELL_MAX);
  sl_cell->setSingleStep(CELL_STEP);
  sl_cell->setPageStep(CELL_STEP);
  sl_cell->setTickInterval(CELL_STEP);
  sl_cell->setFixedWidth(px(140));
  sl_cell->setValue(prefs.cell);
  sl_cell->setToolTip(tq("sc_tip_cell"));
  connect(sl_cell, &QSlider::valueChanged, this, [this](int v) noexcept { _on_cell(v); });
  connect(sl_cell, &QSlider::sliderReleased, this, [this]() noexcept { _save_prefs(); });
  head->addWidget(lbl_main);
  head->addSpacing(px(8));
  head->addWidget(lbl_grid_hint);
  head->addStretch(1);
  head->addWidget(_label(tq("sc_cell_size"), true));
  head->addWidget(sl_cell);

  grid_main = new QGridLayout();
  grid_main->setSpacing(px(8));
  auto* alts_head = new QHBoxLayout();
  lbl_alts = _label(tq("sc_group_alts").toUpper());
  lbl_alts_state = _label(QString(), true);
  alts_head->addWidget(lbl_alts);
  alts_head->addSpacing(px(8));
  alts_head->addWidget(lbl_alts_state, 1);
  grid_alts = new QGridLayout();
  grid_alts->setSpacing(px(8));
  body_lay->addLayout(head);
  body_lay->addLayout(grid_main);
  body_lay->addLayout(alts_head);
  body_lay->addLayout(grid_alts);
  body_lay->addStretch(1);
  scroll->setWidget(body);
  return scroll;
}

}  // namespace orvex_revirazo_ui
