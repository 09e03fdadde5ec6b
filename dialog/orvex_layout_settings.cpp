// The settings window: its tabbed pages (general, output, camera and, with the AI prompt
// feature, AI), the builders every settings page is made with, and the rule that pins the
// height of the scrolled content so that word-wrapped pages scroll instead of being squeezed.
#include "dialog/orvex_layout.h"
#include "dialog/orvex_layout_p.h"

#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace orvex_layout {

using detail_::C;
using detail_::F;
using orvex_data::px;
using orvex_data::qss;
using orvex_widgets::PillGroup;

namespace {

// Clears a flag on every way out of a scope.
struct FlagReset {
  bool& flag;
  ~FlagReset() { flag = false; }
};

}  // namespace

QStringList DialogLayoutMixin::_settings_tab_items() {
  QStringList items{orvex_i18n::tq("tab_general"), orvex_i18n::tq("tab_output"), orvex_i18n::tq("tab_camera")};
  if (ai_prompt_enabled()) items << orvex_i18n::tq("tab_ai");
  return items;
}

int DialogLayoutMixin::settings_tab_index(int index, int page_count) {
  int i = std::min(index, page_count - 1);
  return i > 0 ? i : 0;
}

void DialogLayoutMixin::_select_settings_tab(int index) {
  if (_settings_pages.empty()) return;
  const int i = settings_tab_index(index, static_cast<int>(_settings_pages.size()));
  for (std::size_t k = 0; k < _settings_pages.size(); ++k)
    if (QWidget* page = _settings_pages[k]) page->setVisible(static_cast<int>(k) == i);
  auto& v = layout_view();
  if (auto* tabs = v.opt<PillGroup>("settings_tabs"); tabs && tabs->currentIndex() != i) {
    const QSignalBlocker quiet(tabs);  // restores the previous blocking state
    tabs->setCurrentIndex(i);
  }
  _settings_tab = i;
  if (auto* area = v.opt<QScrollArea>("settings_scroll")) area->verticalScrollBar()->setValue(0);
  _pin_settings_content_height();
}

std::tuple<QWidget*, QLabel*, QGridLayout*> DialogLayoutMixin::_settings_section(const std::string& title_key) {
  auto* section = new QWidget;
  auto* lay = new QVBoxLayout(section);
  lay->setContentsMargins(px(orvex_data::DETAIL_PAD), px(8), px(orvex_data::DETAIL_PAD), px(8));
  lay->setSpacing(px(6));
  auto* title = new QLabel(orvex_i18n::tq(title_key).toUpper());
  title->setStyleSheet(qss(QStringLiteral("color:%1; font-size:%2; font-weight:bold; letter-spacing:1px; "
                                          "background:transparent;")
                               .arg(C("primary"), F("s"))));
  lay->addWidget(title);
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(px(8));
  grid->setVerticalSpacing(px(7));
  grid->setColumnMinimumWidth(0, px(SETTINGS_LABEL_W));
  grid->setColumnStretch(1, 1);
  lay->addLayout(grid);
  return {section, title, grid};
}

QLabel* DialogLayoutMixin::_settings_label(const QString& text) {
  auto* label = new QLabel(text);
  label->setStyleSheet(
      qss(QStringLiteral("color:%1; font-size:%2; background:transparent;").arg(C("text_secondary"), F("s"))));
  label->setFixedWidth(px(SETTINGS_LABEL_W));
  label->setWordWrap(true);
  return label;
}

QLabel* DialogLayoutMixin::_settings_desc(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setStyleSheet(
      qss(QStringLiteral("color:%1; font-size:%2; background:transparent;").arg(C("text_muted"), F("s"))));
  return label;
}

void DialogLayoutMixin::_pin_settings_content_height() {
  auto* area = layout_view().opt<QScrollArea>("settings_scroll");
  if (!area) return;
  QWidget* content = area->widget();
  if (!content || _settings_pinning) return;
  _settings_pinning = true;
  const FlagReset reset{_settings_pinning};
  int h = content->heightForWidth(area->viewport()->width());
  // Word-wrapped labels and flow layouts settle over several layout passes: measure again
  // after each until the height holds, at most six more times.
  for (int pass = 0; pass < 6; ++pass) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int h2 = content->heightForWidth(area->viewport()->width());
    if (h2 == h) break;
    h = h2;
  }
  if (h > 0 && content->minimumHeight() != h) content->setMinimumHeight(h);
}

}  // namespace orvex_layout
