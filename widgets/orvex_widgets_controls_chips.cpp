// The recipe chips of a camera card and the tag bar.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_p.h"

#include "core/orx_json.h"
#include "core/orx_text.h"
#include "i18n/orvex_i18n.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace orvex_widgets {

using detail::color;
using detail::qs;

namespace {

// ---- Reading a camera record ----

bool flag(const orx::Json& record, const char* key) { return orx::truthy(orx::get(record, key)); }

// A text value: an empty value counts as the empty text; a non-text its text form.
QString text_value(const orx::Json& v) {
  if (!orx::truthy(v)) return {};
  return qs(v.is_string() ? v.get_ref<const std::string&>() : orx::text_of(v));
}

// The part after the last forward or backward slash.
QString file_name_part(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return path.mid(cut + 1);
}

// A whole number from a number (fraction cut off) or whole-number text; an empty value is 0.
// A value that is neither counts as absent.
std::optional<long long> whole(const orx::Json& v) {
  if (!orx::truthy(v)) return 0;
  return orx::py_int(v);
}

// The text of `key` with its named fields filled in one pass, so a value that itself holds a
// field name (a file called "sky_{rot}.exr") is shown as it is.
QString filled(const char* key, std::initializer_list<std::pair<const char*, QString>> fields) {
  const QString text = orvex_i18n::tq(key);
  QString out;
  qsizetype i = 0;
  while (i < text.size()) {
    bool replaced = false;
    if (text[i] == QLatin1Char('{')) {
      for (const auto& [name, value] : fields) {
        const QString field = QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}');
        if (QStringView(text).mid(i).startsWith(field)) {
          out += value;
          i += field.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// Lines split at every line-break convention (\n, \r\n, \r, \v, \f, \x1c-\x1e, \x85, U+2028,
// U+2029), as a note may come from any platform.
QStringList split_lines(const QString& text) {
  QStringList lines;
  QString cur;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    const bool brk = c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || (c >= 0x1c && c <= 0x1e) ||
                     c == 0x85 || c == 0x2028 || c == 0x2029;
    if (!brk) {
      cur += text[i];
      continue;
    }
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
    lines << cur;
    cur.clear();
  }
  if (!cur.isEmpty()) lines << cur;
  return lines;
}

QString note_preview(const QString& note) {
  const QStringList lines = split_lines(note);
  QString preview = lines.mid(0, 3).join(QLatin1Char('\n'));
  if (lines.size() > 3) preview += QStringLiteral("\n\u2026");
  return preview;
}

}  // namespace

// ---- Recipe dots --------------------------------------------------------------------------------

RecipeDots::RecipeDots(const QString& mode, QWidget* parent) : QWidget(parent), _mode(mode) {
  _layout = new QHBoxLayout(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(px(3));
  QStringList keys{QStringLiteral("env"), QStringLiteral("vis"), QStringLiteral("post")};
  if (orvex_data::FEATURE_LIGHTMIX) keys << QStringLiteral("lm");
  for (const QString& key : keys) {
    auto* chip = new QLabel(key.toUpper(), this);
    chip->setAlignment(Qt::AlignCenter);
    chip->setFixedHeight(px(15));
    chip->hide();
    _layout->addWidget(chip);
    _chips.emplace_back(key, chip);
  }
  _note_chip = new QLabel(this);
  _note_chip->setFixedSize(px(15), px(15));
  _note_chip->setAlignment(Qt::AlignCenter);
  _note_chip->hide();
  _layout->addWidget(_note_chip);
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  hide();
}

void RecipeDots::set_mode(const QString& mode) {
  _mode = mode;
  updateGeometry();
}

QLabel* RecipeDots::_chip(const QString& key) const {
  for (const auto& [k, chip] : _chips)
    if (k == key) return chip;
  return nullptr;
}

QString RecipeDots::chip_text(const QString& key) const {
  const QLabel* chip = _chip(key);
  return (chip != nullptr && !chip->isHidden()) ? chip->text() : QString();
}

bool RecipeDots::has_note() const { return !_note_chip->isHidden(); }

void RecipeDots::_set_chip(const QString& key, bool visible, const QString& chip_color, const QString& tooltip,
                           bool error, const std::optional<QString>& text) {
  QLabel* chip = _chip(key);
  if (chip == nullptr) return;
  // A hidden chip shows nothing: every update sets all of a shown chip, so its text, tip and
  // look wait until then (a language switch would otherwise relabel every hidden chip of every
  // card, each change a layout and accessibility update).
  if (!visible) {
    chip->setVisible(false);
    return;
  }
  if (text) chip->setText(*text);
  chip->setVisible(true);
  chip->setToolTip(tooltip);
  const QString look = error ? QStringLiteral("color:#ffb74d; background:rgba(255,167,38,30); border:1px solid #9a6b2a;")
                             : QStringLiteral("color:") + chip_color +
                                   QStringLiteral("; background:transparent; border:1px solid ") + chip_color +
                                   QStringLiteral(";");
  const QString sheet = qss(QStringLiteral("QLabel { ") + look + QStringLiteral(" border-radius:") +
                            QString::fromLatin1(orvex_data::RADIUS_MICRO) +
                            QStringLiteral("; padding:0px 3px; font-size:7pt; font-weight:bold; }"));
  // Every card refreshes its chips on each language switch: an unchanged sheet is not set
  // again, since setting one re-polishes the chip even when the text is the same.
  if (chip->styleSheet() != sheet) chip->setStyleSheet(sheet);
}

void RecipeDots::update_from_appdata(const orx::Json& app_data) {
  const bool env_on = flag(app_data, "env_override");
  const bool vis_on = flag(app_data, "vis_override");
  const bool env_missing = flag(app_data, "_env_missing");
  const orx::Json vis_missing_v = orx::get(app_data, "_vis_missing");
  const bool vis_missing = orx::truthy(vis_missing_v);
  // Only a shown chip needs its texts: a hidden one is just hidden (see `_set_chip`).
  const auto hide = [this](const char* key) { _set_chip(QString::fromLatin1(key), false, QString(), QString()); };

  if (env_on || env_missing) {
    QString env_tip;
    if (env_missing) {
      env_tip = orvex_i18n::tq("dot_env_missing");
    } else {
      QString hdri = file_name_part(text_value(orx::get(app_data, "env_hdri_path")));
      if (hdri.isEmpty()) hdri = QStringLiteral("\u2014");
      const long long rot = whole(orx::get(app_data, "env_rotation")).value_or(0);
      env_tip = filled("dot_env_on", {{"hdri", hdri}, {"rot", QString::number(rot)}});
    }
    _set_chip(QStringLiteral("env"), true, color("dot_env"), env_tip, env_missing,
              orvex_i18n::tq(env_missing ? "tag_env_missing" : "tag_env"));
  } else {
    hide("env");
  }

  if (vis_on || vis_missing) {
    const orx::Json hidden = orx::get(app_data, "hidden_layers");
    const long long hidden_n = hidden.is_array() ? static_cast<long long>(hidden.size()) : 0;
    long long n = hidden_n;
    if (app_data.is_object() && app_data.contains("_vis_count")) n = whole(orx::get(app_data, "_vis_count")).value_or(hidden_n);
    const QString n_text = QString::number(n);
    QString vis_tip;
    if (vis_missing) {
      QString names;
      if (vis_missing_v.is_array()) {
        QStringList first;
        for (std::size_t i = 0; i < vis_missing_v.size() && i < 5; ++i) first << text_value(vis_missing_v[i]);
        names = first.join(QStringLiteral(", "));
      } else {
        names = text_value(vis_missing_v);
      }
      vis_tip = filled("dot_vis_missing", {{"names", names}});
    } else {
      vis_tip = filled("dot_vis_on", {{"n", n_text}});
    }
    _set_chip(QStringLiteral("vis"), true, color("dot_vis"), vis_tip, vis_missing,
              filled(vis_missing ? "tag_vis_missing" : "tag_vis_hidden", {{"n", n_text}}));
  } else {
    hide("vis");
  }

  if (flag(app_data, "post_override")) {
    QStringList post_parts;
    for (const char* key : {"post_name", "post_lm_name"}) {
      const QString part = text_value(orx::get(app_data, key));
      if (!part.isEmpty()) post_parts << part;
    }
    const QString post_name = post_parts.isEmpty() ? QStringLiteral("\u2014") : post_parts.join(QStringLiteral(" + "));
    _set_chip(QStringLiteral("post"), true, color("dot_lm"), filled("dot_post_on", {{"name", post_name}}), false,
              orvex_i18n::tq("tag_post"));
  } else {
    hide("post");
  }

  if (_chip(QStringLiteral("lm")) != nullptr) {
    if (orvex_data::FEATURE_LIGHTMIX && flag(app_data, "lm_override")) {
      QString preset = file_name_part(text_value(orx::get(app_data, "lm_preset_path")));
      if (preset.isEmpty()) preset = QStringLiteral("\u2014");
      _set_chip(QStringLiteral("lm"), true, color("dot_lm"), filled("dot_lm_on", {{"name", preset}}), false,
                QStringLiteral("LM"));
    } else {
      hide("lm");
    }
  }

  const QString note =
      qs(orx::py_strip(text_value(orx::get(app_data, "note")).toStdString()));
  if (!note.isEmpty()) {
    const QSize edge(px(12), px(12));
    // The icon is drawn once per size (the density sets it), not on every update.
    if (_note_chip->pixmap().deviceIndependentSize() != QSizeF(edge))
      _note_chip->setPixmap(action_icon(QStringLiteral("note"), color("text_muted"), 12).pixmap(edge));
    _note_chip->setToolTip(filled("tt_note_chip", {{"note", note_preview(note)}}));
  }
  _note_chip->setVisible(!note.isEmpty());

  _visible_items.clear();
  QStringList tips;
  for (const auto& [key, chip] : _chips) {
    if (chip->isHidden()) continue;
    _visible_items << key;
    tips << chip->toolTip();
  }
  if (!note.isEmpty()) {
    _visible_items << QStringLiteral("note");
    tips << _note_chip->toolTip();
  }
  setVisible(!_visible_items.isEmpty());
  const QString tip = tips.join(QLatin1Char('\n'));
  if (toolTip() != tip) setToolTip(tip);
  updateGeometry();
}

// ---- Tag bar ------------------------------------------------------------------------------------

TagBar::TagBar(QWidget* parent) : QWidget(parent) {
  setFixedHeight(px(24));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QFont f = font();
  const QString size = detail::font_size("s").trimmed().toLower();
  bool ok = false;
  if (size.endsWith(QLatin1String("pt"))) {
    const double pt = size.chopped(2).trimmed().toDouble(&ok);
    if (ok && pt > 0) f.setPointSizeF(pt);
  } else if (size.endsWith(QLatin1String("px"))) {
    const double pixels = size.chopped(2).trimmed().toDouble(&ok);
    if (ok && std::trunc(pixels) >= 1 && pixels < 1e6) f.setPixelSize(static_cast<int>(std::trunc(pixels)));
  }
  setFont(f);
  setStyleSheet(qss(QStringLiteral("font-size:") + detail::font_size("s") + QStringLiteral(";")));
  _recompute_widths();
}

void TagBar::setTags(const QStringList& new_tags) {
  tags = new_tags;
  setToolTip(tags.join(QStringLiteral(" | ")));
  _recompute_widths();
  update();
}

void TagBar::_recompute_widths() {
  const QFontMetrics fm = fontMetrics();
  _tag_widths.clear();
  _tag_widths.reserve(static_cast<std::size_t>(tags.size()));
  for (const QString& tag : tags) _tag_widths.push_back(_text_width(fm, tag) + px(12));
  _dots_w = _text_width(fm, QStringLiteral("...")) + px(12);
}

void TagBar::changeEvent(QEvent* event) noexcept {
  orvex_qt::contain("Tag bar change failed: ", [&] {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) _recompute_widths();
  });
}

void TagBar::paintEvent(QPaintEvent* /*event*/) noexcept {
  orvex_qt::contain("Tag bar paint failed: ", [&] {
    QPainter painter(this);  // ended by its destructor on every path
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int h = height() - 2;
    const int radius = px(3);
    auto chip = [&](int x, int w, const QString& text) {
      const QRect r(x, 1, w, h);
      painter.setPen(Qt::NoPen);
      painter.setBrush(BG_COLOR_);
      painter.drawRoundedRect(r, radius, radius);
      painter.setPen(TEXT_COLOR_);
      painter.drawText(r, Qt::AlignCenter, text);
    };
    int x = 0;
    for (qsizetype i = 0; i < tags.size(); ++i) {
      const auto idx = static_cast<std::size_t>(i);
      const int w = idx < _tag_widths.size() ? _tag_widths[idx] : _text_width(painter.fontMetrics(), tags[i]) + px(12);
      if (x + w > width()) {
        if (x + _dots_w <= width()) chip(x, _dots_w, QStringLiteral("..."));
        return;
      }
      chip(x, w, tags[i]);
      x += w + px(4);
    }
  });
}

}  // namespace orvex_widgets
