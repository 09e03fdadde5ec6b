// The camera card: construction, its list and grid layouts, and the badge split of a narrow row.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_card_p.h"
#include "widgets/orvex_widgets_p.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QResizeEvent>
#include <QShowEvent>

namespace orvex_widgets {

namespace D = orvex_data;
using detail::color;
using detail::font_size;

namespace {

QString checkbox_sheet() {
  const QString micro = QString::fromLatin1(D::RADIUS_MICRO);
  return QStringLiteral("QCheckBox { spacing:0px; background:transparent; }") +
         QStringLiteral("QCheckBox::indicator { width:14px; height:14px; border-radius:") + micro +
         QStringLiteral("; border:1px solid #858585; background:") + color("bg_dark") + QStringLiteral("; }") +
         QStringLiteral("QCheckBox::indicator:checked { background:") + color("primary") +
         QStringLiteral("; border-color:") + color("primary") + QStringLiteral("; image: url(none); }") +
         QStringLiteral("QCheckBox:focus { border:1px solid ") + color("primary_light") +
         QStringLiteral("; border-radius:") + micro + QStringLiteral("; }");
}

QString more_sheet() {
  const QString micro = QString::fromLatin1(D::RADIUS_MICRO);
  return QStringLiteral("QPushButton { background:transparent; color:") + color("text") +
         QStringLiteral("; border:1px solid transparent; font-size:") + font_size("l") +
         QStringLiteral("; font-weight:bold; padding:0px; ") + D::qss_inner_height(D::HIT_TARGET_MIN) +
         QStringLiteral(" }QPushButton:hover { background:") + color("bg_hover") + QStringLiteral("; border-radius:") +
         micro + QStringLiteral("; }QPushButton:focus { border:1px solid ") + color("primary_light") +
         QStringLiteral("; border-radius:") + micro + QStringLiteral("; }");
}

// Takes `w` out of whatever layout of the card holds it and gives it back to the card.
void reclaim(QWidget* card, QLayout* layout, QWidget* w) {
  if (w == nullptr) return;
  layout->removeWidget(w);
  if (QLayout* inner = w->parentWidget() != nullptr ? w->parentWidget()->layout() : nullptr) inner->removeWidget(w);
  if (w->parentWidget() != card) w->setParent(card);
}

// Shows or hides `w` only when that changes its state: showing a widget polishes it, which is
// work a card that is not on screen yet need not do.
void keep_visible(QWidget* w, bool visible) {
  if (w->isHidden() == visible) w->setVisible(visible);
}

}  // namespace

CameraCard::CameraCard(const QString& camera_name, const QString& /*aspect_ratio_str*/, const QString& preview_path,
                       orx::Json payload, const QString& mode, QWidget* parent)
    : QFrame(parent), _payload(std::move(payload)), _name_str(camera_name), _mode(mode) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAcceptDrops(true);
  // The frame's sheet goes on before the children exist, so that they are styled once under
  // it; the same call at the end of construction then finds its key unchanged.
  _apply_style();

  _thumb = new QLabel(this);
  _thumb->setAlignment(Qt::AlignCenter);

  _name = new ElidedLabel_(camera_name, this);
  _name->setToolTip(camera_name);
  _name->setStyleSheet(qss(QStringLiteral("color:") + color("text") + QStringLiteral("; font-size:") +
                           font_size("m") + QStringLiteral("; font-weight:bold; border:none; background:transparent;")));

  _meta = new MetaLabel(QString(), this);
  _meta->setStyleSheet(qss(QStringLiteral("color:") + color("text_muted") + QStringLiteral("; font-size:") +
                           font_size("s") + QStringLiteral("; border:none; background:transparent;")));

  _checkbox = new QCheckBox(this);
  _checkbox->setChecked(card::payload_checked(_payload));
  _checkbox->setStyleSheet(qss(checkbox_sheet()));
  _checkbox->setFixedSize(px(20), px(20));
  connect(_checkbox.data(), &QCheckBox::toggled, this, [this](bool state) noexcept {
    orvex_qt::contain("Camera card batch toggle failed: ", [&] { _on_batch_toggled(state); });
  });

  _list_badges = new QWidget(this);
  _list_badges->setStyleSheet(QStringLiteral("background:transparent;"));
  _list_badges_lay = new QHBoxLayout(_list_badges);
  _list_badges_lay->setContentsMargins(0, 0, 0, 0);
  _list_badges_lay->setSpacing(px(4));
  // The badges and chips start where the layout of the card's mode puts them, so a list card
  // does not move them there (moving a styled widget restyles it).
  QWidget* const badge_parent = _mode == QLatin1String("list") ? _list_badges : static_cast<QWidget*>(this);

  _active_badge = new QLabel(badge_parent);
  _active_badge->setAlignment(Qt::AlignCenter);
  _active_badge->setFixedSize(px(18), px(15));
  _active_badge->setPixmap(icon_pixmap(QStringLiteral("view"), color("on_primary"), 11));
  _active_badge->setStyleSheet(qss(QStringLiteral("background:") + color("primary") +
                                   QStringLiteral("; border:none; border-radius:") +
                                   QString::fromLatin1(D::RADIUS_MICRO) + QStringLiteral(";")));
  _active_badge->hide();

  _data_error_badge = new QLabel(QStringLiteral("!"), badge_parent);
  _data_error_badge->setAlignment(Qt::AlignCenter);
  _data_error_badge->setFixedSize(px(16), px(16));
  _data_error_badge->setStyleSheet(qss(QStringLiteral("color:") + color("text") + QStringLiteral("; background:") +
                                       color("error") +
                                       QStringLiteral("; border-radius:8px; font-size:7pt; font-weight:bold;")));
  _data_error_badge->hide();

  _more_btn = new QPushButton(this);
  _more_btn->setIcon(action_icon(QStringLiteral("more"), color("text"), 16));
  _more_btn->setIconSize(QSize(px(16), px(16)));
  _more_btn->setCursor(Qt::PointingHandCursor);
  _more_btn->setStyleSheet(qss(more_sheet()));
  _more_btn->setFixedSize(px(D::HIT_TARGET_MIN), px(D::HIT_TARGET_MIN));
  connect(_more_btn.data(), &QPushButton::clicked, this, [this]() noexcept {
    orvex_qt::contain("Camera card menu request failed: ", [&] { Q_EMIT contextRequested(nullptr, _payload); });
  });

  _dots = new RecipeDots(_mode, badge_parent);

  const orx::Json app_data = card::payload_appdata(_payload);
  _dots->update_from_appdata(app_data);
  _update_data_error_badge(app_data);

  refresh_tags();
  setup_layout();
  retranslate();
  set_preview(preview_path);
  _apply_style();
}

void CameraCard::setup_layout() {
  // The badges and chips keep the visibility their owners gave them across the rebuild.
  const bool active_hidden = _active_badge->isHidden();
  const bool error_hidden = _data_error_badge->isHidden();
  const bool dots_hidden = _dots->isHidden();
  _detach_children();

  if (_mode == QLatin1String("list")) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedHeight(px(LIST_H));
    _thumb->setFixedSize(px(LIST_THUMB.width()), px(LIST_THUMB.height()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(px(6), px(4), px(3), px(4));
    row->setSpacing(px(5));
    row->addWidget(_checkbox, 0, Qt::AlignVCenter);
    row->addWidget(_thumb, 0, Qt::AlignVCenter);

    auto* text_col = new QVBoxLayout();
    text_col->setContentsMargins(0, 0, 0, 0);
    text_col->setSpacing(px(1));
    text_col->addWidget(_name);

    auto* meta_row = new QHBoxLayout();
    meta_row->setContentsMargins(0, 0, 0, 0);
    meta_row->setSpacing(px(4));
    meta_row->addWidget(_meta, 0);
    _dots->set_mode(QStringLiteral("list"));
    _list_badges_lay->addWidget(_active_badge);
    _list_badges_lay->addWidget(_data_error_badge);
    _list_badges_lay->addWidget(_dots);
    meta_row->addWidget(_list_badges, 0);
    meta_row->addStretch(1);
    text_col->addLayout(meta_row);

    row->addLayout(text_col, 1);
    row->addWidget(_more_btn, 0, Qt::AlignVCenter);
    _meta_row = meta_row;
    _text_col = text_col;

    _name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _meta->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _meta->setMinimumWidth(px(12));
  } else {
    setFixedSize(px(GRID_SIZE.width()), px(GRID_SIZE.height()));
    _thumb->setFixedSize(px(GRID_THUMB.width()), px(GRID_THUMB.height()));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(px(4), px(4), px(4), px(4));
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(px(3));
    grid->addWidget(_thumb, 0, 0, Qt::AlignHCenter | Qt::AlignTop);

    auto* overlay = new QHBoxLayout();
    overlay->setContentsMargins(px(3), px(3), px(3), 0);
    overlay->addWidget(_checkbox, 0, Qt::AlignTop);
    overlay->addStretch(1);
    overlay->addWidget(_more_btn, 0, Qt::AlignTop);
    grid->addLayout(overlay, 0, 0, Qt::AlignTop);

    grid->addWidget(_name, 1, 0);

    auto* badges = new QHBoxLayout();
    badges->setContentsMargins(0, 0, 0, 0);
    badges->setSpacing(px(3));
    badges->addWidget(_active_badge);
    badges->addWidget(_data_error_badge);
    _dots->set_mode(QStringLiteral("grid"));
    badges->addWidget(_dots);
    badges->addStretch(1);
    grid->addLayout(badges, 2, 0);

    _name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }

  // Children the new mode places are visible (a shown card took them out of the old layout);
  // the badges and chips as their owners left them.
  const bool list = _mode == QLatin1String("list");
  for (QWidget* w : std::initializer_list<QWidget*>{_checkbox, _thumb, _name}) keep_visible(w, true);
  keep_visible(_active_badge, !active_hidden);
  keep_visible(_data_error_badge, !error_hidden);
  keep_visible(_dots, !dots_hidden);
  keep_visible(_meta, list);
  keep_visible(_list_badges, list);
  _update_more_visibility();
  _update_badge_split();
}

void CameraCard::_detach_children() {
  if (QLayout* old = layout()) {
    for (QWidget* w : std::initializer_list<QWidget*>{_checkbox, _thumb, _name, _meta, _dots, _active_badge,
                                                      _data_error_badge, _more_btn, _list_badges})
      reclaim(this, old, w);
    // Deleting the card's layout deletes the layouts nested in it; the widgets stay.
    delete old;
  }
  _meta_row = nullptr;
  _text_col = nullptr;
  _badge_split = false;
}

void CameraCard::_update_badge_split() {
  QLayout* lay = layout();
  if (_mode != QLatin1String("list") || _meta_row == nullptr || _text_col == nullptr || lay == nullptr) return;
  // A card off screen has no width of its own yet: measuring would polish every child for
  // nothing. The decision waits for the card to be shown (its first resize, or showEvent).
  if (!isVisible()) {
    _split_pending = true;
    return;
  }
  _split_pending = false;
  _list_badges_lay->invalidate();
  const int b = _list_badges->sizeHint().width();
  const QMargins m = lay->contentsMargins();
  const int available = width() - m.left() - m.right() - _checkbox->width() - _thumb->width() -
                        px(D::HIT_TARGET_MIN) - 3 * lay->spacing();
  const int needed = QFontMetrics(_meta->font()).horizontalAdvance(_meta->_full_text) + px(2) + _meta->tail_width() +
                     _meta_row->spacing() + b;
  const bool split = b > 0 && width() > 0 && needed > available;
  if (split == _badge_split) return;
  _badge_split = split;
  if (split) {
    _meta_row->removeWidget(_list_badges);
    _text_col->addWidget(_list_badges, 0, Qt::AlignLeft);
    setFixedHeight(px(LIST_H + LIST_BADGE_ROW_H));
  } else {
    _text_col->removeWidget(_list_badges);
    _meta_row->insertWidget(1, _list_badges, 0);
    setFixedHeight(px(LIST_H));
  }
}

void CameraCard::resizeEvent(QResizeEvent* event) noexcept {
  orvex_qt::contain("Camera card resize failed: ", [&] {
    QFrame::resizeEvent(event);
    if (event->oldSize().width() != event->size().width()) _update_badge_split();
  });
}

void CameraCard::showEvent(QShowEvent* event) noexcept {
  orvex_qt::contain("Camera card show failed: ", [&] {
    QFrame::showEvent(event);
    if (_split_pending) _update_badge_split();
  });
}

void CameraCard::_update_more_visibility() {
  _more_btn->setVisible(_selected || _hovered || _mode == QLatin1String("grid"));
}

}  // namespace orvex_widgets
