// The window's layout: header row, options row and panel, main-face row, banner, the page stack,
// the footer with the status line and its three buttons, the step timer and the shortcuts.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include "dialog/orvex_host.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_density.h"
#include "widgets/orvex_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace orvex_revirazo_ui {

using orvex_data::px;
using orvex_data::qss;
using orvex_i18n::tq;
using orvex_widgets::PillGroup;
using orvex_widgets::ToggleSwitch;
using detail::color;
using detail::font_size;

namespace detail {
void apply_role(View& host, QPushButton* button, const QString& padding) {
  if (auto* density = dynamic_cast<orvex_density::AdaptiveDensityMixin*>(&host))
    density->_apply_button_role(button, "control", padding);
}
}  // namespace detail

using detail::apply_role;

void RevirAzoDialog::_set_quiet(PillGroup* pg, int index) {
  const bool was = pg->blockSignals(true);
  pg->setCurrentIndex(index);
  pg->blockSignals(was);
}

void RevirAzoDialog::_build() {
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(px(12), px(10), px(12), px(10));
  main->setSpacing(px(8));

  // ---- Header row ----
  head_row = new QHBoxLayout();
  head_row->setSpacing(px(8));
  lbl_title = new QLabel(tq("sc_title").toUpper());
  lbl_title->setStyleSheet(qss(QStringLiteral("color:") + color("primary") + QStringLiteral("; font-size:") + font_size("m") +
                               QStringLiteral("; font-weight:bold; letter-spacing:1px; background:transparent;")));
  lbl_sub = _label(QString(), true);
  pg_view = new PillGroup({tq("sc_view_big"), tq("sc_view_grid")}, 0, nullptr, false, QStringLiteral("segment"));
  pg_view->set_item_icons({QStringLiteral("image"), QStringLiteral("grid")});
  pg_view->setItemToolTip(0, tq("sc_tip_view_big"));
  pg_view->setItemToolTip(1, tq("sc_tip_view_grid"));
  pg_view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  sw_follow = new ToggleSwitch(true);
  ic_follow = new QLabel();
  ic_follow->setPixmap(orvex_widgets::icon_pixmap(QStringLiteral("follow"), color("text_secondary"), 14));
  ic_follow->setStyleSheet(QStringLiteral("background:transparent;"));
  lbl_follow = _label(tq("sc_follow"));
  sw_follow->setToolTip(tq("sc_tip_follow"));
  lbl_follow->setToolTip(tq("sc_tip_follow"));
  head_row->addWidget(lbl_title);
  head_row->addSpacing(px(4));
  head_row->addWidget(lbl_sub, 1);
  head_row->addWidget(pg_view);
  head_row->addSpacing(px(6));
  head_row->addWidget(sw_follow);
  head_row->addWidget(ic_follow);
  head_row->addWidget(lbl_follow);
  main->addLayout(head_row);
  const auto at = std::find(VIEW_CHOICES.begin(), VIEW_CHOICES.end(), prefs.view);
  _set_quiet(pg_view, at == VIEW_CHOICES.end() ? 0 : int(at - VIEW_CHOICES.begin()));
  {
    const bool was = sw_follow->blockSignals(true);
    sw_follow->setChecked(prefs.follow);
    sw_follow->blockSignals(was);
  }
  connect(pg_view, &PillGroup::currentIndexChanged, this, [this](int i) noexcept { _on_view_mode(i); });
  connect(sw_follow, &QCheckBox::toggled, this, [this](bool on) noexcept { _on_follow(on); });

  // ---- Options row ----
  auto* opts_row = new QHBoxLayout();
  opts_row->setSpacing(px(8));
  btn_tune = new QToolButton();
  btn_tune->setText(tq("sc_tune"));
  btn_tune->setAccessibleName(tq("sc_tune"));
  btn_tune->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btn_tune->setCheckable(true);
  btn_tune->setCursor(Qt::PointingHandCursor);
  btn_tune->setToolTip(tq("sc_tip_tune"));
  btn_tune->setIconSize(QSize(px(12), px(12)));
  btn_tune->setStyleSheet(qss(
      QStringLiteral("QToolButton { background:") + color("bg_main") + QStringLiteral("; color:") + color("text") +
      QStringLiteral("; border:1px solid ") + color("border") +
      QStringLiteral("; border-radius:4px; padding:3px 8px 3px 6px; font-size:") + font_size("s") +
      QStringLiteral("; } QToolButton:hover, QToolButton:checked { background:") + color("card") +
      QStringLiteral("; } QToolButton:focus { border:1px solid ") + color("primary_light") + QStringLiteral("; }")));
  lbl_summary = new orvex_widgets::ElidedLabel_();
  lbl_summary->setStyleSheet(qss(QStringLiteral("color:") + color("text_muted") + QStringLiteral("; font-size:") +
                                 font_size("s") + QStringLiteral("; background:transparent;")));
  lbl_summary->setCursor(Qt::PointingHandCursor);
  lbl_summary->installEventFilter(this);
  lbl_front_note = new orvex_widgets::ElidedLabel_();
  opts_row->addWidget(btn_tune);
  opts_row->addWidget(lbl_summary, 1);
  main->addLayout(opts_row);

  // ---- Options panel ----
  opts_panel = new QFrame();
  opts_panel->setObjectName(QStringLiteral("OrxRevirAzoOpts"));
  opts_panel->setStyleSheet(qss(QStringLiteral("QFrame#OrxRevirAzoOpts { background:") + color("card") +
                                QStringLiteral("; border-radius:6px; }")));
  auto* grid = new QGridLayout(opts_panel);
  grid->setContentsMargins(px(10), px(8), px(10), px(8));
  grid->setHorizontalSpacing(px(8));
  grid->setVerticalSpacing(px(6));
  pg_mode = new PillGroup({tq("sc_mode_auto"), tq("sc_mode_interior"), tq("sc_mode_exterior")});
  pg_eye = new PillGroup({tq("sc_auto"), QStringLiteral("1,1 m"), QStringLiteral("1,5 m"), QStringLiteral("1,6 m")});
  pg_lens = new PillGroup({tq("sc_auto"), QStringLiteral("24"), QStringLiteral("35"), QStringLiteral("50")});
  pg_cam = new PillGroup({QStringLiteral("Physical"), QStringLiteral("V-Ray"), QStringLiteral("Corona")});
  const std::pair<const char*, PillGroup*> pairs[] = {
      {"sc_opt_mode", pg_mode}, {"sc_opt_eye", pg_eye}, {"sc_opt_lens", pg_lens}, {"sc_opt_camera", pg_cam}};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(_label(tq(pairs[i].first)), i / 2, (i % 2) * 2, Qt::AlignVCenter);
    grid->addWidget(pairs[i].second, i / 2, (i % 2) * 2 + 1);
  }
  pg_front = new PillGroup({tq("sc_front_auto"), tq("sc_front_left"), tq("sc_front_right"), tq("sc_front_back")});
  pg_front->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  int pills_w = 0;
  for (auto* b : pg_front->buttons()) pills_w += b->sizeHint().width();
  pg_front->setMinimumWidth(pills_w + px(4) * int(FRONT_CHOICES.size() - 1) + px(8));
  btn_tune->setMinimumHeight(std::max(pg_front->sizeHint().height(), btn_tune->sizeHint().height()));
  lbl_front = _label(tq("sc_opt_front"));
  lbl_front->setToolTip(tq("sc_tip_front"));
  for (int i = 0; i < int(FRONT_CHOICES.size()); ++i) pg_front->setItemToolTip(i, tq("sc_tip_front"));
  front_row = new QHBoxLayout();
  front_row->setSpacing(px(8));
  front_row->addWidget(lbl_front);
  front_row->addWidget(pg_front);
  front_row->addWidget(lbl_front_note, 1);

  sw_side = new ToggleSwitch(favor);
  lbl_side = _label(tq("sc_opt_side"));
  sw_side->setToolTip(tq("sc_tip_side"));
  lbl_side->setToolTip(tq("sc_tip_side"));
  sw_2pt = new ToggleSwitch(true);
  lbl_2pt = _label(tq("sc_opt_2pt"));
  sw_2pt->setToolTip(tq("sc_tip_2pt"));
  lbl_2pt->setToolTip(tq("sc_tip_2pt"));
  auto* switches = new QHBoxLayout();
  switches->setSpacing(px(6));
  switches->addWidget(sw_side);
  switches->addSpacing(px(14));
  switches->addWidget(lbl_2pt);
  switches->addWidget(sw_2pt);
  switches->addStretch(1);
  grid->addWidget(lbl_side, 2, 0, Qt::AlignVCenter);
  grid->addLayout(switches, 2, 1, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  main->addWidget(opts_panel);
  opts_panel->setVisible(opts_open);
  {
    const bool was = btn_tune->blockSignals(true);
    btn_tune->setChecked(opts_open);
    btn_tune->blockSignals(was);
  }
  connect(btn_tune, &QToolButton::toggled, this, [this](bool on) noexcept { _on_tune(on); });
  for (PillGroup* pg : {pg_mode, pg_eye, pg_lens, pg_front})
    connect(pg, &PillGroup::currentIndexChanged, this, [this](int i) noexcept { _on_options(i); });
  connect(sw_side, &QCheckBox::toggled, this, [this](bool on) noexcept { _on_favor(on); });
  connect(sw_2pt, &QCheckBox::toggled, this, [this](bool on) noexcept { _on_two_point(on); });
  connect(pg_cam, &PillGroup::currentIndexChanged, this, [this](int i) noexcept { _on_camera_type(i); });
  _update_summary();

  // ---- Banner, main-face row and pages ----
  lbl_banner = _label(QString(), true);
  lbl_banner->setWordWrap(true);
  lbl_banner->hide();
  main->addWidget(lbl_banner);
  main->addLayout(front_row);
  stack = new QStackedWidget();
  stack->addWidget(_build_big());
  stack->addWidget(_build_grid());
  main->addWidget(stack, 1);

  // ---- Footer ----
  auto* footer = new QHBoxLayout();
  lbl_status = _label(QString(), true);
  lbl_status->setWordWrap(true);
  footer->addWidget(lbl_status, 1);
  btn_all = new QPushButton(tq("sc_tick_all"));
  btn_cancel = new QPushButton(tq("sc_cancel"));
  btn_keep = new QPushButton(tq("sc_keep"));
  for (QPushButton* b : {btn_all, btn_cancel}) {
    b->setProperty("class", QStringLiteral("secondary"));
    apply_role(host, b, QStringLiteral("0px 12px"));
  }
  apply_role(host, btn_keep, QStringLiteral("0px 14px"));
  btn_all->setIcon(orvex_widgets::action_icon(QStringLiteral("bulk"), color("text"), 14));
  btn_cancel->setIcon(orvex_widgets::action_icon(QStringLiteral("close"), color("text"), 14));
  btn_keep->setIcon(orvex_widgets::action_icon(QStringLiteral("check"), color("on_primary"), 14));
  connect(btn_all, &QPushButton::clicked, this, [this]() noexcept { _on_tick_all(); });
  connect(btn_cancel, &QPushButton::clicked, this, [this]() noexcept { detail::guarded("cancel", [&] { close(); }); });
  connect(btn_keep, &QPushButton::clicked, this, [this]() noexcept { _on_keep(); });
  footer->addWidget(btn_all);
  footer->addWidget(btn_cancel);
  footer->addWidget(btn_keep);
  main->addLayout(footer);

  // ---- Timer and shortcuts ----
  _timer = new QTimer(this);
  _timer->setSingleShot(true);
  connect(_timer, &QTimer::timeout, this, [this]() noexcept { _step(); });
  _shortcuts = {_shortcut(QStringLiteral("Left"), this, [this] { _step_current(-1); }),
                _shortcut(QStringLiteral("Right"), this, [this] { _step_current(1); }),
                _shortcut(QStringLiteral("Space"), this, [this] { _toggle_current(); }),
                _shortcut(QStringLiteral("Ctrl+A"), this, [this] { _on_tick_all(); })};
}

void RevirAzoDialog::keyPressEvent(QKeyEvent* event) noexcept {
  detail::guarded("key", [&] {
    // QDialog's own Esc would reject(), which hides the window without a close event and so
    // skips the teardown; close() runs it.
    if (event->key() == Qt::Key_Escape) {
      close();
      return;
    }
    QDialog::keyPressEvent(event);
  });
}

void RevirAzoDialog::_start_timer(int ms) {
  ++_timer_starts;
  _timer->start(ms);
}

}  // namespace orvex_revirazo_ui
