// Menus, the layer picker, the card area, camera cards with their group headers, and the list's
// scroll, visible cards and search.
#include "view_fixture.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

namespace view_test {
namespace {

using orvex_host::MenuEntry;
using orx_modal::ScopedAnswers;

// The menu's actions as "label:enabled", submenus as "label[...]", separators as "-".
std::string describe(QMenu& menu) {
  std::string out;
  for (QAction* a : menu.actions()) {
    if (!out.empty()) out += " ";
    if (a->isSeparator()) out += "-";
    else if (a->menu()) out += a->text().toStdString() + (a->isEnabled() ? "" : "(off)") + "[" + describe(*a->menu()) + "]";
    else out += a->text().toStdString() + (a->isEnabled() ? "" : "(off)");
  }
  return out;
}

// Answers: records the menu and triggers the action with this label (none: dismiss).
orx_modal::Answer pick(std::string* seen, const QString& label = {}, QPoint* at = nullptr) {
  return [=](QWidget& m) {
    auto& menu = static_cast<QMenu&>(m);
    if (seen) *seen = describe(menu);
    if (at) *at = menu.pos();
    for (QAction* a : menu.actions())
      if (!label.isEmpty() && a->text() == label) {
        menu.setActiveAction(a);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&menu, &enter);
        return;
      }
    menu.close();
  };
}

TEST_F(ViewTest, MenuEntriesByKind) {
  const std::vector<MenuEntry> entries{
      {"a", "Add", true, {}},
      MenuEntry::separator(),
      {"-", "ignored", true, {}},
      {nullptr, "Copy to", true, std::vector<MenuEntry>{{orx::Json::array({"copy", 4}), "Cam 4", false, {}}}},
      {nullptr, "Empty", true, std::vector<MenuEntry>{}},
      {"k", "Keyed empty list", true, std::vector<MenuEntry>{}},
      {nullptr, "No key", 1, {}},
      {"a", "Add again", true, {}},
      {"off", "Off", 0, {}},
  };
  std::string seen;
  ScopedAnswers answers({pick(&seen, "Add again"), pick(nullptr, "No key"), pick(nullptr)});
  EXPECT_EQ(d->choose_from_menu(entries), std::optional<orx::Json>("a"));
  EXPECT_EQ(seen, "Add - - Copy to[Cam 4(off)] Empty(off)[] Keyed empty list(off) No key Add again Off(off)");
  EXPECT_EQ(d->choose_from_menu(entries), std::nullopt);  // an action without key
  EXPECT_EQ(d->choose_from_menu(entries), std::nullopt);  // dismissed
  EXPECT_EQ(d->choose_from_menu({}), std::nullopt);       // empty list: no menu at all
  EXPECT_EQ(answers.taken(), 3);
  EXPECT_EQ(answers.unanswered(), 0);
}

TEST_F(ViewTest, MenuOpensBelowItsAnchor) {
  dialog_test::activate(*d);
  auto* more = w<QWidget>("btn_vis_more");
  d->opt<orvex_widgets::CollapsibleSection>("sec_vis")->set_expanded(true);
  QApplication::processEvents();
  QPoint at;
  ScopedAnswers answers({pick(nullptr, {}, &at)});
  d->choose_from_menu({{"x", "X", true, {}}}, "btn_vis_more");
  EXPECT_EQ(at, more->mapToGlobal(QPoint(0, more->height())));
}

TEST_F(ViewTest, LayerPickerTellsCancelFromAnEmptyChoice) {
  ScopedAnswers answers({[](QWidget& m) { static_cast<QDialog&>(m).reject(); },
                         [](QWidget& m) {
                           for (auto* box : m.findChildren<QCheckBox*>()) box->setChecked(false);
                           static_cast<QDialog&>(m).accept();
                         },
                         [](QWidget& m) { static_cast<QDialog&>(m).accept(); }});
  EXPECT_EQ(d->pick_hide_layers({"A", "B"}, {"B"}, "Cam"), std::nullopt);
  EXPECT_EQ(d->pick_hide_layers({"A", "B"}, {"B"}, "Cam"), std::optional<QStringList>(QStringList{}));
  EXPECT_EQ(d->pick_hide_layers({"A", "B"}, {"B"}, "Cam"), std::optional<QStringList>(QStringList{"B"}));
}

TEST_F(ViewTest, VisibilitySectionAndViewportBanner) {
  dialog_test::activate(*d);
  d->expand_visibility_section();
  EXPECT_TRUE(d->opt<orvex_widgets::CollapsibleSection>("sec_vis")->is_expanded());
  EXPECT_EQ(QApplication::focusWidget(), w<QWidget>("btn_vis_add_sel"));
  EXPECT_EQ(d->take_calls(), std::vector<std::string>{"show_detail_tab:2"});
  d->show_hide_list(3, {{{{"kind", "layer"}, {"index", 0}, {"name", "Walls"}}, "", "Remove"}}, true);
  d->expand_visibility_section();
  EXPECT_EQ(QApplication::focusWidget(), d->_vis_rows[0]->btn_remove.data());
  d->show_viewport_hide_state("● Viewport hides 2 item(s)");
  EXPECT_TRUE(w<QLabel>("lbl_preview_state")->text().endsWith(">Show again</a>"));
  EXPECT_FALSE(w<QWidget>("btn_preview_apply")->isHidden());
  TestViewDialog bare({"chk_viewport_vis", "btn_vis_add_sel", "show_detail_tab"});
  EXPECT_TRUE(bare.is_viewport_vis_on());
  bare.expand_visibility_section();
  EXPECT_TRUE(bare.take_calls().empty());
}

TEST_F(ViewTest, CardAreaRebuildsForEachModeAndKeepsItsStretch) {
  EXPECT_FALSE(d->card_area_has_layout());
  d->rebuild_card_area("grid");
  EXPECT_NE(qobject_cast<orvex_widgets::FlowLayout*>(d->member("cards_layout")), nullptr);
  d->remove_list_stretch("grid");
  d->add_list_stretch("grid");
  EXPECT_EQ(qobject_cast<QLayout*>(d->member("cards_layout"))->count(), 0);
  d->_all_cameras = {cam(1, "A", "g")};
  d->add_camera_card(d->_all_cameras[0], {}, "grid");
  d->rebuild_card_area("list");
  auto* list = qobject_cast<QVBoxLayout*>(d->member("cards_layout"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 0);
  EXPECT_TRUE(d->_group_headers.empty());
  EXPECT_EQ(d->take_calls(), std::vector<std::string>{"clear_layout"});
  d->remove_list_stretch("list");  // empty: nothing
  d->add_list_stretch("list");
  EXPECT_NE(list->itemAt(0)->spacerItem(), nullptr);
  d->remove_list_stretch("list");
  EXPECT_EQ(list->count(), 0);
  d->show_card_area(false);
  EXPECT_TRUE(w<QWidget>("scroll_content")->isHidden());
}

// The layout as text: cards by name, headers as [group].
std::string layout_text(orvex_host::LegacyWidgetView& v) {
  std::string out;
  auto* layout = qobject_cast<QLayout*>(v.member("cards_layout"));
  for (int i = 0; i < layout->count(); ++i) {
    QWidget* w = layout->itemAt(i)->widget();
    if (!w) continue;
    if (!out.empty()) out += " ";
    if (auto* c = qobject_cast<orvex_widgets::CameraCard*>(w)) out += c->_name_str.toStdString();
    else if (auto* h = qobject_cast<orvex_widgets::GroupHeader*>(w)) out += "[" + h->group_name.toStdString() + "]";
  }
  return out;
}

class CardsTest : public ViewTest {
 protected:
  // Adds the cards of these list positions in the given order, as a refresh in place does.
  void add(const std::vector<int>& positions) {
    for (int p : positions) {
      auto* card = d->add_camera_card(d->_all_cameras[p], {}, "list");
      d->_camera_cards.set(*orvex_host::handle_of(d->_all_cameras[p]), card);
    }
  }
};

TEST_F(CardsTest, InsertIndicesFollowCameraOrderWithHeadersInFront) {
  struct Case {
    const char* what;
    std::vector<orx::Json> cams;
    std::vector<int> add_order;
    std::string expected;
  } cases[] = {
      {"no groups, no headers", {cam(1, "A"), cam(2, "B"), cam(3, "C")}, {2, 0, 1}, "A B C"},
      {"two groups", {cam(1, "A1", "a"), cam(2, "A2", "a"), cam(3, "B1", "b")}, {2, 1, 0}, "[a] A1 A2 [b] B1"},
      {"interleaved", {cam(1, "A1", "a"), cam(2, "B1", "b"), cam(3, "A2", "a")}, {2, 0, 1}, "[a] A1 [b] B1 A2"},
      {"ungrouped gather under the empty group", {cam(1, "U"), cam(2, "G", "g")}, {1, 0}, "[] U [g] G"},
  };
  for (auto& c : cases) {
    d = std::make_unique<TestViewDialog>();
    d->_all_cameras = c.cams;
    d->rebuild_card_area("list");
    add(c.add_order);
    d->sync_group_headers();
    EXPECT_EQ(layout_text(*d), c.expected) << c.what;
  }
}

TEST_F(CardsTest, EqualPositionsPutHeadersBeforeCardsAndBeforeOtherHeaders) {
  d->_all_cameras = {cam(1, "A", "a"), cam(2, "B", "b")};
  d->rebuild_card_area("list");
  add({0});
  EXPECT_EQ(d->_list_insert_index(0, true), 0);   // a header at an equal position goes in front
  EXPECT_EQ(d->_list_insert_index(0, false), 1);  // a card goes behind its header
  d->add_list_stretch("list");
  d->_all_cameras.clear();
  EXPECT_TRUE(d->_camera_order().empty());
  EXPECT_EQ(d->_card_insert_index(cam(1, "A")), std::nullopt);
  EXPECT_EQ(d->_group_of_handle(1), "");
}

TEST_F(CardsTest, SyncMovesCountsFoldsAndRemovesHeaders) {
  d->_all_cameras = {cam(1, "A1", "a"), cam(2, "B1", "b"), cam(3, "B2", "b")};
  d->_all_cameras[2]["checked"] = false;
  d->rebuild_card_area("list");
  add({0, 1, 2});
  d->_collapsed_groups = std::set<QString>{"b"};
  d->sync_group_headers();
  auto* hb = d->_group_headers.find("b")->data();
  EXPECT_EQ(hb->_count, 2);
  EXPECT_EQ(hb->_batch->checkState(), Qt::PartiallyChecked);  // one of two checked; missing counts as checked
  EXPECT_TRUE(hb->is_collapsed());
  EXPECT_TRUE(d->_camera_cards.find(2)->data()->isHidden());
  // Reorder: group b comes first now; its header moves in front of its first card.
  std::swap(d->_all_cameras[0], d->_all_cameras[2]);
  d->_collapsed_groups = std::set<QString>{};
  d->sync_group_headers();
  EXPECT_EQ(hb->first_order, 0);
  EXPECT_FALSE(d->_camera_cards.find(2)->data()->isHidden());
  EXPECT_EQ(layout_text(*d).substr(0, 3), "[b]");
  // Group a loses its card (a filter hides it): its header goes at the next sync.
  QPointer<orvex_widgets::GroupHeader> ha = d->_group_headers.find("a")->data();
  auto* gone = d->_camera_cards.find(1)->data();
  d->_camera_cards.erase(1);
  delete gone;
  d->sync_group_headers();
  EXPECT_FALSE(d->_group_headers.contains("a"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(ha.isNull());
}

TEST_F(CardsTest, AScenelessOfGroupsKeepsNoHeaders) {
  d->_all_cameras = {cam(1, "A", "a"), cam(2, "B")};
  d->rebuild_card_area("list");
  add({0, 1});
  d->sync_group_headers();
  EXPECT_EQ(d->_group_headers.size(), 2u);
  d->_all_cameras = {cam(1, "A"), cam(2, "B")};
  d->_camera_cards.find(1)->data()->_payload = d->_all_cameras[0];
  d->sync_group_headers();
  EXPECT_TRUE(d->_group_headers.empty());
}

TEST_F(CardsTest, CardsConnectTheirSignalsInOrderAndFailBeforeBuilding) {
  d->_all_cameras = {cam(1, "A")};
  d->rebuild_card_area("list");
  auto* card = d->add_camera_card(d->_all_cameras[0], {}, "list");
  d->take_calls();
  const orx::Json p = card->_payload;
  Q_EMIT card->clicked(p);
  Q_EMIT card->clickReleased(p);
  Q_EMIT card->contextRequested(nullptr, p);
  Q_EMIT card->doubleClicked(p);
  Q_EMIT card->checkToggled(p, true);
  Q_EMIT card->actionRequested("rename", p);
  EXPECT_EQ(d->take_calls(), (std::vector<std::string>{"picked:A", "live:A", "context:A", "double:A", "check:on:A",
                                                       "action:rename:A"}));
  const int before = qobject_cast<QLayout*>(d->member("cards_layout"))->count();
  EXPECT_THROW(d->add_camera_card({{"handle", 5}, {"aspect", "1:1"}}, {}, "list"), orx::KeyError);
  EXPECT_EQ(qobject_cast<QLayout*>(d->member("cards_layout"))->count(), before);
  // A card loaded while the list loads in chunks without headers is appended.
  d->_camera_list_loading = true;
  d->_all_cameras.insert(d->_all_cameras.begin(), cam(0, "Z"));
  d->add_camera_card(d->_all_cameras[0], {}, "list");
  EXPECT_EQ(layout_text(*d), "A Z");
}

TEST_F(ViewTest, ScrollVisibleCardsSearchAndFilter) {
  d->_all_cameras = {cam(1, "A"), cam(2, "B"), cam(3, "C"), cam(4, "D")};
  d->rebuild_card_area("list");
  for (int i = 0; i < 4; ++i) {
    auto* card = d->add_camera_card(d->_all_cameras[i], {}, "list");
    card->setFixedHeight(300);
    d->_camera_cards.set(i + 1, card);
  }
  d->add_list_stretch("list");
  auto* area = w<QScrollArea>("scroll_area");
  area->setFixedHeight(340);
  d->show();
  QApplication::processEvents();
  const int maximum = area->verticalScrollBar()->maximum();
  ASSERT_GT(maximum, 400);
  EXPECT_FALSE(d->set_list_scroll(maximum + 200));
  EXPECT_EQ(d->list_scroll(), 0);
  EXPECT_TRUE(d->set_list_scroll(maximum + 200, true));
  EXPECT_EQ(d->list_scroll(), maximum);
  EXPECT_TRUE(d->set_list_scroll(0));
  EXPECT_EQ(d->visible_card_handles(), (std::vector<Handle>{1, 2}));  // 2 shows a few rows
  d->_camera_cards.find(1)->data()->hide();
  EXPECT_EQ(d->visible_card_handles(), (std::vector<Handle>{2}));
  EXPECT_EQ(d->ordered_card_handles(), (std::vector<Handle>{1, 2, 3, 4}));
  auto* search = w<QLineEdit>("txt_camera_search");
  d->update_search_visibility(11);
  EXPECT_TRUE(search->isHidden());
  search->setText("b");
  d->update_search_visibility(11);
  EXPECT_FALSE(search->isHidden());
  d->_list_filter = "weird";
  EXPECT_EQ(d->list_filter_mode(), "all");
  d->_list_filter = "redo";
  EXPECT_EQ(d->list_filter_mode(), "redo");
}

TEST_F(ViewTest, TypingMeansAFieldOfTheActiveDialog) {
  dialog_test::activate(*d);
  w<QWidget>("w_spin")->setFocus();
  EXPECT_TRUE(d->is_typing_in_dialog());
  w<QWidget>("render_btn")->setFocus();
  EXPECT_FALSE(d->is_typing_in_dialog());
}

}  // namespace
}  // namespace view_test
