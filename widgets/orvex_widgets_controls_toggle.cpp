// The on/off toggle switch.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_p.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <cmath>

namespace orvex_widgets {

ToggleSwitch::ToggleSwitch(bool checked, QWidget* parent) : QCheckBox(parent) {
  setText(QString());
  _offset = checked ? 1.0 : 0.0;
  _track_w = px(44);
  _track_h = px(22);
  _thumb_r = px(8);
  _anim = new QPropertyAnimation(this, "offset", this);
  _anim->setDuration(150);
  QCheckBox::setChecked(checked);  // before the connection: construction never slides
  connect(this, &QCheckBox::toggled, this, qslot([this](bool on) noexcept {
            orvex_qt::contain("Toggle slide failed: ", [&] { _animate_checked_state(on); });
          }));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setProperty("orxCustomDensity", true);
  setProperty("orxDensityRole", QStringLiteral("toggle"));
  apply_density(orvex_data::UI_DENSITY_COMFORTABLE);
  _on_color = QColor(detail::color("primary"));
  _off_color = QColor(detail::color("secondary"));
  _thumb_color = QColor(QStringLiteral("#ffffff"));
  _label_on_color = QColor(QStringLiteral("#ffffff"));
  _label_off_color = QColor(QStringLiteral("#ffffff"));
  _shadow_color = QColor(0, 0, 0, 40);
  _label_font = QFont(QStringLiteral("Segoe UI"), 7, QFont::Bold);
  _focus_pen = QPen(QColor(detail::color("primary_light")), 1, Qt::DashLine);
}

int ToggleSwitch::apply_density(const std::string& density) {
  const std::string d = normalize_ui_density(density);
  int h = px(density_height("toggle", d));
  if (h <= _track_h) h = _track_h;
  setProperty("orxDensityRole", QStringLiteral("toggle"));
  setProperty("orxDensity", detail::qs(d));
  setMinimumWidth(sizeHint().width());
  setMinimumHeight(h);
  setMaximumHeight(h);
  updateGeometry();
  return h;
}

QSize ToggleSwitch::sizeHint() const { return {_track_w + px(10), _track_h + px(8)}; }

void ToggleSwitch::setChecked(bool checked) {
  const bool changed = isChecked() != checked;
  QCheckBox::setChecked(checked);
  if (changed && signalsBlocked()) _animate_checked_state(checked);  // no toggled reached the slide
}

void ToggleSwitch::_animate_checked_state(bool checked) {
  _anim->stop();
  _anim->setStartValue(_offset);
  _anim->setEndValue(checked ? 1.0 : 0.0);
  _anim->start();
  update();
}

void ToggleSwitch::mousePressEvent(QMouseEvent* event) noexcept {
  orvex_qt::contain("Toggle press failed: ", [&] {
    if (event->button() != Qt::LeftButton) {
      QCheckBox::mousePressEvent(event);
      return;
    }
    setFocus(Qt::MouseFocusReason);
    click();
    event->accept();
  });
}

void ToggleSwitch::keyPressEvent(QKeyEvent* event) noexcept {
  detail::exact_key_press(event, "Toggle key failed: ", [&] { QCheckBox::keyPressEvent(event); }, [&] { click(); });
}

void ToggleSwitch::keyReleaseEvent(QKeyEvent* event) noexcept {
  detail::exact_key_release(event, "Toggle key failed: ", [&] { QCheckBox::keyReleaseEvent(event); });
}

void ToggleSwitch::paintEvent(QPaintEvent* /*event*/) noexcept {
  orvex_qt::contain("Toggle paint failed: ", [&] {
    QPainter p(this);  // ended by its destructor on every path
    p.setRenderHint(QPainter::Antialiasing);
    const int y = static_cast<int>(std::floor((height() - _track_h) / 2.0));
    const QRectF track(0, y, _track_w, _track_h);
    auto mix = [&](int off, int on) { return static_cast<int>(off + (on - off) * _offset); };  // truncates
    const QColor fill(mix(_off_color.red(), _on_color.red()), mix(_off_color.green(), _on_color.green()),
                      mix(_off_color.blue(), _on_color.blue()));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, _track_h / 2.0, _track_h / 2.0);

    const bool on = _offset > 0.5;
    p.setPen(on ? _label_on_color : _label_off_color);
    p.setFont(_label_font);
    if (on)
      p.drawText(QRectF(px(5), y, _track_w / 2.0, _track_h), Qt::AlignCenter, QStringLiteral("ON"));
    else
      p.drawText(QRectF(_track_w / 2.0, y, _track_w / 2.0 - px(2), _track_h), Qt::AlignCenter, QStringLiteral("OFF"));

    const double m = (_track_h - 2.0 * _thumb_r) / 2.0;
    const double travel = _track_w - 2.0 * _thumb_r - 2.0 * m;
    const double cx = m + travel * _offset + _thumb_r;
    const double cy = y + _track_h / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(_shadow_color);
    p.drawEllipse(QPointF(cx + 0.5, cy + 0.5), _thumb_r, _thumb_r);
    p.setBrush(_thumb_color);
    p.drawEllipse(QPointF(cx, cy), _thumb_r, _thumb_r);

    if (hasFocus()) {
      p.setPen(_focus_pen);
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), px(4), px(4));
    }
  });
}

}  // namespace orvex_widgets
