// The hero preview box: members, sizing, the three image slots, the display mode, the
// placeholder and the two overlay controls.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_geometry.h"
#include "widgets/orvex_widgets_p.h"

#include "i18n/orvex_i18n.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvex_widgets {

using detail::color;
using detail::font_size;

namespace {

const QString AUTO = QStringLiteral("auto");
const QString VIEWPORT = QStringLiteral("viewport");
const QString RENDER = QStringLiteral("render");
const QString AI = QStringLiteral("ai");

bool is_file(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// The image at `path` made opaque, as a pixmap; none for an empty path, a missing file or one
// that does not decode.
std::optional<QPixmap> opaque_pixmap(const QString& path) {
  if (!is_file(path)) return std::nullopt;
  const QImage image = load_opaque_image(path);
  if (image.isNull()) return std::nullopt;
  QPixmap pm = QPixmap::fromImage(image);
  if (pm.isNull()) return std::nullopt;
  return pm;
}

// A size bound in device pixels: fractions cut off, at least `floor`.
int bound(double value, int floor) {
  if (std::isnan(value)) return floor;
  const double cut = std::trunc(std::clamp(value, -1e9, 1e9));
  return std::max(floor, static_cast<int>(cut));
}

// A frame side: any number or numeric text; no value when it is neither or not finite.
std::optional<double> frame_number(const QVariant& v) {
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

QString recapture_style() {
  return QStringLiteral("QPushButton#OrxPreviewRecapture { background: rgba(20,20,20,215); color: ") + color("text") +
         QStringLiteral("; border: 1px solid ") + color("warning") +
         QStringLiteral("; border-radius: 3px; padding: 2px 8px; font-weight: 600; }"
                        "QPushButton#OrxPreviewRecapture:hover { border-color: ") +
         color("primary_light") + QStringLiteral("; }");
}

QString region_style() {
  return QStringLiteral("QCheckBox#OrxPreviewRegion { background: rgba(20,20,20,200); color: ") + color("text") +
         QStringLiteral("; border-radius: 3px; padding: 2px 6px; font-size: ") + font_size("s") +
         QStringLiteral("; }");
}

}  // namespace

HeroPreviewBox::HeroPreviewBox(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("HeroPreviewBox"));

  btn_recapture = new QPushButton(this);
  btn_recapture->setObjectName(QStringLiteral("OrxPreviewRecapture"));
  btn_recapture->setCursor(Qt::PointingHandCursor);
  btn_recapture->setFocusPolicy(Qt::TabFocus);
  connect(btn_recapture, &QPushButton::clicked, this, qslot([this]() noexcept {
            orvex_qt::contain("Recapture request failed: ", [&] { Q_EMIT recaptureRequested(); });
          }));
  btn_recapture->hide();

  chk_region = new QCheckBox(this);
  chk_region->setObjectName(QStringLiteral("OrxPreviewRegion"));
  chk_region->setCursor(Qt::PointingHandCursor);
  chk_region->setFocusPolicy(Qt::TabFocus);
  chk_region->setChecked(true);
  connect(chk_region, &QCheckBox::toggled, this, qslot([this](bool on) noexcept {
            orvex_qt::contain("Edited area switch failed: ", [&] { _on_region_toggled(on); });
          }));
  chk_region->hide();

  _max_w = px(orvex_data::PREVIEW_MAX_W);
  _max_h = px(orvex_data::PREVIEW_MAX_H);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  _apply_size();
  set_placeholder();
}

// ---- Sizing -------------------------------------------------------------------------------------

void HeroPreviewBox::set_max_size(double max_w, double max_h) {
  _max_w = bound(max_w, px(40));
  _max_h = bound(max_h, px(24));
  _apply_size();
}

void HeroPreviewBox::set_frame(const QVariant& width, const QVariant& height) {
  const std::optional<double> w = frame_number(width), h = frame_number(height);
  if (!w || !h || *w <= 0 || *h <= 0) {
    _frame_w = 16.0;
    _frame_h = 9.0;
  } else {
    _frame_w = *w;
    _frame_h = *h;
  }
  _apply_size();
}

void HeroPreviewBox::_apply_size() {
  const auto [w, h] = fit_frame(_frame_w, _frame_h, _max_w, _max_h);
  const bool changed = w != width() || h != height();
  setFixedSize(w, h);
  update();
  if (changed) Q_EMIT sizeApplied();
}

// ---- Placeholder and images ---------------------------------------------------------------------

void HeroPreviewBox::set_placeholder(const QString& kind) {
  QString key = QStringLiteral("preview_none");
  if (kind == QLatin1String("no_camera")) key = QStringLiteral("preview_no_camera");
  if (kind == QLatin1String("no_selected")) key = QStringLiteral("preview_no_selected");
  _pixmap.reset();
  _state.clear();
  _render_pm.reset();
  _render_label.clear();
  _ai_pm.reset();
  _ai_tags = QStringList{QString(), QString(), QString()};
  _sync_recapture();
  _placeholder_key = key;
  _text = orvex_i18n::tq(key.toStdString());
  setCursor(Qt::ArrowCursor);
  update();
  Q_EMIT imageChanged(false);
}

void HeroPreviewBox::retranslate() {
  if (_pixmap || _placeholder_key.isEmpty()) return;
  _text = orvex_i18n::tq(_placeholder_key.toStdString());
  update();
}

void HeroPreviewBox::set_item(const QString& preview_path, const QString& /*cam_type*/) {
  if (is_file(preview_path)) {
    QPixmap pm(preview_path);
    if (!pm.isNull()) {
      _pixmap = pm;
      _state.clear();
      _text.clear();
      _sync_recapture();
      setCursor(Qt::PointingHandCursor);
      update();
      Q_EMIT imageChanged(true);
      return;
    }
  }
  set_placeholder();
}

bool HeroPreviewBox::set_render(const QString& path, const QString& label) {
  std::optional<QPixmap> pm = opaque_pixmap(path);
  if (!pm) {
    clear_render();
    return false;
  }
  _render_pm = std::move(pm);
  _render_label = label;
  setCursor(Qt::PointingHandCursor);
  update();
  Q_EMIT imageChanged(has_image());
  Q_EMIT layersChanged(RENDER);
  return true;
}

void HeroPreviewBox::clear_render() {
  if (!_render_pm) return;
  _render_pm.reset();
  _render_label.clear();
  update();
  Q_EMIT imageChanged(has_image());
  Q_EMIT layersChanged(RENDER);
}

bool HeroPreviewBox::set_ai(const QString& path, const QStringList& tags, bool warn, const QString& icon) {
  std::optional<QPixmap> pm = opaque_pixmap(path);
  if (!pm) {
    clear_ai();
    return false;
  }
  QStringList three = tags.mid(0, 3);
  while (three.size() < 3) three << QString();
  _ai_pm = std::move(pm);
  _ai_tags = three;
  _ai_warn = warn;
  _ai_tag_icon = icon;
  update();
  Q_EMIT imageChanged(has_image());
  return true;
}

void HeroPreviewBox::clear_ai() {
  if (!_ai_pm) return;
  _ai_pm.reset();
  _ai_tags = QStringList{QString(), QString(), QString()};
  update();
  Q_EMIT imageChanged(has_image());
}

QStringList HeroPreviewBox::ai_tags() const {
  return has_ai() ? _ai_tags : QStringList{QString(), QString(), QString()};
}

// ---- Display mode -------------------------------------------------------------------------------

void HeroPreviewBox::set_mode(const QString& mode) {
  const QString m = (mode == VIEWPORT || mode == RENDER || mode == AI) ? mode : AUTO;
  if (m == _mode) return;
  _mode = m;
  _sync_recapture();
  update();
  Q_EMIT imageChanged(has_image());
}

QString HeroPreviewBox::shown() const {
  const bool thumb = _pixmap && !_pixmap->isNull();
  if (_mode == AI) return _ai_pm ? AI : QString();
  if (_mode == RENDER) return _render_pm ? RENDER : QString();
  if (_mode == VIEWPORT) return thumb ? VIEWPORT : QString();
  if (_render_pm) return RENDER;
  return thumb ? VIEWPORT : QString();
}

std::optional<QPixmap> HeroPreviewBox::pixmap() const {
  const QString kind = shown();
  if (kind == AI) return _ai_pm;
  if (kind == RENDER) return _render_pm;
  return _pixmap;
}

// ---- Overlay controls ---------------------------------------------------------------------------

void HeroPreviewBox::_sync_recapture() {
  if (btn_recapture.isNull()) return;
  const bool show = _mode == VIEWPORT && _state == QLatin1String("stale") && shown() == VIEWPORT;
  if (show) {
    btn_recapture->setText(orvex_i18n::tq("btn_recapture_over"));
    btn_recapture->setToolTip(orvex_i18n::tq("tt_btn_recapture_over"));
    btn_recapture->setStyleSheet(qss(recapture_style()));
    btn_recapture->adjustSize();
    btn_recapture->move(std::max(0, width() - btn_recapture->width() - px(5)),
                        px(5) + fontMetrics().height() + px(8));
  }
  btn_recapture->setVisible(show);
}

void HeroPreviewBox::set_region(const QString& path) {
  if (path != _region_path) {
    _region_path = path;
    _region_cache.reset();
    update();
  }
  _sync_region_button();
}

bool HeroPreviewBox::region_shown() const {
  return !_region_path.isEmpty() && _region_on && shown() == AI && !_edit_frame;
}

void HeroPreviewBox::set_region_on(bool on) {
  if (chk_region->isChecked() != on) chk_region->setChecked(on);  // its toggled runs the slot
}

void HeroPreviewBox::_on_region_toggled(bool on) {
  _region_on = on;
  update();
}

void HeroPreviewBox::_sync_region_button() {
  if (chk_region.isNull()) return;
  const bool show = !_region_path.isEmpty() && shown() == AI && !_edit_frame;
  if (show) {
    const QString text = orvex_i18n::tq("edit_show_region");
    chk_region->setText(text);
    chk_region->setToolTip(orvex_i18n::tq("tt_edit_show_region"));
    chk_region->setAccessibleName(text);
    chk_region->setStyleSheet(qss(region_style()));
    chk_region->adjustSize();
    chk_region->move(std::max(0, width() - chk_region->width() - px(5)),
                     std::max(0, height() - chk_region->height() - px(5)));
  }
  if (chk_region->isHidden() == show) chk_region->setVisible(show);
}

void HeroPreviewBox::resizeEvent(QResizeEvent* event) noexcept {
  orvex_qt::contain("Preview overlay sync failed: ", [&] {
    QFrame::resizeEvent(event);
    _sync_recapture();
    _sync_region_button();
  });
}

}  // namespace orvex_widgets
