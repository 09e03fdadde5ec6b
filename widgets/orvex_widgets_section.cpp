// The collapsible panel section and its keyboard-exact header button.
#include "widgets/orvex_widgets.h"

#include "i18n/orvex_i18n.h"
#include "widgets/orvex_widgets_p.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace orvex_widgets {

namespace D = orvex_data;
using detail::color;
using detail::font_size;

// ---- ExactToolButton_ ---------------------------------------------------------------------------

void ExactToolButton_::keyPressEvent(QKeyEvent* event) noexcept {
  detail::exact_key_press(event, "Section key failed: ", [&] { QToolButton::keyPressEvent(event); }, [&] { click(); });
}

void ExactToolButton_::keyReleaseEvent(QKeyEvent* event) noexcept {
  detail::exact_key_release(event, "Section key failed: ", [&] { QToolButton::keyReleaseEvent(event); });
}

// ---- CollapsibleSection -------------------------------------------------------------------------

CollapsibleSection::CollapsibleSection(const QString& title, bool expanded, QWidget* parent)
    : QWidget(parent), _title(title), _summary(QStringLiteral("")), _expanded(expanded) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  _header_row = new QFrame();
  _header_row->setObjectName(QStringLiteral("OrxSectionHeader"));
  _header_row->setStyleSheet(qss(QStringLiteral("QFrame#OrxSectionHeader { border-top:1px solid ") +
                                 color("bg_dark") + QStringLiteral("; background:transparent; }")));
  auto* row = new QHBoxLayout(_header_row);
  row->setContentsMargins(px(D::DETAIL_PAD - 4), px(2), px(D::DETAIL_PAD), px(2));
  row->setSpacing(px(6));

  _header = new ExactToolButton_();
  _header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  _header->setCheckable(true);
  _header->setChecked(_expanded);
  _header->setCursor(Qt::PointingHandCursor);
  _header->setFocusPolicy(Qt::StrongFocus);
  _header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  _header->setStyleSheet(qss(QStringLiteral("QToolButton { color:") + color("primary") +
                             QStringLiteral("; background:transparent; border:none; text-align:left; font-size:") +
                             font_size("s") +
                             QStringLiteral("; font-weight:bold; letter-spacing:1px; padding:5px 2px; }"
                                            "QToolButton:hover { color:") +
                             color("primary_light") + QStringLiteral("; }QToolButton:focus { border:1px solid ") +
                             color("primary_light") + QStringLiteral("; border-radius:") +
                             QString::fromLatin1(D::RADIUS_MICRO) + QStringLiteral("; }")));
  connect(_header, &QToolButton::clicked, this, qslot([this](bool checked) noexcept {
            orvex_qt::contain("Section toggle failed: ", [&] { _set_expanded(checked); });
          }));
  row->addWidget(_header, 0);

  _summary_lbl = new QLabel();
  _summary_lbl->setObjectName(QStringLiteral("OrxSectionSummary"));
  _summary_lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  _summary_lbl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  _summary_lbl->setStyleSheet(qss(QStringLiteral("color:") + color("text_muted") + QStringLiteral("; font-size:") +
                                  font_size("s") + QStringLiteral("; background:transparent;")));
  _summary_lbl->setCursor(Qt::PointingHandCursor);
  _summary_lbl->installEventFilter(this);
  row->addWidget(_summary_lbl, 1);

  lay->addWidget(_header_row);

  _body = new QWidget();
  _body_lay = new QVBoxLayout(_body);
  _body_lay->setContentsMargins(px(D::DETAIL_PAD), px(2), px(D::DETAIL_PAD), px(10));
  _body_lay->setSpacing(px(7));
  lay->addWidget(_body);

  _body->setVisible(_expanded);
  _render_header();
}

void CollapsibleSection::toggle() {
  _header->setChecked(!_header->isChecked());
  _set_expanded(_header->isChecked());
}

void CollapsibleSection::set_expanded(bool expanded) { _set_expanded(expanded); }

void CollapsibleSection::_set_expanded(bool expanded) {
  _expanded = expanded;
  _header->setChecked(_expanded);
  _body->setVisible(_expanded);
  _render_header();
}

void CollapsibleSection::set_title(const QString& title) {
  _title = title;
  _render_header();
}

void CollapsibleSection::set_summary(const QString& text) {
  _summary = text.isNull() ? QStringLiteral("") : text;
  _summary_lbl->setText(_summary);
  _summary_lbl->setToolTip(_summary);
  _render_header();
}

void CollapsibleSection::_render_header() {
  QString shown = _title.toUpper();
  shown.replace(QLatin1String("&"), QLatin1String("&&"));
  _header->setText(shown);
  _header->setIcon(action_icon(_expanded ? QStringLiteral("expand") : QStringLiteral("collapsed"), color("primary"), 12));
  _header->setIconSize(QSize(px(12), px(12)));
  _header->setAccessibleName(_title);
  const QString state = orvex_i18n::tq(_expanded ? "a11y_expanded" : "a11y_collapsed");
  QStringList parts{_title, state};
  if (!_summary.isEmpty()) parts << _summary;
  _header->setAccessibleDescription(parts.join(QStringLiteral("; ")));
}

bool CollapsibleSection::eventFilter(QObject* obj, QEvent* event) noexcept {
  if (_summary_lbl != nullptr && obj == _summary_lbl && event->type() == QEvent::MouseButtonRelease) {
    orvex_qt::contain("Section toggle failed: ", [&] { toggle(); });
    return true;
  }
  bool handled = false;
  orvex_qt::contain("Section event failed: ", [&] { handled = QWidget::eventFilter(obj, event); });
  return handled;
}

}  // namespace orvex_widgets
