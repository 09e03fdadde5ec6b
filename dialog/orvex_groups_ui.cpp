// What both group mixins share: their dialog, text lengths in characters, and the scene's
// group colours as the colour cache reads them.
#include "dialog/orvex_groups_ui.h"

#include "dialog/orvex_main.h"
#include "dialog/orvex_groups_ui_p.h"
#include "scene/orvex_core_scene.h"

namespace orvex_groups_ui {

orvex_main::OrvexDialog& MultiSelectMixin::self() { return static_cast<orvex_main::OrvexDialog&>(*this); }
orvex_main::OrvexDialog& CameraGroupsMixin::self() { return static_cast<orvex_main::OrvexDialog&>(*this); }

int char_count(const QString& text) {
  int n = 0;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    ++n;
  }
  return n;
}

QString char_left(const QString& text, int n) {
  int i = 0;
  for (int taken = 0; taken < n && i < text.size(); ++taken)
    i += text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
  return text.left(i);
}

namespace {
std::function<orx::Json()>& colors_source() {
  static std::function<orx::Json()> source;
  return source;
}
}  // namespace

void set_group_colors_source_for_tests(std::function<orx::Json()> source) { colors_source() = std::move(source); }

orx::Json read_group_colors() {
  if (colors_source()) return colors_source()();
  return orvex_core::group_colors();
}

QString fmt_n(const char* key, long long n, const QString& group) {
  return orvex_host::fill(orvex_i18n::tq(key), {{"n", QString::number(n)}, {"grp", group}});
}

}  // namespace orvex_groups_ui
