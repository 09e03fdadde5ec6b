// Short texts that describe the chosen camera: the display name of its class, its horizontal
// field of view, the one-line summary of the detail header, the caption word of the
// composition guide, and the "in viewport" tag.
#include "dialog/orvex_layout.h"

#include "core/orx_json.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"

#include <QComboBox>
#include <QWidget>

#include <cmath>
#include <cstdio>

namespace orvex_layout {

QString DialogLayoutMixin::_class_label(const QString& raw_class) {
  if (raw_class.isEmpty()) return QStringLiteral("Camera");
  if (raw_class == QLatin1String("Physical")) return QStringLiteral("Physical Camera");
  if (raw_class == QLatin1String("VRayPhysicalCamera")) return QStringLiteral("V-Ray Camera");
  if (raw_class == QLatin1String("CoronaCam")) return QStringLiteral("Corona Camera");
  return orvex_i18n::tq("cam_type_standard");
}

QString DialogLayoutMixin::fov_text(const orx::Json& focal, std::string_view lang) {
  try {
    // "nan" and "inf" read as numbers; neither has a field of view.
    const std::optional<double> mm = orx::py_float(focal);
    if (!mm || !std::isfinite(*mm)) return {};
    const std::optional<double> angle = orvex_core::focal_to_horizontal_fov(orx::Json(*mm));
    if (!angle || !std::isfinite(*angle) || *angle <= 0.0 || *angle >= 180.0) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", *angle);
    QString text = QString::fromLatin1(buf);
    if (lang == "vi") text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
  } catch (...) {
    return {};
  }
}

QString DialogLayoutMixin::_fov_text(const orx::Json& focal) { return fov_text(focal, orvex_i18n::get_lang()); }

QString DialogLayoutMixin::_camera_meta_line(const orx::Json& cam) {
  const orx::Json raw = orx::get(cam, "class");
  QStringList parts{_class_label(raw.is_string() ? QString::fromStdString(raw.get<std::string>()) : QString())};
  const orx::Json focal = orx::get(cam, "focal_length");
  if (orx::truthy(focal)) {
    parts << QString::fromStdString(orx::text_of(focal)) + QStringLiteral(" mm");
    const QString fov = _fov_text(focal);
    if (!fov.isEmpty()) parts << QStringLiteral("FOV %1°").arg(fov);
  }
  return parts.join(QStringLiteral(" · "));
}

QString DialogLayoutMixin::_guide_caption() {
  QObject* combo = layout_view().member("guide_combo");
  int index = -1;
  QString text;
  if (auto* pills = qobject_cast<orvex_widgets::PillGroup*>(combo)) {
    index = pills->currentIndex();
    text = pills->currentText();
  } else if (auto* box = qobject_cast<QComboBox*>(combo)) {
    index = box->currentIndex();
    text = box->currentText();
  }
  if (index <= 0) return orvex_i18n::tq("guide_caption_off");
  return text;
}

void DialogLayoutMixin::_update_detail_active_tag() {
  auto& v = layout_view();
  auto* tag = v.opt<QWidget>("lbl_active_tag");
  if (!tag) return;
  const auto& sel = v._selected_cam_handle;
  const bool wanted = sel.has_value() && *sel != 0 && sel == v._active_camera_handle;
  // Measured against the dialog, not the screen: while the dialog is hidden every widget
  // reads as not visible, and the tag would keep a stale state when it shows again.
  if (tag->isVisibleTo(&layout_dialog()) != wanted) tag->setVisible(wanted);
}

}  // namespace orvex_layout
