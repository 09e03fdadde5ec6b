#include "ui_base/orvex_style.h"

#include "ui_base/orvex_data.h"

#include <string>

namespace orvex_style {
namespace {

// Rules are written as UTF-8 text and turned into a QString once, at the end.
std::string c(std::string_view role) { return orvex_data::COLORS.at(role); }
std::string f(std::string_view key) { return orvex_data::FONTS.at(key); }
std::string n(long long number) { return std::to_string(number); }
std::string u8(const QString& text) { return text.toStdString(); }
std::string height_clause(int outer) { return u8(orvex_data::qss_inner_height(outer, 1)); }
QString sheet(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

int tab_height(bool compact) { return compact ? TAB_H_COMPACT : TAB_H; }

QString tab_qss(const QString& sel_text, bool compact) {
  const std::string sel = u8(sel_text);
  return sheet(
      sel + " { background:transparent; color:" + c("text_muted") + "; border:0; border-bottom:" + n(TAB_LINE) +
      "px solid transparent; border-radius:0px; padding:0px " + n(TAB_PAD) + "px; font-size:" + f("m") +
      "; font-weight:normal; " + height_clause(tab_height(compact)) + " }" +
      sel + ":hover { color:" + c("text") + "; border-bottom-color:" + c("bg_hover") + "; }" +
      sel + ":checked { color:" + c("tab_on") + "; font-weight:bold; border-bottom-color:" + c("primary") + "; }" +
      sel + ":focus { color:" + c("text") + "; border-bottom-color:" + c("primary_light") + "; }" +
      sel + ":checked:focus { color:" + c("tab_on") + "; border-bottom-color:" + c("primary") + "; }" +
      sel + ":disabled { color:" + c("text_disabled") + "; border-bottom-color:transparent; }");
}

QString tabbar_qss(const QString& widget_name, bool compact) {
  const std::string w = "QTabWidget#" + u8(widget_name);
  const int h = tab_height(compact);
  return sheet(
      w + "::pane { border:0; border-top:1px solid " + c("border") + "; top:-1px; }" +
      w + " > QTabBar { background:transparent; }" +
      w + " > QTabBar::tab { background:transparent; color:" + c("text_muted") + "; border:0; border-bottom:" +
      n(TAB_LINE) + "px solid transparent; padding:0px " + n(TAB_PAD) + "px; margin:0px; min-height:" +
      n(h - TAB_LINE) + "px; font-size:" + f("m") + "; font-weight:normal; }" +
      w + " > QTabBar::tab:hover { color:" + c("text") + "; border-bottom-color:" + c("bg_hover") + "; }" +
      w + " > QTabBar::tab:selected { color:" + c("tab_on") + "; font-weight:bold; border-bottom-color:" +
      c("primary") + "; }" +
      w + " > QTabBar::tab:disabled { color:" + c("text_disabled") + "; }" +
      w + " > QTabBar::tab:focus { color:" + c("text") + "; }");
}

QString segment_qss(const QString& track_sel, const QString& item_sel, int item_h, int pad, const QString& font,
                    int round_track, int round_item) {
  const std::string track = u8(track_sel), item = u8(item_sel);
  const std::string size = font.isEmpty() ? f("s") : u8(font);
  return sheet(
      track + " { background:" + c("bg_dark") + "; border:1px solid " + c("border") + "; border-radius:" +
      n(round_track) + "px; }" +
      item + " { background:transparent; color:" + c("text_secondary") +
      "; border:0; border-top:1px solid transparent; border-bottom:1px solid transparent; border-radius:" +
      n(round_item) + "px; padding:0px " + n(pad) + "px; font-size:" + size +
      "; font-weight:normal; min-width:0px; " + height_clause(item_h) + " }" +
      item + ":hover { background:" + c("seg_hover") + "; color:" + c("text") + "; }" +
      item + ":checked { background:" + c("seg_on") + "; color:" + c("seg_on_text") +
      "; font-weight:bold; border-top:1px solid " + c("seg_on_edge") + "; }" +
      item + ":disabled { background:transparent; color:" + c("text_disabled") + "; }" +
      item + ":focus { border:1px solid " + c("border_focus") + "; }");
}

QString value_qss(const QString& sel_text, int height, int radius, int pad, const QString& font,
                  const std::optional<QString>& base_bg, bool chosen_bold, const QString& extra) {
  const std::string sel = u8(sel_text);
  const std::string size = font.isEmpty() ? f("s") : u8(font);
  const std::string weight = chosen_bold ? "bold" : "normal";
  const std::string bg = base_bg ? u8(*base_bg) : c("footer");
  return sheet(
      sel + " { background:" + bg + "; color:" + c("text_secondary") + "; border:1px solid " + c("border") +
      "; border-radius:" + n(radius) + "px; padding:0px " + n(pad) + "px; font-size:" + size +
      "; font-weight:normal; " + u8(extra) + " " + height_clause(height) + " }" +
      sel + ":hover { border-color:" + c("primary_light") + "; }" +
      sel + ":checked { background:" + c("primary_tint") + "; color:" + c("on_tint") + "; border-color:" +
      c("primary") + "; font-weight:" + weight + "; }" +
      sel + ":focus { border:1px solid " + c("primary_light") + "; }" +
      sel + ":disabled { color:" + c("text_disabled") + "; border-color:" + c("bg_light") + "; }");
}

QString pill_qss(const QString& sel_text) {
  const std::string sel = u8(sel_text);
  return sheet(
      sel + " { padding:" + n(PILL_PAD_V) + "px " + n(PILL_PAD_H) + "px; border-radius:" + n(PILL_RADIUS) +
      "px; background:" + c("card") + "; color:" + c("text_secondary") + "; border:1px solid " + c("border") +
      "; font-size:" + f("s") + "; }" +
      sel + ":hover { border-color:" + c("primary_light") + "; }" +
      sel + ":checked { background:" + c("primary_tint") + "; color:" + c("on_tint") + "; border:1px solid " +
      c("primary") + "; }" +
      sel + "[orxDim=\"true\"] { color:" + c("text_disabled") + "; border:1px dashed " + c("border") + "; }" +
      sel + ":focus { border:1px solid " + c("primary_light") + "; }");
}

QString chosen_text_color(std::string_view kind) {
  // All four roles are read on every call, as a table of the named kinds would be.
  const std::string tab = c("tab_on"), segment = c("seg_on_text"), value = c("on_tint"), other = c("text");
  if (kind == "tab") return sheet(tab);
  if (kind == "segment") return sheet(segment);
  if (kind == "value") return sheet(value);
  return sheet(other);
}

QString idle_text_color(std::string_view kind) {
  return sheet(kind == "tab" ? c("text_muted") : c("text_secondary"));
}

}  // namespace orvex_style
