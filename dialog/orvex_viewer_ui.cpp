// The view bar: its widgets, its state and its texts.
#include "dialog/orvex_viewer_ui.h"

#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "widgets/orvex_widgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace orvex_viewer_ui {

using orvex_data::px;
using orvex_data::qss;
using orvex_i18n::tq;

namespace {

QString C(std::string_view role) { return QString::fromLatin1(orvex_data::COLORS.at(role)); }

// The sheet of the segmented control; the set segment uses it with its own frame name.
QString seg_style() {
  return "QFrame#OrxViewBarSeg { background:" + C("bg_dark") + "; border:1px solid " + C("border") +
         "; border-radius:7px; }QFrame#OrxViewBarSeg QPushButton { background:transparent; color:" + C("text") +
         "; border:0; border-radius:5px; padding:0px 10px; min-width:0px; min-height:0px; margin:2px 0px; }"
         "QFrame#OrxViewBarSeg QPushButton:hover { background:" +
         C("seg_hover") + "; }QFrame#OrxViewBarSeg QPushButton:checked { background:" + C("seg_on") +
         "; color:" + C("seg_on_text") + "; font-weight:600; }QFrame#OrxViewBarSeg QPushButton:disabled { color:" +
         C("text_disabled") + "; background:transparent; }QFrame#OrxViewBarSeg QPushButton:focus { border:1px solid " +
         C("border_focus") +
         "; }QFrame#OrxViewBarSeg QPushButton#OrxViewStepPrev, QFrame#OrxViewBarSeg QPushButton#OrxViewStepNext "
         "{ padding:0px; margin:0px; min-width:28px; max-width:28px; min-height:28px; max-height:28px; }";
}

QString file_button_style() {
  return "QPushButton#OrxViewFileMenu { background:transparent; border:1px solid transparent; border-radius:5px; "
         "padding:0px; min-width:0px; }QPushButton#OrxViewFileMenu:hover { background:" +
         C("seg_hover") + "; }QPushButton#OrxViewFileMenu:focus { border:1px solid " + C("border_focus") + "; }";
}

QHBoxLayout* segment_layout(QFrame* frame) {
  auto* lay = new QHBoxLayout(frame);
  lay->setContentsMargins(px(2), 0, px(2), 0);
  lay->setSpacing(px(2));
  return lay;
}

QPushButton* kind_button(const QString& kind) {
  auto* b = new QPushButton;
  b->setObjectName("OrxView_" + kind);
  b->setCheckable(true);
  b->setCursor(Qt::PointingHandCursor);
  ViewBar::_fill(b);
  return b;
}

QPushButton* square_button(const QString& name, const QIcon& icon) {
  auto* b = new QPushButton;
  b->setObjectName(name);
  b->setCursor(Qt::PointingHandCursor);
  b->setIcon(icon);
  b->setIconSize(QSize(px(16), px(16)));
  b->setFixedSize(px(28), px(28));
  return b;
}

void set_label(QPushButton* b, const QString& text) {
  b->setText(text);
  b->setAccessibleName(text);
}

}  // namespace

QString view_name(const QString& kind) {
  if (kind == QLatin1String("ai")) return tq("view_ai_label");
  return tq(("view_" + kind).toStdString());
}

void ViewBar::_fill(QPushButton* button) { button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding); }

ViewBar::ViewBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OrxViewBar"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->setSpacing(px(4));
  _row = new QHBoxLayout;
  _row->setContentsMargins(0, 0, 0, 0);
  _row->setSpacing(px(8));
  outer_->addLayout(_row);
  _row2 = new QHBoxLayout;
  _row2->setContentsMargins(0, 0, 0, 0);
  _row2->setSpacing(px(8));
  _row2->addStretch(1);
  outer_->addLayout(_row2);

  lbl = new QLabel;
  lbl->setStyleSheet(qss("color:" + C("text_secondary") + ";"));
  _row->addWidget(lbl);

  frame = new QFrame;
  frame->setObjectName(QStringLiteral("OrxViewBarSeg"));
  const QString style = seg_style();
  frame->setStyleSheet(qss(style));
  _seg_sheets = {qss(style), qss(style + " QFrame#OrxViewBarSeg QPushButton { padding:0px 4px; }")};
  frame->setFixedHeight(px(30));
  QHBoxLayout* seg = segment_layout(frame);

  group = new QButtonGroup(this);
  group->setExclusive(true);
  for (const QString& kind : VIEW_KINDS) {
    QPushButton* b = kind_button(kind);
    connect(b, &QPushButton::clicked, this, [this, kind]() noexcept { Q_EMIT kindChosen(kind); });
    group->addButton(b);
    buttons[kind] = b;
    seg->addWidget(b);
  }
  for (const auto& [name, step] : {std::pair{"prev", -1}, std::pair{"next", +1}}) {
    QIcon icon(orvex_widgets::icon_pixmap(name, C("text"), 16));
    icon.addPixmap(orvex_widgets::icon_pixmap(name, QStringLiteral("#5a5a5a"), 16), QIcon::Disabled);
    QPushButton* b = square_button(step < 0 ? "OrxViewStepPrev" : "OrxViewStepNext", icon);
    connect(b, &QPushButton::clicked, this, [this, step = step]() noexcept { Q_EMIT stepAi(step); });
    seg->addWidget(b);
    (step < 0 ? btn_prev : btn_next) = b;
  }
  _row->addWidget(frame);

  frame_set = new QFrame;
  frame_set->setObjectName(QStringLiteral("OrxViewBarSet"));
  frame_set->setStyleSheet(qss(QString(style).replace("OrxViewBarSeg", "OrxViewBarSet")));
  QHBoxLayout* seg_set = segment_layout(frame_set);
  btn_set = kind_button(SET_KIND);
  connect(btn_set, &QPushButton::clicked, this, [this]() noexcept { Q_EMIT kindChosen(SET_KIND); });
  frame_set->setFixedHeight(px(30));
  group->addButton(btn_set);
  seg_set->addWidget(btn_set);
  frame_set->hide();
  _row->addWidget(frame_set);

  btn_file = square_button(QStringLiteral("OrxViewFileMenu"),
                           QIcon(orvex_widgets::icon_pixmap(QStringLiteral("more"), C("text_secondary"), 16)));
  btn_file->setAutoDefault(false);
  btn_file->setStyleSheet(qss(file_button_style()));
  connect(btn_file, &QPushButton::clicked, this, [this]() noexcept { Q_EMIT fileMenuAsked(); });
  btn_file->hide();
  _row->addWidget(btn_file);
  _row->addStretch(1);

  _state.reset();
  retranslate();
}

void ViewBar::set_state(const ViewBarState& state) {
  _state = state;
  const QMap<QString, bool> enabled = state.enabled.value_or(QMap<QString, bool>{});
  const QMap<QString, QString> tips = state.tips.value_or(QMap<QString, QString>{});
  for (const QString& kind : VIEW_KINDS) {
    QPushButton* b = buttons.at(kind);
    QString label = kind == QLatin1String("ai") && !state.ai_text.isEmpty() ? state.ai_text : view_name(kind);
    if (state.dots.contains(kind)) label += QStringLiteral(" \u25CF");
    set_label(b, label);
    b->setEnabled(enabled.value(kind, kind == QLatin1String("viewport")));
    b->setToolTip(tips.value(kind));
  }
  frame_set->setVisible(state.set_item);
  btn_file->setVisible(state.set_item);
  btn_set->setVisible(state.set_item);
  set_label(btn_set, tq("view_set"));
  btn_set->setEnabled(state.set_enabled);
  btn_set->setToolTip(state.set_tip);
  // An exclusive group keeps one button checked: a state that checks none needs it lifted.
  group->setExclusive(false);
  btn_set->setChecked(state.current == SET_KIND);
  for (const QString& kind : VIEW_KINDS) buttons.at(kind)->setChecked(kind == state.current);
  group->setExclusive(true);
  btn_prev->setVisible(state.steps);
  btn_next->setVisible(state.steps);
  btn_prev->setEnabled(state.can_prev);
  btn_next->setEnabled(state.can_next);
  _fit_label();
}

QString ViewBar::current() const { return _state ? _state->current : QStringLiteral("viewport"); }

void ViewBar::retranslate() {
  _need.clear();
  lbl->setText(tq("view_lbl"));
  btn_prev->setToolTip(tq("tt_view_prev"));
  btn_prev->setAccessibleName(tq("tt_view_prev"));
  btn_next->setToolTip(tq("tt_view_next"));
  btn_next->setAccessibleName(tq("tt_view_next"));
  if (_state) {
    set_state(ViewBarState(*_state));
  } else {
    for (const QString& kind : VIEW_KINDS) buttons.at(kind)->setText(view_name(kind));
    btn_set->setText(tq("view_set"));
  }
  frame->setAccessibleName(tq("view_wrap_camera"));
  frame->setToolTip(QString());
  btn_file->setToolTip(tq("tt_file_menu"));
  btn_file->setAccessibleName(tq("tt_file_menu"));
}

}  // namespace orvex_viewer_ui
