// Building the settings window: the tab strip, the scrolled pages in tab order and the foot
// with the about line and the Done button.
#include "dialog/orvex_layout.h"
#include "dialog/orvex_layout_p.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvex_layout {

using detail_::C;
using detail_::F;
using detail_::put;
using detail_::tr;
using orvex_data::px;
using orvex_data::qss;

void DialogLayoutMixin::_build_settings_dialog() {
  auto& v = layout_view();
  QDialog& main = layout_dialog();

  // 1, 2. The window and its root layout.
  auto* win = put(v, "settings_dialog", new QDialog(&main));
  win->setObjectName(QStringLiteral("OrxSettingsDialog"));
  win->setWindowTitle(tr("settings_dialog_title"));
  win->setWindowFlags(win->windowFlags() & ~Qt::WindowContextHelpButtonHint);
  win->setStyleSheet(qss(orvex_data::DARK_STYLE()));
  win->setModal(false);
  win->setMinimumWidth(px(360));
  win->installEventFilter(&main);
  auto* root = new QVBoxLayout(win);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  // 3, 4. The scroll area and its content; the area, not the content, decides the width.
  auto* scroll = put(v, "settings_scroll", new QScrollArea);
  scroll->setObjectName(QStringLiteral("SettingsScrollArea"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(qss(QStringLiteral("#SettingsScrollArea, #SettingsScrollArea > QWidget { background: transparent; }")));
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("SettingsContent"));
  content->setStyleSheet(qss(QStringLiteral("QWidget#SettingsContent { background:%1; }").arg(C("bg_main"))));
  content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* content_lay = new QVBoxLayout(content);
  content_lay->setContentsMargins(0, px(4), 0, px(6));
  content_lay->setSpacing(0);

  // 5. The sections of the pages.
  _build_update_panel();
  _build_output_panel();
  _build_preferences_panel();

  // 6, 7. The pages in tab order; the AI page only with the AI prompt feature.
  _settings_pages.clear();
  std::vector<std::vector<QWidget*>> pages{
      {v.req<QWidget>("w_update"), v.req<QWidget>("w_sec_interface")},
      {v.req<QWidget>("w_output")},
      {v.req<QWidget>("w_sec_viewport"), v.req<QWidget>("w_sec_create")},
  };
  if (ai_prompt_enabled()) {
    const AiLayoutLinks& ai = ai_layout_links();
    std::vector<QWidget*> page{_ai_key_section()};
    QWidget* project = ai.project_settings ? ai.project_settings(v) : nullptr;
    v.ui["w_ai_project"] = project;
    if (project) page.push_back(project);
    QWidget* setup = ai.setup_card ? ai.setup_card(v) : nullptr;
    v.ui["w_ai_setup"] = setup;
    if (setup) page.insert(page.begin(), setup);
    pages.push_back(std::move(page));
  }

  // 8, 9, 10. One container per page; the sections move out of `w_general`, which is hidden.
  for (const auto& widgets : pages) {
    auto* container = new QWidget;
    auto* lay = new QVBoxLayout(container);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    for (QWidget* w : widgets) lay->addWidget(w);
    content_lay->addWidget(container);
    _settings_pages.emplace_back(container);
  }
  // The emptied holder belongs to the window, so it goes with it rather than staying behind
  // as a hidden top-level widget of every dialog ever built.
  if (auto* general = v.opt<QWidget>("w_general")) {
    general->setParent(win);
    general->hide();
  }
  content_lay->addStretch(1);
  scroll->setWidget(content);

  // 11, 12. The tab strip, then the pages.
  auto* strip = new QWidget;
  strip->setObjectName(QStringLiteral("OrxSettingsTabs"));
  auto* strip_lay = new QHBoxLayout(strip);
  strip_lay->setContentsMargins(px(orvex_data::DETAIL_PAD), px(10), px(orvex_data::DETAIL_PAD), px(4));
  strip_lay->setSpacing(0);
  auto* tabs = put(v, "settings_tabs",
                   new orvex_widgets::PillGroup(_settings_tab_items(), 0, nullptr, false, QStringLiteral("tab")));
  tabs->setObjectName(QStringLiteral("OrxSettingsTabRow"));
  QObject::connect(tabs, &orvex_widgets::PillGroup::currentIndexChanged, &main, [this](int index) noexcept {
    orvex_qt::contain("Settings tab: ", [&] { _select_settings_tab(index); });
  });
  strip_lay->addWidget(tabs, 1);
  root->addWidget(strip);
  root->addWidget(scroll, 1);

  // 13. The foot: the about line and Done.
  auto* foot = new QFrame;
  foot->setObjectName(QStringLiteral("OrxSettingsFoot"));
  foot->setStyleSheet(qss(QStringLiteral("QFrame#OrxSettingsFoot { border-top:1px solid %1; }").arg(C("bg_dark"))));
  auto* foot_lay = new QHBoxLayout(foot);
  foot_lay->setContentsMargins(px(orvex_data::DETAIL_PAD), px(8), px(orvex_data::DETAIL_PAD), px(8));
  foot_lay->setSpacing(px(10));
  auto* author = put(v, "_lbl_author", new QLabel);
  author->setOpenExternalLinks(true);
  author->setWordWrap(true);
  author->setStyleSheet(qss(QStringLiteral("font-size:%1; background:transparent;").arg(F("s"))));
  foot_lay->addWidget(author, 1);
  auto* done = put(v, "btn_settings_done", new QPushButton(tr("btn_done")));
  _apply_button_role(done, "control", QStringLiteral("0px 14px"));
  QPointer<QDialog> win_ref(win);
  QObject::connect(done, &QPushButton::clicked, win, [win_ref]() noexcept {
    if (win_ref) win_ref->close();
  });
  foot_lay->addWidget(done);
  root->addWidget(foot);

  // 14, 15, 16.
  win->resize(px(460), px(480));
  _select_settings_tab(0);
  _no_default_buttons(win);
  _no_default_buttons(&main);
}

QWidget* DialogLayoutMixin::_ai_key_section() {
  const AiLayoutLinks& ai = ai_layout_links();
  if (ai.build_settings) return ai.build_settings(*_ai_panel());
  // INTERIM until the AI prompt panel builds its key section: the section's frame alone.
  return std::get<0>(_settings_section("sec_ai_key"));
}

}  // namespace orvex_layout
