// The shot card of the grid and the shot thumbnail of the large view's strip, and the window's
// keyboard shortcuts.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace orvex_revirazo_ui {

using orvex_data::px;
using orvex_data::qss;
using detail::color;
using detail::font_size;

// ---- Shot card ----

ShotCard::ShotCard(std::string key_, ShotRef shot_, const std::string& mode, QWidget* parent, int cell)
    : QFrame(parent), key(std::move(key_)), shot(std::move(shot_)) {
  setObjectName(QStringLiteral("OrxShotCard"));
  setCursor(Qt::PointingHandCursor);
  const QString qkey = QString::fromStdString(key);

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(px(6), px(6), px(6), px(6));
  lay->setSpacing(px(4));

  image = new FrameView(_shot_aspect(*shot), false, this);
  connect(image, &FrameView::clicked, this, [this, qkey]() noexcept { Q_EMIT clicked(qkey); });
  connect(image, &FrameView::double_clicked, this, [this, qkey]() noexcept { Q_EMIT double_clicked(qkey); });
  lay->addWidget(image);

  auto* row = new QHBoxLayout();
  row->setSpacing(px(4));
  check = new QCheckBox(this);
  connect(check, &QCheckBox::toggled, this, [this, qkey](bool on) noexcept { Q_EMIT toggled(qkey, on); });
  title = new QLabel(this);
  title->setWordWrap(true);
  title->setStyleSheet(qss(QStringLiteral("color:") + color("text") + QStringLiteral("; font-size:") + font_size("m") +
                           QStringLiteral("; font-weight:bold; background:transparent;")));
  row->addWidget(check);
  row->addWidget(title, 1);
  lay->addLayout(row);

  meta = new QLabel(this);
  meta->setWordWrap(true);
  meta->setStyleSheet(qss(QStringLiteral("color:") + color("text_muted") + QStringLiteral("; font-size:") + font_size("s") +
                          QStringLiteral("; background:transparent;")));
  lay->addWidget(meta);
  lay->addStretch(1);

  set_selected(false);
  set_cell(cell);
  refresh(mode);
}

void ShotCard::set_cell(int cell) {
  const int w = px(cell);
  const double aspect = _shot_aspect(*shot);
  // A portrait shot is drawn inside a 4:3 box, so no card grows taller than that.
  const double h = has_error(*shot) || aspect < 1.0 ? w * 0.75 : w / aspect;
  image->setFixedSize(w, int(round_even(h)));
  // px(12), not twice px(6): the grid computes its columns from exactly this width.
  setFixedWidth(w + px(12));
}

void ShotCard::refresh(const std::string& mode) {
  if (has_error(*shot)) {
    Shot alone;
    alone.of = key;
    title->setText(shot_title(key, alone, mode));
    meta->setText(orvex_i18n::tq("sc_no_position"));
    image->set_text(_miss_hint(*shot, mode));
    check->setEnabled(false);
    return;
  }
  title->setText(shot_title(key, *shot, mode));
  const QStringList chips = shot_chips(*shot);
  QString line = shot_meta(*shot);
  if (!chips.isEmpty()) line += QLatin1Char('\n') + chips.join(QStringLiteral(" · "));
  meta->setText(line);
  if (!image->has_image()) image->set_text(orvex_i18n::tq("sc_capturing"));
}

void ShotCard::set_image(const std::optional<QPixmap>& pm) {
  if (!pm || pm->isNull()) {
    image->set_text(orvex_i18n::tq("sc_preview_failed"));
    return;
  }
  image->set_pixmap(pm);
}

void ShotCard::set_selected(bool on) {
  if (_selected == on) return;
  _selected = on;
  setStyleSheet(qss(QStringLiteral("QFrame#OrxShotCard { background:") + color(on ? "card_selected" : "card") +
                    QStringLiteral("; border:2px solid ") + color(on ? "primary" : "bg_dark") +
                    QStringLiteral("; border-radius:6px; }")));
}

void ShotCard::mousePressEvent(QMouseEvent* event) noexcept {
  detail::guarded("card click", [&] {
    if (event->button() == Qt::LeftButton) Q_EMIT clicked(QString::fromStdString(key));
  });
  QFrame::mousePressEvent(event);
}

void ShotCard::mouseDoubleClickEvent(QMouseEvent* event) noexcept {
  detail::guarded("card double click", [&] {
    if (event->button() == Qt::LeftButton) Q_EMIT double_clicked(QString::fromStdString(key));
  });
  QFrame::mouseDoubleClickEvent(event);
}

// ---- Shot thumbnail ----

ShotThumb::ShotThumb(std::string key_, ShotRef shot_, QWidget* parent)
    : QFrame(parent), key(std::move(key_)), shot(std::move(shot_)) {
  setObjectName(QStringLiteral("OrxShotThumb"));
  setCursor(Qt::PointingHandCursor);
  const QString qkey = QString::fromStdString(key);
  const bool err = has_error(*shot);

  const int h = px(STRIP_H);
  const int w = err ? px(70) : int(round_even(h * _shot_aspect(*shot)));
  setFixedSize(w + px(4), h + px(4));

  // The frame fills the image widget: its aspect is the widget's own.
  image = new FrameView(double(w) / double(h), true, this);
  image->setGeometry(px(2), px(2), w, h);
  connect(image, &FrameView::clicked, this, [this, qkey]() noexcept { Q_EMIT clicked(qkey); });
  if (err) image->set_text(QStringLiteral("!"));

  check = new QCheckBox(this);
  check->setVisible(!err);
  connect(check, &QCheckBox::toggled, this, [this, qkey](bool on) noexcept { Q_EMIT toggled(qkey, on); });
  const int box = std::max(px(16), style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check));
  check->setFixedSize(box, box);
  check->move(w + px(2) - box - px(4), h + px(2) - box - px(4));

  set_current(false);
}

void ShotThumb::set_image(const std::optional<QPixmap>& pm) {
  if (pm && !pm->isNull()) image->set_pixmap(pm);
}

void ShotThumb::set_current(bool on) {
  if (_current == on) return;
  _current = on;
  setStyleSheet(qss(QStringLiteral("QFrame#OrxShotThumb { background:transparent; border:2px solid ") +
                    (on ? color("primary") : QStringLiteral("transparent")) + QStringLiteral("; border-radius:5px; }")));
}

void ShotThumb::mousePressEvent(QMouseEvent* event) noexcept {
  detail::guarded("thumbnail click", [&] {
    if (event->button() == Qt::LeftButton) Q_EMIT clicked(QString::fromStdString(key));
  });
  QFrame::mousePressEvent(event);
}

// ---- Shortcuts ----

QShortcut* _shortcut(const QString& seq, QWidget* parent, std::function<void()> slot) {
  auto* sc = new QShortcut(QKeySequence(seq), parent);
  sc->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(sc, &QShortcut::activated, parent, [slot = std::move(slot)]() noexcept {
    detail::guarded("shortcut", [&] { slot(); });
  });
  return sc;
}

}  // namespace orvex_revirazo_ui
