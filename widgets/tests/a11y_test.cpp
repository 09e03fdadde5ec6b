// The accessibility pass on a small dialog that carries the named controls: names,
// descriptions, buddies, scroll areas out of focus and both keyboard orders.
#include "widgets/tests/widgets_fixture.h"

#include "i18n/orvex_i18n.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>

namespace W = orvex_widgets;

namespace {

// A dialog holding its controls in a name table, the way the main dialog exposes them.
class SmallDialog : public QDialog, public W::AccessibilityHost {
 public:
  template <class T>
  T* add(const std::string& name, T* w) {
    if (w->parent() == nullptr) w->setParent(this);
    members[name] = w;
    return w;
  }
  QWidget* a11y_widget(std::string_view name) const override {
    auto it = members.find(std::string(name));
    return it == members.end() ? nullptr : it->second.data();
  }
  std::vector<QWidget*> a11y_widgets(std::string_view name) const override {
    auto it = lists.find(std::string(name));
    return it == lists.end() ? std::vector<QWidget*>{} : it->second;
  }
  std::vector<std::int64_t> a11y_camera_handles() const override { return handles; }
  std::vector<std::pair<std::int64_t, W::CameraCard*>> a11y_camera_cards() const override { return cards; }
  std::vector<std::pair<QWidget*, QString>> a11y_dynamic_focus_controls() const override { return dynamic; }
  void a11y_store_tab_order(std::vector<QPointer<QWidget>> order) override { tab_order = std::move(order); }
  void a11y_store_settings_tab_order(std::vector<QPointer<QWidget>> order) override {
    settings_tab_order = std::move(order);
  }

  std::map<std::string, QPointer<QWidget>> members;
  std::map<std::string, std::vector<QWidget*>> lists;
  std::vector<std::int64_t> handles;
  std::vector<std::pair<std::int64_t, W::CameraCard*>> cards;
  std::vector<std::pair<QWidget*, QString>> dynamic;
  std::optional<std::vector<QPointer<QWidget>>> tab_order;
  std::optional<std::vector<QPointer<QWidget>>> settings_tab_order;
};

QPushButton* button(const char* text, const char* tip = "") {
  auto* b = new QPushButton(QString::fromUtf8(text));
  b->setToolTip(QString::fromUtf8(tip));
  return b;
}

std::string fake_translate(std::string_view key) { return "T(" + std::string(key) + ")"; }

std::vector<QWidget*> plain(const std::optional<std::vector<QPointer<QWidget>>>& order) {
  std::vector<QWidget*> out;
  if (order)
    for (const auto& w : *order) out.push_back(w.data());
  return out;
}

QWidget* next_tab_stop(QWidget* w) {
  for (QWidget* n = w->nextInFocusChain(); n != w; n = n->nextInFocusChain())
    if (n->focusPolicy() & Qt::TabFocus) return n;
  return nullptr;
}

}  // namespace

class A11y : public ScaleFixture {
 protected:
  SmallDialog dlg;
};

TEST_F(A11y, dialog_without_members_gets_an_empty_order_only) {
  W::sync_dialog_accessibility(dlg, fake_translate);
  ASSERT_TRUE(dlg.tab_order.has_value());
  EXPECT_TRUE(dlg.tab_order->empty());
  EXPECT_FALSE(dlg.settings_tab_order.has_value());

  dlg.add("settings_dialog", new QDialog(&dlg));
  W::sync_dialog_accessibility(dlg, fake_translate);
  ASSERT_TRUE(dlg.settings_tab_order.has_value());
  EXPECT_TRUE(dlg.settings_tab_order->empty());
}

TEST_F(A11y, names_and_descriptions_from_the_tables) {
  auto* settings = dlg.add("btn_settings", button("", "  Settings (output)\nF2  "));
  auto* refresh = dlg.add("btn_refresh", button("", ""));
  auto* ratio = dlg.add("ratio_combo", new W::PillGroup({"16:9", "4:3"}, 1));
  ratio->setToolTip(QStringLiteral("Image aspect"));
  auto* empty_ratio = dlg.add("guide_combo", new W::PillGroup({"Off"}, 0, nullptr, true));
  empty_ratio->setCurrentIndex(-1);
  auto* lang = dlg.add("lang_combo", new W::LanguageSwitch());
  lang->addItem(QStringLiteral("VI"), QStringLiteral("vi"));
  auto* goto_ai = dlg.add("btn_goto_ai", button("AI"));
  goto_ai->setProperty("orxTipKey", QStringLiteral("tt_goto_ai_edit"));
  auto* render = dlg.add("render_btn", button("Render all"));
  auto* capture = dlg.add("capture_btn", button("Capture", "Capture the viewport"));
  auto* chip = button("All 3", "Every camera");
  chip->setProperty("_orx_labels", QStringList{"All cameras", "All"});
  auto* bare_chip = button("Lights");
  dlg.lists["_filter_buttons"] = {chip, bare_chip};
  chip->setParent(&dlg);
  bare_chip->setParent(&dlg);
  auto* live = dlg.add("btn_live", button("Live"));
  auto* focal = button("35 mm", "Focal length");
  focal->setParent(&dlg);
  dlg.dynamic = {{focal, QStringLiteral("Focal")}};
  auto* row = new W::HideItemRow();
  row->setParent(&dlg);
  row->setToolTip(QStringLiteral("Layer: Furniture"));
  row->btn_remove = button("x", "Show again");
  row->btn_remove->setParent(row);
  dlg.lists["_vis_rows"] = {row};

  W::sync_dialog_accessibility(dlg, fake_translate);

  EXPECT_EQ(settings->accessibleName(), "T(tt_settings)");
  EXPECT_EQ(settings->accessibleDescription(), "Settings (output)\nF2");
  EXPECT_EQ(refresh->accessibleDescription(), "T(tt_refresh)");
  EXPECT_EQ(ratio->accessibleName(), "T(tt_ratio)");
  EXPECT_EQ(ratio->accessibleDescription(), "T(tt_ratio): 4:3. Image aspect");
  EXPECT_EQ(empty_ratio->accessibleDescription(), "T(tt_guides)");
  EXPECT_EQ(lang->accessibleDescription(), "T(tt_language): VI. T(tt_language)");
  EXPECT_EQ(goto_ai->accessibleName(), "T(tt_goto_ai_edit)");
  EXPECT_EQ(render->accessibleName(), "Render all");
  EXPECT_EQ(capture->accessibleName(), "Capture the viewport");
  EXPECT_EQ(capture->accessibleDescription(), "Capture the viewport");
  EXPECT_EQ(chip->accessibleName(), "All cameras");
  EXPECT_EQ(chip->accessibleDescription(), "Every camera");
  EXPECT_EQ(bare_chip->accessibleName(), "Lights");
  EXPECT_EQ(live->accessibleDescription(), "Live");
  EXPECT_EQ(focal->accessibleName(), "Focal");
  EXPECT_EQ(focal->accessibleDescription(), "Focal length");
  EXPECT_EQ(row->btn_remove->accessibleName(), "Show again");
  EXPECT_EQ(row->btn_remove->accessibleDescription(), "Layer: Furniture");

  goto_ai->setProperty("orxTipKey", QString());
  W::sync_dialog_accessibility(dlg, [](std::string_view k) { return k == "tt_refresh" ? "" : fake_translate(k); });
  EXPECT_EQ(goto_ai->accessibleName(), "T(tt_goto_ai)");
  EXPECT_EQ(refresh->accessibleName(), "");
  EXPECT_EQ(refresh->accessibleDescription(), "");
}

TEST_F(A11y, buddies_scroll_areas_and_keyboard_orders) {
  auto* lbl_aspect = dlg.add("lbl_aspect", new QLabel(QStringLiteral("Aspect")));
  auto* ratio = dlg.add("ratio_combo", new W::PillGroup({"16:9", "4:3", "1:1"}));
  dlg.add("lbl_resolution", new QLabel(QStringLiteral("Size")));  // its field is absent
  auto* w_spin = dlg.add("w_spin", new QSpinBox());
  auto* h_spin = dlg.add("h_spin", new QSpinBox());
  auto* settings = dlg.add("btn_settings", button("S"));
  auto* lang = dlg.add("lang_combo", new W::LanguageSwitch());
  auto* search = dlg.add("txt_camera_search", new QLineEdit());
  auto* area = dlg.add("scroll_area", new QScrollArea());
  auto* sec = dlg.add("sec_frame", new W::CollapsibleSection(QStringLiteral("Frame")));
  auto* render = dlg.add("render_btn", button("Render"));
  auto* listed = new W::CameraCard("Cam7", "", "", orx::Json{{"name", "Cam7"}, {"handle", 7}});
  auto* unlisted = new W::CameraCard("Cam3", "", "", orx::Json{{"name", "Cam3"}, {"handle", 3}});
  for (W::CameraCard* c : {listed, unlisted}) c->setParent(&dlg);
  dlg.handles = {7, 99};  // 99 has no card; 3 is not listed
  dlg.cards = {{3, unlisted}, {7, listed}};

  W::sync_dialog_accessibility(dlg, fake_translate);

  EXPECT_EQ(lbl_aspect->buddy(), ratio);
  for (QWidget* part : std::initializer_list<QWidget*>{area, area->viewport(), area->horizontalScrollBar(),
                                                        area->verticalScrollBar()})
    EXPECT_EQ(part->focusPolicy(), Qt::NoFocus);

  const auto pills = ratio->buttons();
  const std::vector<QWidget*> expected{settings, lang,     search,   listed,   listed->_checkbox, listed->_more_btn,
                                       unlisted, sec->_header, pills[0], pills[1], pills[2],          w_spin,
                                       h_spin,   render};
  EXPECT_EQ(plain(dlg.tab_order), expected);
  EXPECT_EQ(next_tab_stop(settings), lang);
  EXPECT_EQ(next_tab_stop(pills[2]), w_spin);
  EXPECT_FALSE(dlg.settings_tab_order.has_value());

  // Running again changes nothing; a widget that goes leaves the order at the next run.
  W::sync_dialog_accessibility(dlg, fake_translate);
  EXPECT_EQ(plain(dlg.tab_order), expected);
  delete h_spin;
  W::sync_dialog_accessibility(dlg, fake_translate);
  EXPECT_EQ(dlg.tab_order->size(), expected.size() - 1);
}

TEST_F(A11y, settings_order_and_ai_panel_members) {
  dlg.add("settings_dialog", new QDialog(&dlg));
  auto* tabs = dlg.add("settings_tabs", new W::PillGroup({"Output", "Cameras"}, 0, nullptr, false, "tab"));
  auto* upd = dlg.add("chk_update_auto", new QCheckBox());
  auto* fmt = dlg.add("cmb_format", new W::PillGroup({"PNG", "JPG"}));
  auto* layer = dlg.add("txt_layer_name", new QLineEdit());
  auto* chat = dlg.add("btn_chat", button("Chat"));
  auto* done = dlg.add("btn_settings_done", button("Done"));
  auto* provider = dlg.add("ai_prompt.pill_provider", new W::PillGroup({"Gemini"}));
  auto* key = dlg.add("ai_prompt.txt_key", new QLineEdit());

  W::sync_dialog_accessibility(dlg, fake_translate);
  std::vector<QWidget*> without_ai{tabs->buttons()[0], tabs->buttons()[1], upd, fmt->buttons()[0], fmt->buttons()[1],
                                   layer, chat, done};
  EXPECT_EQ(plain(dlg.settings_tab_order), without_ai);

  auto* setup_a = button("Connect");
  setup_a->setParent(&dlg);
  dlg.lists["w_ai_setup.focus_chain"] = {setup_a};
  dlg.add("ai_prompt.w_settings", new QWidget());
  W::sync_dialog_accessibility(dlg, fake_translate);
  std::vector<QWidget*> with_ai{tabs->buttons()[0], tabs->buttons()[1], upd, fmt->buttons()[0], fmt->buttons()[1],
                                layer, setup_a, provider->buttons()[0], key, chat, done};
  EXPECT_EQ(plain(dlg.settings_tab_order), with_ai);

  // The AI prompt section joins the main order only when the panel has built it.
  auto* generate = dlg.add("ai_prompt.btn_generate", button("Generate"));
  W::sync_dialog_accessibility(dlg, fake_translate);
  EXPECT_TRUE(plain(dlg.tab_order).empty());
  auto* section = dlg.add("ai_prompt.section", new W::CollapsibleSection(QStringLiteral("AI")));
  W::sync_dialog_accessibility(dlg, fake_translate);
  EXPECT_EQ(plain(dlg.tab_order), (std::vector<QWidget*>{section->_header, generate}));
}

TEST_F(A11y, names_follow_the_current_language) {
  auto* settings = dlg.add("btn_settings", button("", ""));
  const auto t = [](std::string_view key) { return orvex_i18n::t(key); };
  const std::string saved = orvex_i18n::get_lang();
  orvex_i18n::set_lang("en");
  W::sync_dialog_accessibility(dlg, t);
  const QString english = settings->accessibleName();
  orvex_i18n::set_lang("vi");
  W::sync_dialog_accessibility(dlg, t);
  const QString vietnamese = settings->accessibleName();
  orvex_i18n::set_lang(saved);
  EXPECT_EQ(english, QString::fromStdString(orvex_i18n::lookup(orvex_i18n::TRANSLATIONS(), "en", "tt_settings")));
  EXPECT_EQ(vietnamese, QString::fromStdString(orvex_i18n::lookup(orvex_i18n::TRANSLATIONS(), "vi", "tt_settings")));
  EXPECT_NE(english, vietnamese);
}

// ---- Keyboard order against Qt's own pair-by-pair calls ----

namespace {

// The widgets of a window in a fixed order, so two dialogs built alike can be compared.
std::vector<QWidget*> widgets_of(QWidget& window) {
  std::vector<QWidget*> all{&window};
  for (QWidget* w : window.findChildren<QWidget*>()) all.push_back(w);
  return all;
}

// What the Tab key walks: the window's focus chain, widgets taking focus only, as positions
// in widgets_of(window).
std::vector<long> keyboard_walk(QWidget& window) {
  const std::vector<QWidget*> all = widgets_of(window);
  std::vector<long> out;
  QWidget* w = &window;
  do {
    if (w->focusPolicy() != Qt::NoFocus) out.push_back(std::find(all.begin(), all.end(), w) - all.begin());
    w = w->nextInFocusChain();
  } while (w != &window);
  return out;
}

std::vector<QWidget*> whole_chain(QWidget& window) {
  std::vector<QWidget*> out;
  QWidget* w = &window;
  do {
    out.push_back(w);
    w = w->nextInFocusChain();
  } while (w != &window);
  return out;
}

// The main dialog's shape: header controls, compound spin boxes, a label in the order, a button
// outside it, and camera cards made before or after the rest.
struct Shape {
  const char* what;
  bool cards_first;
  bool reversed;  // cards listed in the reverse of the order they were made
};

W::CameraCard* camera_card(SmallDialog& dlg, std::int64_t handle) {
  const std::string name = "Cam" + std::to_string(handle);
  auto* card = new W::CameraCard(QString::fromStdString(name), "", "", orx::Json{{"name", name}, {"handle", handle}});
  card->setParent(&dlg);
  dlg.cards.emplace_back(handle, card);
  return card;
}

void list_cards(SmallDialog& dlg, bool reversed) {
  dlg.handles.clear();
  for (const auto& [h, card] : dlg.cards) dlg.handles.push_back(h);
  if (reversed) std::reverse(dlg.handles.begin(), dlg.handles.end());
}

void build(SmallDialog& dlg, const Shape& shape) {
  auto cards = [&] {
    for (std::int64_t h = 1; h <= 12; ++h) camera_card(dlg, h);
    dlg.cards[3].second->setVisible(false);
  };
  if (shape.cards_first) cards();
  button("outside the order")->setParent(&dlg);
  dlg.add("btn_settings", button("S"));
  dlg.add("txt_camera_search", new QLineEdit());
  dlg.add("lbl_note_line", new QLabel(QStringLiteral("note")));
  dlg.add("ratio_combo", new W::PillGroup({"16:9", "4:3"}));
  dlg.add("w_spin", new QSpinBox());
  dlg.add("h_spin", new QSpinBox());
  dlg.add("btn_lock", button("L"))->setEnabled(false);
  dlg.add("render_btn", button("Render"));
  if (!shape.cards_first) cards();
  list_cards(dlg, shape.reversed);
}

// The twin's copy of an order of `dlg`, widget for widget.
std::vector<QWidget*> twin_order(SmallDialog& dlg, SmallDialog& twin) {
  const std::vector<QWidget*> mine = widgets_of(dlg), theirs = widgets_of(twin);
  std::vector<QWidget*> out;
  for (QWidget* w : plain(dlg.tab_order))
    out.push_back(theirs[std::size_t(std::find(mine.begin(), mine.end(), w) - mine.begin())]);
  return out;
}

void plain_pairs(const std::vector<QWidget*>& order) {
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// Cards 2, 5 and 8 go; three new ones come at the end of the focus chain, as after a refresh.
void rebuild_some(SmallDialog& dlg, bool reversed) {
  for (std::size_t i : {8u, 5u, 2u}) {
    delete dlg.cards[i].second;
    dlg.cards.erase(dlg.cards.begin() + long(i));
  }
  for (std::int64_t h = 20; h < 23; ++h) camera_card(dlg, h);
  list_cards(dlg, reversed);
}

}  // namespace

TEST_F(A11y, keyboard_order_is_that_of_qt_pair_calls) {
  const Shape shapes[] = {{"cards made after the rest", false, false},
                          {"cards made first", true, false},
                          {"cards listed in reverse", false, true}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    SmallDialog ours, theirs;
    build(ours, shape);
    build(theirs, shape);
    for (int pass = 0; pass < 3; ++pass) {
      SCOPED_TRACE(pass);
      W::sync_dialog_accessibility(ours, fake_translate);
      plain_pairs(twin_order(ours, theirs));
      EXPECT_EQ(keyboard_walk(ours), keyboard_walk(theirs));
      if (pass == 0) {
        rebuild_some(ours, shape.reversed);
        rebuild_some(theirs, shape.reversed);
      }
    }
    // An unchanged dialog: a further pass leaves every widget where it is.
    const std::vector<QWidget*> before = whole_chain(ours);
    const std::vector<QPointer<QWidget>> stored = *ours.tab_order;
    W::sync_dialog_accessibility(ours, fake_translate);
    EXPECT_EQ(whole_chain(ours), before);
    EXPECT_EQ(*ours.tab_order, stored);
  }
}

// After a rebuild Qt's own calls take seconds over a long list (each walks back over the labels
// of every card already ordered); the pass stays linear.
TEST_F(A11y, ordering_a_rebuilt_long_list_is_linear) {
  constexpr int kCards = 1500;
  dlg.add("btn_settings", button("S"));
  dlg.add("render_btn", button("Render"));
  auto make_cards = [&] {
    std::vector<QWidget*> chips;
    for (int i = 0; i < kCards; ++i) {
      auto* card = new QFrame(&dlg);
      card->setFocusPolicy(Qt::StrongFocus);
      for (int k = 0; k < 8; ++k) new QLabel(QStringLiteral("label"), card);
      chips.push_back(card);
      chips.push_back(new QCheckBox(card));
    }
    return chips;
  };
  dlg.lists["_filter_buttons"] = make_cards();
  W::sync_dialog_accessibility(dlg, fake_translate);
  const std::vector<QWidget*> old = dlg.lists["_filter_buttons"];
  for (std::size_t i = 0; i < old.size(); i += 2) delete old[i];  // a card with its check box
  dlg.lists["_filter_buttons"] = make_cards();  // new cards sit at the end of the chain

  QElapsedTimer t;
  t.start();
  W::sync_dialog_accessibility(dlg, fake_translate);
  EXPECT_LT(t.elapsed(), 2000);
  const auto& chips = dlg.lists["_filter_buttons"];
  EXPECT_EQ(next_tab_stop(dlg.members["btn_settings"]), chips.front());
  for (std::size_t i = 1; i < chips.size(); ++i) ASSERT_EQ(next_tab_stop(chips[i - 1]), chips[i]) << i;
  EXPECT_EQ(next_tab_stop(chips.back()), dlg.members["render_btn"].data());
}
