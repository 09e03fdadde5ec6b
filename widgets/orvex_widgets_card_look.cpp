// The camera card's states and how they look: selection, multi-selection, active camera, batch
// mark, drop target and colour accents; its language-dependent texts and accessible names.
#include "widgets/orvex_widgets.h"

#include "i18n/orvex_i18n.h"
#include "widgets/orvex_widgets_card_p.h"
#include "widgets/orvex_widgets_p.h"

namespace orvex_widgets {

namespace D = orvex_data;
using detail::color;
using orvex_i18n::tq;

namespace {

// A colour text enters a style sheet only when it names a colour.
QString sheet_color(const QString& text) { return !text.isEmpty() && QColor(text).isValid() ? text : QString(); }

QString normalised(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// The card's class as the style system knows it: Qt writes a namespace's "::" as "--".
const QString kSelector = QStringLiteral("orvex_widgets--CameraCard");

// Texts are set only when they change: each set sends a change event (and an accessibility
// update), and a language switch or a selection change sweeps every card of the list.
void set_tip(QWidget* w, const QString& text) {
  if (w->toolTip() != text) w->setToolTip(text);
}
void set_a11y(QWidget* w, const QString& name, const QString& description) {
  if (w->accessibleName() != name) w->setAccessibleName(name);
  if (w->accessibleDescription() != description) w->setAccessibleDescription(description);
}

}  // namespace

void CameraCard::retranslate() {
  _checkbox->setText(QStringLiteral(""));
  set_tip(_checkbox, tq("tt_card_batch"));
  set_tip(_active_badge, tq("card_active_badge") + QStringLiteral(" \u00b7 ") + tq("tt_card_active"));
  set_tip(_data_error_badge, tq("dot_data_corrupt"));
  set_tip(_more_btn, tq("tt_card_more"));
  set_tip(this, tq("tt_card_shortcuts"));
  _dots->update_from_appdata(card::payload_appdata(_payload));
  _update_accessibility();
  _update_badge_split();
}

void CameraCard::_update_accessibility() {
  const QStringList parts{
      _name_str,
      tq(_selected ? "a11y_selected_yes" : "a11y_selected_no"),
      tq(_active ? "a11y_active_yes" : "a11y_active_no"),
      tq(_checkbox && _checkbox->isChecked() ? "a11y_batch_yes" : "a11y_batch_no"),
  };
  set_a11y(this, parts.join(QStringLiteral("; ")), tq("tt_card_shortcuts"));
  const auto describe = [](QWidget* w, const char* name, const char* description) {
    if (w != nullptr) set_a11y(w, tq(name), tq(description));
  };
  describe(_checkbox, "card_batch", "tt_card_batch");
  describe(_more_btn, "tt_card_more", "tt_card_more");
  describe(_active_badge, "card_active_badge", "tt_card_active");
  describe(_data_error_badge, "dot_data_corrupt", "dot_data_corrupt");
}

void CameraCard::_on_batch_toggled(bool state) {
  _update_accessibility();
  Q_EMIT checkToggled(_payload, state);
}

void CameraCard::set_selected(bool on) {
  _selected = on;
  _apply_style();
  _update_more_visibility();
  _update_accessibility();
}

void CameraCard::set_multi(std::optional<bool> state) {
  if (state == _multi) return;
  _multi = state;
  _apply_style();
}

void CameraCard::set_active(bool on) {
  if (_style_key && on == _active) return;
  _active = on;
  _active_badge->setVisible(on);
  _apply_style();
  _update_accessibility();
  _update_badge_split();
}

void CameraCard::set_batch_checked(bool checked) {
  const bool was_blocked = _checkbox->blockSignals(true);
  _checkbox->setChecked(checked);
  _checkbox->blockSignals(was_blocked);
  _update_accessibility();
}

void CameraCard::toggle_batch() { _checkbox->toggle(); }

void CameraCard::_apply_style() {
  const bool selected_look = _multi.value_or(_selected);
  QString border = selected_look ? color("primary") : QStringLiteral("#4c4c4c");
  QString background = color(selected_look ? "card_selected" : "card");
  if (_active && !selected_look) border = color("primary_dark");
  QString line = QStringLiteral("solid");
  if (_multi == false && _selected) {
    line = QStringLiteral("dashed");
    border = color("primary");
  }
  if (_drop_hint) {
    border = color("primary_light");
    background = color("primary_tint");
    line = QStringLiteral("solid");
  }
  QString accent = sheet_color(_set_color);
  if (accent.isEmpty()) accent = sheet_color(_group_color);

  StyleKey key{border, background, accent, line, D::ui_scale()};
  if (_style_key == key) return;
  _style_key = std::move(key);

  const QString accent_rule =
      accent.isEmpty() ? QString() : QStringLiteral(" border-left:3px solid ") + accent + QStringLiteral(";");
  const QString sheet = kSelector + QStringLiteral(" { background:") + background + QStringLiteral("; border:1px ") +
                        line + QStringLiteral(" ") + border + QStringLiteral("; border-radius:6px;") + accent_rule +
                        QStringLiteral(" }") + kSelector + QStringLiteral(":focus { border:1px solid ") + color("primary_light") +
                        QStringLiteral(";") + accent_rule + QStringLiteral(" }");
  setStyleSheet(qss(sheet));
}

void CameraCard::set_group_color(const QString& color_text) {
  const QString value = normalised(color_text);
  if (value == _group_color) return;
  _group_color = value;
  _apply_style();
}

void CameraCard::_set_drop_hint(bool on) {
  if (on == _drop_hint) return;
  _drop_hint = on;
  _apply_style();
}

}  // namespace orvex_widgets
