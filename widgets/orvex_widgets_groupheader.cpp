// The group header above the cards of one camera group.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_p.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOption>

namespace orvex_widgets {

namespace D = orvex_data;
// (GroupHeader::color() hides the colour-table lookup inside the class.)
inline QString role_color(std::string_view role) { return detail::color(role); }
using detail::font_size;

namespace {

constexpr const char* kHeaderFailed = "Group header input failed: ";

QString batch_sheet() {
  const QString micro = QString::fromLatin1(D::RADIUS_MICRO);
  return QStringLiteral("QCheckBox { spacing:0px; background:transparent; }\n") +
         QStringLiteral("QCheckBox::indicator { width: 14px; height: 14px; border-radius: ") + micro +
         QStringLiteral("; border: 1px solid #858585; background: ") + role_color("bg_dark") + QStringLiteral("; }\n") +
         QStringLiteral("QCheckBox::indicator:checked { background: ") + role_color("primary") +
         QStringLiteral("; border-color: ") + role_color("primary") + QStringLiteral("; image: url(none); }\n") +
         QStringLiteral("QCheckBox::indicator:indeterminate { background: ") + role_color("bg_hover") +
         QStringLiteral("; border-color: ") + role_color("primary") + QStringLiteral("; image: url(none); }");
}

}  // namespace

GroupHeader::GroupHeader(const QString& name, QWidget* parent, const std::optional<QString>& label)
    : QWidget(parent), group_name(name), label_text(label && !label->isEmpty() ? *label : name) {
  setProperty("full_row", true);
  setObjectName(QStringLiteral("OrxGroupHeader"));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  _apply_header_style();

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(px(BOX_X), px(6), px(4), px(2));
  row->setSpacing(px(6));

  _batch = new QCheckBox();
  _batch->setTristate(true);
  _batch->setFocusPolicy(Qt::NoFocus);
  _batch->setCursor(Qt::PointingHandCursor);
  _batch->setStyleSheet(qss(batch_sheet()));
  _batch->setFixedSize(px(20), px(20));
  connect(_batch, &QCheckBox::clicked, this, [this](bool checked) noexcept {
    orvex_qt::contain(kHeaderFailed, [&] { _on_batch_clicked(checked); });
  });
  row->addWidget(_batch);

  _chevron = new QLabel();
  _chevron->setFixedSize(px(12), px(12));
  row->addWidget(_chevron);

  _dot = new QLabel();
  _dot->setFixedSize(px(10), px(10));
  _dot->hide();
  row->addWidget(_dot);

  setAcceptDrops(true);

  _label = new QLabel();
  _label->setTextFormat(Qt::PlainText);
  _label->setStyleSheet(qss(QStringLiteral("color:") + role_color("primary") + QStringLiteral("; font-size:") +
                            font_size("s") + QStringLiteral("; font-weight:bold; background:transparent;")));
  row->addWidget(_label, 1);

  _count_lbl = new QLabel();
  _count_lbl->setStyleSheet(qss(QStringLiteral("color:") + role_color("text_muted") + QStringLiteral("; font-size:") +
                                font_size("s") + QStringLiteral("; background:transparent;")));
  row->addWidget(_count_lbl);

  _render();
}

void GroupHeader::_apply_header_style() {
  setStyleSheet(qss(QStringLiteral("QWidget#OrxGroupHeader { border-bottom:1px solid ") + role_color("border") +
                    QStringLiteral("; background:") +
                    (_drop_hint ? role_color("primary_tint") : QStringLiteral("transparent")) + QStringLiteral("; }")));
}

void GroupHeader::set_state(const orx::Json& count, const orx::Json& checked, bool collapsed) {
  // Checked before anything changes: a count that is no whole number in range is refused.
  const std::optional<long long> n = orx::py_int(count);
  if (!n) throw orx::ValueError("group camera count is no whole number: " + orx::text_of(count));
  const std::optional<double> marked = checked.is_number() || checked.is_boolean() ? orx::py_float(checked)
                                                                                     : std::nullopt;
  if (!marked) throw orx::TypeError("group batch count is no number: " + orx::text_of(checked));
  _count = *n;
  _collapsed = collapsed;
  const bool was_blocked = _batch->blockSignals(true);
  if (*marked <= 0) _batch->setCheckState(Qt::Unchecked);
  else if (*marked >= static_cast<double>(_count)) _batch->setCheckState(Qt::Checked);
  else _batch->setCheckState(Qt::PartiallyChecked);
  _batch->blockSignals(was_blocked);
  _render();
}

void GroupHeader::set_texts(const QString& batch_tip) {
  _batch->setToolTip(batch_tip);
  _batch->setAccessibleName(batch_tip);
}

void GroupHeader::set_label(const QString& label) {
  label_text = label.isNull() ? QStringLiteral("") : label;
  _render();
}

void GroupHeader::set_color(const QString& color_text) {
  const QString value = color_text.isNull() ? QStringLiteral("") : color_text;
  if (value == _color) return;
  _color = value;
  // Only a text that names a colour reaches the style sheet; anything else draws no dot.
  const bool drawn = !value.isEmpty() && QColor(value).isValid();
  _dot->setStyleSheet(drawn ? qss(QStringLiteral("background:") + value + QStringLiteral("; border-radius:") +
                                  QString::number(px(5)) + QStringLiteral("px;"))
                            : QString());
  _dot->setVisible(drawn);
}

void GroupHeader::_set_drop_hint(bool on) {
  if (on == _drop_hint) return;
  _drop_hint = on;
  _apply_header_style();
}

void GroupHeader::_render() {
  _label->setText(label_text);
  _count_lbl->setText(QString::number(_count));
  const QIcon icon = action_icon(_collapsed ? QStringLiteral("collapsed") : QStringLiteral("expand"),
                                 role_color("primary"), 12);
  _chevron->setPixmap(icon.pixmap(px(12), px(12)));
  setAccessibleName(label_text + QStringLiteral(" ") + QString::number(_count));
}

void GroupHeader::_on_batch_clicked(bool /*checked*/) {
  Q_EMIT batchToggled(group_name, _batch->checkState() != Qt::Unchecked);
}

void GroupHeader::mousePressEvent(QMouseEvent* event) noexcept {
  orvex_qt::contain(kHeaderFailed, [&] {
    if (event->button() == Qt::LeftButton) {
      Q_EMIT toggled(group_name);
      event->accept();
      return;
    }
    QWidget::mousePressEvent(event);
  });
}

void GroupHeader::contextMenuEvent(QContextMenuEvent* event) noexcept {
  orvex_qt::contain(kHeaderFailed, [&] { Q_EMIT contextRequested(event, group_name); });
}

void GroupHeader::dragEnterEvent(QDragEnterEvent* event) noexcept {
  orvex_qt::contain(kHeaderFailed, [&] {
    if (!camera_mime_handle(event->mimeData())) {
      event->ignore();
      return;
    }
    _set_drop_hint(true);
    event->acceptProposedAction();
  });
}

void GroupHeader::dragMoveEvent(QDragMoveEvent* event) noexcept {
  orvex_qt::contain(kHeaderFailed, [&] {
    if (camera_mime_handle(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
  });
}

void GroupHeader::dragLeaveEvent(QDragLeaveEvent* event) noexcept {
  orvex_qt::contain(kHeaderFailed, [&] {
    _set_drop_hint(false);
    QWidget::dragLeaveEvent(event);
  });
}

void GroupHeader::dropEvent(QDropEvent* event) noexcept {
  orvex_qt::contain(kHeaderFailed, [&] {
    _set_drop_hint(false);
    if (!camera_mime_handle(event->mimeData())) {
      event->ignore();
      return;
    }
    note_group_drop(group_name);
    event->acceptProposedAction();
  });
}

// The header's own style sheet (bottom border, drop highlight) is drawn: a plain QWidget
// subclass paints style-sheet backgrounds only through the primitive below.
void GroupHeader::paintEvent(QPaintEvent* event) noexcept {
  orvex_qt::contain("Group header paint failed: ", [&] {
    QStyleOption opt;
    opt.initFrom(this);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
  });
}

}  // namespace orvex_widgets
