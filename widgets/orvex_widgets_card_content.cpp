// What a camera card shows: name, batch mark, tags and meta line with its AI tail, recipe chips,
// the damaged-data badge and the thumbnail.
#include "widgets/orvex_widgets.h"

#include "i18n/orvex_i18n.h"
#include "widgets/orvex_widgets_card_p.h"
#include "widgets/orvex_widgets_p.h"

#include <QFileInfo>
#include <QPainter>
#include <QSignalBlocker>

namespace orvex_widgets {

namespace D = orvex_data;
using detail::color;

namespace {
const QString kMetaSep = QStringLiteral(" \u00b7 ");
}  // namespace

void CameraCard::update_data(const orx::Json& payload) {
  _payload = payload;
  const QString name = card::text(_payload, "name");
  if (!name.isEmpty() && name != _name_str) {
    _name_str = name;
    _name->setText(name);
    _name->setToolTip(name);
  }
  {
    const bool was_blocked = _checkbox->blockSignals(true);
    _checkbox->setChecked(card::payload_checked(_payload));
    _checkbox->blockSignals(was_blocked);
  }
  refresh_tags();
  const orx::Json app_data = card::payload_appdata(_payload);
  _dots->update_from_appdata(app_data);
  _update_data_error_badge(app_data);
  _update_accessibility();
  _update_badge_split();
}

void CameraCard::_update_data_error_badge(const orx::Json& app_data) {
  _data_error_badge->setVisible(orx::truthy(orx::get(app_data, "_appdata_corrupt", false)));
}

QString CameraCard::_class_tag(const QString& raw_class) {
  if (raw_class == QLatin1String("Physical")) return QStringLiteral("PHYSICAL");
  if (raw_class == QLatin1String("VRayPhysicalCamera")) return QStringLiteral("V-RAY");
  if (raw_class == QLatin1String("CoronaCam")) return QStringLiteral("CORONA");
  QString tag = raw_class;
  tag.remove(QStringLiteral("Camera"), Qt::CaseSensitive);
  tag = tag.toUpper();
  return tag.isEmpty() ? QStringLiteral("STANDARD") : tag;
}

void CameraCard::refresh_tags() {
  QStringList tags;
  QStringList meta_parts;
  const QString aspect = card::text(_payload, "aspect");
  if (!aspect.isEmpty()) {
    tags << aspect;
    meta_parts << aspect;
  }
  const QString resolution = card::text(_payload, "resolution");
  if (!resolution.isEmpty()) tags << resolution;
  const QString cls = card::text(_payload, "class");
  if (!cls.isEmpty()) tags << _class_tag(cls);
  const orx::Json focal = orx::get(_payload, "focal_length");
  if (orx::truthy(focal)) {
    // The number as the record holds it: 35.0 keeps its decimal (text_of writes float_repr).
    const QString mm = QString::fromStdString(orx::text_of(focal)) + QStringLiteral(" mm");
    tags << mm;
    meta_parts << mm;
  }

  const CardAiMeta ai = _ai_meta.value_or(CardAiMeta{});
  const bool state_first = !ai.tip.isEmpty() && !ai.state.isEmpty();
  if (state_first && meta_parts.size() > 1) meta_parts = meta_parts.mid(0, 1);
  if (!ai.text.isEmpty()) meta_parts << ai.text;

  _meta->setText(meta_parts.join(kMetaSep));
  MetaTail tail;
  tail.anchor = ai.anchor;
  tail.state = ai.state;
  tail.color = ai.color.value_or(QString());
  tail.first = state_first;
  tail.icon = ai.icon;
  _meta->set_tail(tail);

  QString tip = tags.join(kMetaSep);
  QStringList second;
  if (!ai.text.isEmpty()) {
    second << ai.text;
    if (ai.anchor) second << orvex_i18n::tq("card_tt_anchor");
    if (!ai.state.isEmpty()) second << ai.state;
  } else if (!ai.state.isEmpty() || !ai.tip.isEmpty()) {
    if (!ai.state.isEmpty()) second << ai.state;
    if (!ai.tip.isEmpty()) second << ai.tip;
  }
  if (!second.isEmpty()) tip += QStringLiteral("\n") + second.join(kMetaSep);
  _meta->setToolTip(tip);
}

void CameraCard::set_ai_meta(const QString& text, bool anchor, const QString& state,
                             const std::optional<QString>& color_text, const QString& tip, const QString& icon) {
  CardAiMeta meta;
  meta.text = text.isNull() ? QStringLiteral("") : text;
  meta.anchor = anchor;
  meta.state = state.isNull() ? QStringLiteral("") : state;
  if (color_text && !color_text->isEmpty()) meta.color = *color_text;
  meta.tip = tip.isNull() ? QStringLiteral("") : tip;
  meta.icon = icon.isNull() ? QStringLiteral("") : icon;
  if (_ai_meta && *_ai_meta == meta) return;
  _ai_meta = meta;
  refresh_tags();
}

void CameraCard::set_set_key(const QString& sid) { _set_key = sid.isNull() ? QStringLiteral("") : sid; }

void CameraCard::set_set_color(const QString& color_text) {
  const QString value = color_text.isNull() ? QStringLiteral("") : color_text;
  if (value == _set_color) return;
  _set_color = value;
  _apply_style();
}

void CameraCard::set_preview(const QString& preview_path) {
  const QSize target = _mode == QLatin1String("list") ? LIST_THUMB : GRID_THUMB;
  const int w = px(target.width());
  const int h = px(target.height());
  QImage image;
  if (!preview_path.isEmpty() && QFileInfo(preview_path).isFile()) {
    image.load(preview_path);
  }
  if (!image.isNull()) {
    const QImage scaled = image.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap canvas(w, h);
    canvas.fill(QColor(color("footer")));
    QPainter p(&canvas);
    p.drawImage((w - scaled.width()) / 2, (h - scaled.height()) / 2, scaled);
    p.end();
    _thumb->setPixmap(canvas);
    _thumb->setStyleSheet(
        qss(QStringLiteral("border-radius:") + QString::fromLatin1(D::RADIUS_MICRO) + QStringLiteral(";")));
    _preview_path = preview_path;
    return;
  }
  _preview_path = QStringLiteral("");
  _thumb->clear();
  _thumb->setText(QStringLiteral("\u2014"));
  _thumb->setStyleSheet(qss(QStringLiteral("background:") + color("footer") + QStringLiteral("; color:") +
                            color("text_disabled") + QStringLiteral("; border-radius:") +
                            QString::fromLatin1(D::RADIUS_MICRO) + QStringLiteral("; font-size:") +
                            detail::font_size("s") + QStringLiteral(";")));
}

}  // namespace orvex_widgets
