// The update section, the preference widgets, the language switch, the list and grid buttons,
// the quick guide, the camera action buttons and the switches controllers poll.
#include "dialog/orvex_host.h"

#include "core/orx_text.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>

#include <cmath>
#include <limits>

namespace orvex_host {

namespace {

using orvex_widgets::LanguageSwitch;
using orvex_widgets::PillGroup;

// A whole number from a preference value: integers, switches as 1 and 0, numbers with their
// fraction cut off, and text that spells a whole number (blanks around it allowed).
std::optional<long long> to_int(const orx::Json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return std::nullopt;
    return static_cast<long long>(std::trunc(d));
  }
  if (!v.is_string()) return std::nullopt;
  const std::string s = orx::py_strip(v.get<std::string>());
  std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  for (std::size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
  try {
    return std::stoll(s);
  } catch (...) {
    return std::nullopt;
  }
}

// The item texts of a choice widget; none when it has no item list.
std::optional<QStringList> items_of(QObject* w) {
  QStringList out;
  if (auto* p = qobject_cast<PillGroup*>(w)) {
    for (int i = 0; i < p->count(); ++i) out << p->itemText(i);
    return out;
  }
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
  return std::nullopt;
}

QString current_text(QObject* w) {
  if (auto* p = qobject_cast<PillGroup*>(w)) return p->currentText();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* l = qobject_cast<LanguageSwitch*>(w)) return l->currentText();
  throw orx::TypeError("widget offers no current text");
}

}  // namespace

void LegacyWidgetView::show_update_state(const orx::Json& info) {
  QString line, notes;
  const orx::Json lines = orx::get(info, "lines");
  if (lines.is_array() && lines.size() >= 2) {
    if (lines[0].is_string()) line = QString::fromStdString(lines[0].get<std::string>());
    if (lines[1].is_string()) notes = QString::fromStdString(lines[1].get<std::string>());
  }
  auto* state = req<QLabel>("lbl_upd_state");
  auto* notes_lbl = req<QLabel>("lbl_upd_notes");
  // Release notes come from the update server: never read as markup.
  state->setTextFormat(Qt::PlainText);
  notes_lbl->setTextFormat(Qt::PlainText);
  state->setText(line);
  notes_lbl->setText(notes);
  notes_lbl->setVisible(!notes.isEmpty());
  const bool busy = orx::truthy(orx::get(info, "busy"));
  req<QWidget>("btn_upd_check")->setEnabled(!busy);
  const bool full = orx::truthy(orx::get(info, "full_install"));
  const bool show = orx::get(info, "state") == orx::Json("available") &&
                    (orx::truthy(orx::get(info, "installed")) || full);
  auto* download = req<QAbstractButton>("btn_upd_download");
  download->setText(orvex_i18n::tq(full ? "btn_upd_page" : "btn_upd_download"));
  const QString icon = full ? QStringLiteral("site") : QStringLiteral("download");
  if (_upd_download_icon != icon) {
    _upd_download_icon = icon;
    download->setIcon(
        orvex_widgets::action_icon(icon, QString::fromLatin1(orvex_data::COLORS.at("on_primary")), 14));
  }
  download->setVisible(show);
  download->setEnabled(!busy);
}

bool LegacyWidgetView::is_update_auto_on() const {
  auto* box = opt<QAbstractButton>("chk_update_auto");
  return box == nullptr || box->isChecked();
}

void LegacyWidgetView::open_url(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

void LegacyWidgetView::show_recipe_summary(const QString& text) { req<QLabel>("lbl_recipe_summary")->setText(text); }

orx::Json LegacyWidgetView::read_preferences() const {
  orx::Json out = orx::Json::object();
  for (const auto& row : _PREFERENCE_WIDGETS) {
    QObject* w = member(row.widget);
    if (w == nullptr) continue;
    const std::string name(row.name);
    if (row.kind == "bool") out[name] = qobject_cast<QAbstractButton*>(w)->isChecked();
    else if (row.kind == "text") out[name] = qobject_cast<QLineEdit*>(w)->text().toStdString();
    else if (row.kind == "index") out[name] = current_index(w);
    else if (row.kind == "int") out[name] = qobject_cast<QSpinBox*>(w)->value();
    else out[name] = current_text(w).toStdString();
  }
  return out;
}

void LegacyWidgetView::apply_preferences(const orx::Json& values) {
  for (const auto& [name, value] : values.items()) {
    const PreferenceWidget* row = _PREFERENCE_BY_NAME(name);
    if (row == nullptr) throw orx::KeyError("'" + name + "'");
    QObject* w = member(row->widget);
    if (w == nullptr) continue;
    if (row->kind == "bool") {
      set_checked(qobject_cast<QAbstractButton*>(w), orx::truthy(value));
    } else if (row->kind == "text") {
      qobject_cast<QLineEdit*>(w)->setText(
          QString::fromStdString(value.is_string() ? value.get<std::string>() : orx::text_of(value)));
    } else if (row->kind == "index") {
      const auto i = to_int(value);
      // Settings are editable by hand: an index the widget does not have is skipped.
      if (!i || *i < 0 || *i >= item_count(w)) continue;
      set_current_index(w, static_cast<int>(*i));
    } else if (row->kind == "int") {
      const auto i = to_int(value);
      if (!i || *i <= 0 || *i > std::numeric_limits<int>::max()) continue;
      qobject_cast<QSpinBox*>(w)->setValue(static_cast<int>(*i));
    } else {
      const auto items = items_of(w);
      if (!items) continue;
      const QString text = QString::fromStdString(value.is_string() ? value.get<std::string>() : orx::text_of(value));
      const int at = items->indexOf(text);
      if (at >= 0) set_current_index(w, at);
    }
  }
}

void LegacyWidgetView::show_language(std::string_view lang) {
  auto* combo = req<LanguageSwitch>("lang_combo");
  const QSignalBlocker blocked(combo);
  combo->setCurrentIndex(lang == "en" ? 1 : 0);
}

void LegacyWidgetView::show_view_mode(std::string_view mode) {
  if (auto* b = opt<QAbstractButton>("btn_list")) b->setChecked(mode == "list");
  if (auto* b = opt<QAbstractButton>("btn_grid")) b->setChecked(mode == "grid");
}

void LegacyWidgetView::show_quick_guide(bool on) {
  if (auto* toggle = opt<QAbstractButton>("guide_toggle")) {
    const QSignalBlocker blocked(toggle);
    set_checked(toggle, on);
  }
  req<QWidget>("onboarding_bar")->setVisible(on);
}

void LegacyWidgetView::set_camera_actions_enabled(bool enabled) {
  req<QWidget>("btn_view_camera")->setEnabled(enabled);
  req<QWidget>("btn_update_preview")->setEnabled(enabled);
  for (const char* name : {"btn_test_render", "btn_goto_ai"})
    if (auto* w = opt<QWidget>(name)) w->setEnabled(enabled);
}

bool LegacyWidgetView::is_auto_sync_on() const {
  auto* box = opt<QAbstractButton>("chk_auto_sync");
  return box != nullptr && box->isChecked();
}

bool LegacyWidgetView::is_hud_on() const {
  auto* box = opt<QAbstractButton>("hud_toggle");
  return box != nullptr && box->isChecked();
}

}  // namespace orvex_host
