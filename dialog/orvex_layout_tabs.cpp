// The detail tabs (frame, lens, recipe and AI) that show and hide the detail sections, the go-to-AI
// button that follows them, the tab marks of tabs that hold settings, and the lazy access to
// the AI prompt panel and the AI hub.
#include "dialog/orvex_layout_p.h"

#include "core/orx_error.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace orvex_layout {

using namespace detail_;
using orvex_data::px;
using namespace orvex_widgets;

namespace {
// The mark behind the title of a tab that holds settings: a space and U+2022.
const QString MARK = QStringLiteral(" \u2022");
}  // namespace

QStringList DialogLayoutMixin::_detail_tab_items() {
  QStringList items{tr("dtab_frame"), tr("dtab_lens"), tr("dtab_recipe")};
  if (ai_prompt_enabled()) items << tr("dtab_ai");
  return items;
}

QString DialogLayoutMixin::_detail_tabs_tip() {
  return tr(ai_prompt_enabled() ? "tt_detail_tabs" : "tt_detail_tabs_noai");
}

void DialogLayoutMixin::_build_detail_tabs() {
  LegacyWidgetView& view = layout_view();
  QDialog& dlg = layout_dialog();

  auto box = std::make_unique<QWidget>();
  put(view, "w_detail_tabs", box.get());
  box->setObjectName(QStringLiteral("OrxDetailTabs"));
  auto* lay = new QHBoxLayout(box.get());
  const int pad = px(orvex_data::DETAIL_PAD);
  lay->setContentsMargins(pad, px(8), pad, px(4));
  lay->setSpacing(0);

  auto* tabs = put(view, "detail_tabs", new PillGroup(_detail_tab_items(), 0, nullptr, false, QStringLiteral("tab")));
  lay->addWidget(tabs, 1);
  tabs->setObjectName(QStringLiteral("OrxDetailTabRow"));
  tabs->setAccessibleName(tr("detail_tabs"));
  tabs->setToolTip(_detail_tabs_tip());
  QObject::connect(tabs, &PillGroup::currentIndexChanged, &dlg,
                   guarded<int>("detail tabs", [this](int index) { _select_detail_tab(index); }));

  for (const char* name : {"sec_align", "sec_env", "sec_vis", "sec_post", "sec_ai"})
    if (auto* sec = view.opt<CollapsibleSection>(name)) sec->set_expanded(true);
  _detail_tab_marks = std::map<std::string, bool>{{"recipe", false}, {"ai", false}};
  _keep_unplaced("w_detail_tabs", std::move(box));
  _select_detail_tab(DETAIL_TAB_FRAME);
}

std::vector<std::pair<int, std::vector<QWidget*>>> DialogLayoutMixin::_detail_tab_pages() {
  const LegacyWidgetView& view = layout_view();
  auto widgets = [&](std::initializer_list<const char*> names) {
    std::vector<QWidget*> out;
    for (const char* name : names) {
      QWidget* w = view.opt<QWidget>(name);
      if (w == nullptr) throw orx::RuntimeError(std::string("detail tab widget missing: ") + name);
      out.push_back(w);
    }
    return out;
  };
  std::vector<std::pair<int, std::vector<QWidget*>>> pages{
      {DETAIL_TAB_FRAME, widgets({"sec_frame", "sec_align"})},
      {DETAIL_TAB_LENS, widgets({"sec_dynamic"})},
      {DETAIL_TAB_RECIPE, widgets({"sec_env", "sec_vis", "sec_post", "w_recipe_actions"})},
  };
  if (view.opt<QWidget>("sec_ai") != nullptr) pages.emplace_back(DETAIL_TAB_AI, widgets({"sec_ai"}));
  return pages;
}

namespace {
bool has_page(const std::vector<std::pair<int, std::vector<QWidget*>>>& pages, int index) {
  return std::any_of(pages.begin(), pages.end(), [&](const auto& page) { return page.first == index; });
}
}  // namespace

void DialogLayoutMixin::_select_detail_tab(int index) {
  LegacyWidgetView& view = layout_view();
  const auto pages = _detail_tab_pages();
  if (!has_page(pages, index)) index = DETAIL_TAB_FRAME;
  _detail_tab = index;
  if (auto* tabs = view.opt<PillGroup>("detail_tabs"); tabs != nullptr && tabs->currentIndex() != index) {
    const QSignalBlocker quiet(tabs);
    tabs->setCurrentIndex(index);
  }
  for (const auto& [key, shown] : pages)
    for (QWidget* w : shown) w->setVisible(key == index);
  view.req<QWidget>("w_indiv")->setVisible(index == DETAIL_TAB_FRAME || index == DETAIL_TAB_LENS);
  view.req<QWidget>("w_recipe")->setVisible(index == DETAIL_TAB_RECIPE || index == DETAIL_TAB_AI);

  if (auto* go = view.opt<QWidget>("btn_goto_ai")) {
    const bool want = has_page(pages, DETAIL_TAB_AI) && index != DETAIL_TAB_AI;
    _strip_goto_want = want;
    const bool show = want && !layout_edit_on();
    if (go->isHidden() == show) {
      go->setVisible(show);
      if (layout_dialog().isVisible())
        sync_dialog_accessibility(view, [](std::string_view key) { return orvex_i18n::t(key); });
    }
  }
  if (view.member("lbl_set_why") != nullptr) sync_set_footer();
}

void DialogLayoutMixin::show_detail_tab(int index) { _select_detail_tab(index); }

void DialogLayoutMixin::sync_ai_words() {
  LegacyWidgetView& view = layout_view();
  auto* go = view.opt<QToolButton>("btn_goto_ai");
  if (go != nullptr) {
    go->setText(tr("btn_goto_ai"));
    go->setToolTip(tr("tt_goto_ai"));
    go->setProperty("orxTipKey", QStringLiteral("tt_goto_ai"));
    if (go->property("orxStripIcon").toString() != QLatin1String("ai_render")) {
      go->setIcon(action_icon(QStringLiteral("ai_render"), C("text"), 15));
      go->setProperty("orxStripIcon", QStringLiteral("ai_render"));
    }
  }
  if (auto* tip = view.opt<QLabel>("lbl_onboarding"))
    tip->setText(tr(go != nullptr ? "onboarding_tip_ai" : "onboarding_tip"));
}

void DialogLayoutMixin::refresh_detail_tab_marks(std::optional<bool> recipe, std::optional<bool> ai) {
  auto* tabs = layout_view().opt<PillGroup>("detail_tabs");
  if (!_detail_tab_marks || tabs == nullptr) return;
  auto& marks = *_detail_tab_marks;
  if (recipe) marks["recipe"] = *recipe;
  if (ai) marks["ai"] = *ai;
  tabs->setItemText(DETAIL_TAB_RECIPE, tr("dtab_recipe") + (marks["recipe"] ? MARK : QString()));
  if (!has_page(_detail_tab_pages(), DETAIL_TAB_AI)) return;
  tabs->setItemText(DETAIL_TAB_AI, tr("dtab_ai") + (marks["ai"] ? MARK : QString()));
  sync_ai_words();
}

AiPromptPanelLink* DialogLayoutMixin::_ai_panel() {
  if (ai_prompt) return ai_prompt;
  const auto& make = ai_links().make_prompt_panel;
  if (!make) throw orx::RuntimeError("the AI prompt panel module is not loaded");
  ai_prompt = make(layout_view());
  if (!ai_prompt) throw orx::RuntimeError("the AI prompt panel was not made");
  return ai_prompt;
}

QObject* DialogLayoutMixin::_ai_hub() {
  if (ai_hub) return ai_hub;
  const auto& make = ai_links().make_hub;
  if (!make) throw orx::RuntimeError("the AI hub module is not loaded");
  ai_hub = make(layout_view());
  if (!ai_hub) throw orx::RuntimeError("the AI hub was not made");
  return ai_hub;
}

void DialogLayoutMixin::sync_set_footer() {
  LegacyWidgetView& view = layout_view();
  if (view.member("btn_set_draw_all") == nullptr) return;
  if (const auto& sync = ai_links().sync_footer) sync(view);
}

}  // namespace orvex_layout
