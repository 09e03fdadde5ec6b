// Icon pixmaps and icons by name, the application icon, the Esc-hint look and the square
// vector icon button.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_p.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStyle>

namespace orvex_widgets {

namespace D = orvex_data;

QPixmap icon_pixmap(const QString& action_name, const QString& color, double size) {
  const int s = px(size);
  QPixmap from_set = D::lucide_pixmap(action_name, color, s);
  if (!from_set.isNull()) return from_set;
  QPixmap pm(s * 2, s * 2);
  pm.setDevicePixelRatio(2.0);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  draw_icon_fallback(p, action_name, QColor(color), s);
  p.end();
  return pm;
}

QIcon action_icon(const QString& action_name, const QString& color, double size) {
  return QIcon(icon_pixmap(action_name, color, size));
}

QIcon app_icon() {
  auto& cached = detail::st().app_icon;
  if (cached) return *cached;
  QIcon icon;
  const QString folder = QDir(D::_icon_root()).filePath(QStringLiteral("toolbar"));
  for (int s : APP_ICON_SIZES) {
    const QString path = QDir(folder).filePath(QStringLiteral("orvex_icon_%1.png").arg(s));
    if (QFileInfo(path).isFile()) icon.addFile(path, QSize(s, s));
  }
  cached = icon;
  return icon;
}

bool set_hint_look(QAbstractButton* button, bool on, bool clear_icon) {
  if (button == nullptr) return false;
  if (button->property("orxEscHint").toBool() == on) return false;
  button->setProperty("orxEscHint", on);
  if (clear_icon) {
    if (on) {
      button->setProperty("_orx_hint_icon", QVariant::fromValue(button->icon()));
      button->setIcon(QIcon());
    } else {
      const QVariant kept = button->property("_orx_hint_icon");
      button->setIcon(kept.isValid() ? kept.value<QIcon>() : QIcon());
    }
  }
  button->style()->unpolish(button);
  button->style()->polish(button);
  button->update();
  return true;
}

// ---- VectorIconButton ---------------------------------------------------------------------------

VectorIconButton::VectorIconButton(const QString& icon_type, QWidget* parent)
    : QPushButton(QString(), parent), _icon_type(icon_type) {
  setProperty("class", QStringLiteral("icon_btn"));
  setSquareSize(D::ICON_BTN_H_COMFORTABLE);
}

void VectorIconButton::setSquareSize(int size) {
  setFixedSize(px(size), px(size));
  setStyleSheet(qss(D::square_button_constraints(size, detail::draws_border(*this) ? 1 : 0)));
}

QString VectorIconButton::_lucide_name() const {
  if (_icon_type == QLatin1String("ratio_lock"))
    return isChecked() ? QStringLiteral("ratio_lock") : QStringLiteral("ratio_free");
  return _icon_type;
}

void VectorIconButton::paintEvent(QPaintEvent* event) noexcept {
  orvex_qt::contain("Icon button paint failed: ", [&] {
    QPushButton::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const char* role = !isEnabled() ? "text_disabled" : (isChecked() ? "on_tint" : "text");
    const QString color = QColor(detail::color(role)).name();
    const int s = px(ICON_PX);
    const int x = (width() - s) / 2;
    const int y = (height() - s) / 2;
    const QString name = _lucide_name();
    const QPixmap pm = D::lucide_pixmap(name, color, s);
    if (!pm.isNull()) {
      p.drawPixmap(x, y, pm);
    } else {
      p.translate(x, y);
      draw_icon_fallback(p, name, QColor(color), s, isChecked());
    }
    p.end();
  });
}

}  // namespace orvex_widgets
