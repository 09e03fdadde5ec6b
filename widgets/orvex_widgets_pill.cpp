// Pill looks (tab, segment, value), the pill push button and the stand-alone pill toggle.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_p.h"

#include <QFontMetrics>
#include <QKeyEvent>

#include <algorithm>

namespace orvex_widgets {

namespace D = orvex_data;
namespace S = orvex_style;

std::pair<int, QString> _pill_style(std::string_view density) {
  const std::string d = normalize_ui_density(density);
  const bool compact = d == D::UI_DENSITY_COMPACT;
  const int h = compact ? D::PILL_H_COMPACT : D::PILL_H_COMFORTABLE;
  int radius = std::max(1, h / 2);
  // Qt draws square corners when two radii exceed the box; at some UI scales the rounded
  // radius would (px(11) = 17 against px(22) = 33 at 1.5), so the radius gives way there.
  while (radius > 1 && 2 * px(radius) > px(h)) --radius;
  return {h, S::value_qss(QStringLiteral("QPushButton#OrxPill"), h, radius, detail::value_pill_padding(d))};
}

PillKindStyle _pill_kind_style(std::string_view kind, std::string_view density) {
  const bool compact = normalize_ui_density(density) == D::UI_DENSITY_COMPACT;
  if (kind == "tab")
    return {S::tab_height(compact), S::tab_qss(QStringLiteral("QPushButton#OrxTab"), compact), QStringLiteral("OrxTab")};
  if (kind == "segment")
    return {S::SEG_ITEM_H, S::segment_qss(QStringLiteral("QWidget#OrxNoTrack"), QStringLiteral("QPushButton#OrxSegItem")),
            QStringLiteral("OrxSegItem")};
  auto [h, style] = _pill_style(density);
  return {h, style, QStringLiteral("OrxPill")};
}

// ---- PillButton_ ----------------------------------------------------------------------------

int PillButton_::_bold_hint_width() const {
  QFont f = font();
  f.setBold(reserve_bold);
  const int icon_w = icon().isNull() ? 0 : iconSize().width() + 4;
  const int w = QFontMetrics(f).horizontalAdvance(text()) + icon_w;
  return w + px(2 * pill_padding + 4);
}

QSize PillButton_::sizeHint() const {
  const QSize s = QPushButton::sizeHint();
  return {std::max(_bold_hint_width(), s.width()), s.height()};
}

QSize PillButton_::minimumSizeHint() const {
  const QSize s = QPushButton::minimumSizeHint();
  return {std::max(_bold_hint_width(), s.width()), s.height()};
}

void PillButton_::keyPressEvent(QKeyEvent* event) noexcept {
  detail::exact_key_press(event, "Pill key failed: ", [&] { QPushButton::keyPressEvent(event); }, [&] { click(); });
}

void PillButton_::keyReleaseEvent(QKeyEvent* event) noexcept {
  detail::exact_key_release(event, "Pill key failed: ", [&] { QPushButton::keyReleaseEvent(event); });
}

// ---- PillToggle -------------------------------------------------------------------------------

PillToggle::PillToggle(const QString& text, std::string_view density, QWidget* parent) : PillButton_(text, parent) {
  setObjectName(QStringLiteral("OrxPill"));
  setCheckable(true);
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setProperty("orxCustomDensity", true);
  setProperty("orxDensityRole", QStringLiteral("pill"));
  apply_density(std::string(density));
}

int PillToggle::apply_density(const std::string& density) {
  const std::string d = normalize_ui_density(density);
  const auto [h, style] = _pill_style(d);
  pill_padding = detail::value_pill_padding(d);
  setProperty("orxDensity", detail::qs(d));
  setStyleSheet(qss(style));
  setFixedHeight(px(h));
  updateGeometry();
  return h;
}

}  // namespace orvex_widgets
