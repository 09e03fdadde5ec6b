// Camera groups on the main dialog, host-less: the fold state in the settings store, group
// colours read once per event-loop turn, the name prompt, a card's group submenu, header
// clicks, the group filter chip and drops on groups.
#include "main_fixture.h"

#include "dialog/orvex_groups_ui.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>

namespace main_test {
namespace {

constexpr const char* KEY = "Groups/collapsed";

class GroupsTest : public MainDialogTest {
 protected:
  void SetUp() override {
    orx::Settings().remove(KEY);
    MainDialogTest::SetUp();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !d->_camera_list_loading && !d->_camera_cards.empty(); }, 5000));
    d->_active_cam_timer->stop();  // the tick would reload the scene's own cameras
    d->_all_cameras = {grouped(1, "A", "Living"), grouped(2, "B", "Living"), grouped(3, "C", "kitchen"),
                       grouped(4, "D", "")};
  }
  void TearDown() override {
    orvex_groups_ui::set_group_colors_source_for_tests({});
    MainDialogTest::TearDown();
    orx::Settings().remove(KEY);
  }
  static orx::Json grouped(Handle h, const std::string& name, const std::string& group) {
    orx::Json c = cam(h, name);
    if (!group.empty()) c["group"] = group;
    return c;
  }
  static QVariant stored() { return orx::Settings().qt().value(KEY); }
  // A fresh fold state, read from the store again.
  std::set<QString>& reload() {
    d->_collapsed_groups.reset();
    return d->CameraGroupsMixin::collapsed_groups();
  }
};

TEST_F(GroupsTest, SceneGroupsAndHeaderTexts) {
  EXPECT_EQ(d->_scene_groups(), (QStringList{"kitchen", "Living"}));
  EXPECT_EQ(d->group_header_label("Living"), "Living");
  EXPECT_EQ(d->group_header_label(""), "No group");
  EXPECT_EQ(d->group_batch_tip(), QString("Tick or untick the whole group for the batch"));
}

TEST_F(GroupsTest, FoldStateReadsTextsAndListsAndSavesSortedOrRemovesTheKey) {
  struct Case {
    QVariant value;
    std::set<QString> want;
  } cases[] = {{QVariant(), {}},
               {QVariant(QString("Living")), {"Living"}},
               {QVariant(QStringList{"", "Zeta", "Alpha", "Zeta"}), {"Alpha", "Zeta"}}};
  for (const Case& c : cases) {
    {
      orx::Settings s;
      if (c.value.isValid()) s.qt().setValue(KEY, c.value);
      else s.remove(KEY);
    }
    EXPECT_EQ(reload(), c.want) << c.value.toString().toStdString();
  }

  // The same set on every call; a change reaches the store only when saved.
  std::set<QString>& folded = d->CameraGroupsMixin::collapsed_groups();
  EXPECT_EQ(&folded, &d->CameraGroupsMixin::collapsed_groups());
  folded = {"b", "", "Á", "A"};
  EXPECT_EQ(stored().toStringList(), (QStringList{"", "Zeta", "Alpha", "Zeta"}));
  d->_save_collapsed_groups();
  EXPECT_EQ(stored().toStringList(), (QStringList{"", "A", "b", "Á"}));
  // The folded no-group section is stored but starts unfolded in a new dialog.
  EXPECT_EQ(reload(), (std::set<QString>{"A", "b", "Á"}));

  d->CameraGroupsMixin::collapsed_groups().clear();
  d->_save_collapsed_groups();
  EXPECT_FALSE(orx::Settings().contains(KEY));
}

TEST_F(GroupsTest, HeaderToggleFoldsAndStoresEachTime) {
  d->_on_group_header_toggled("Living");
  EXPECT_EQ(stored().toString(), "Living");
  d->_on_group_header_toggled("kitchen");
  EXPECT_EQ(stored().toStringList(), (QStringList{"Living", "kitchen"}));
  d->_on_group_header_toggled("Living");
  d->_on_group_header_toggled("kitchen");
  EXPECT_TRUE(d->collapsed_groups().empty());
  EXPECT_FALSE(orx::Settings().contains(KEY));
}

TEST_F(GroupsTest, ColoursAreReadOncePerEventLoopTurn) {
  int reads = 0;
  orvex_groups_ui::set_group_colors_source_for_tests([&] {
    ++reads;
    return orx::Json{{"Living", "blue"}, {"kitchen", "mauve"}};
  });
  d->_drop_group_color_cache();
  EXPECT_EQ(d->group_color_hex(""), "");
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(d->group_color_hex("Living"), "#539bf5");
  EXPECT_EQ(d->group_color_hex("kitchen"), "");  // a key outside the palette
  EXPECT_EQ(d->group_color_hex("Other"), "");
  EXPECT_EQ(reads, 1);
  QApplication::processEvents();
  EXPECT_EQ(d->group_color_hex("Living"), "#539bf5");
  EXPECT_EQ(reads, 2);

  // A failed read shows no colours until the next turn, and the turn after reads again.
  QApplication::processEvents();
  orvex_groups_ui::set_group_colors_source_for_tests([&]() -> orx::Json {
    ++reads;
    throw orx::RuntimeError("record damaged");
  });
  EXPECT_EQ(d->group_color_hex("Living"), "");
  EXPECT_EQ(d->group_color_hex("Living"), "");
  EXPECT_EQ(reads, 3);
  QApplication::processEvents();
  d->group_color_hex("Living");
  EXPECT_EQ(reads, 4);
}

TEST_F(GroupsTest, ColourSubmenuChecksTheGroupsKey) {
  orvex_groups_ui::set_group_colors_source_for_tests([] { return orx::Json{{"Living", "green"}}; });
  d->_drop_group_color_cache();
  for (const char* group : {"Living", "kitchen", ""}) {
    SCOPED_TRACE(group);
    QMenu menu;
    const auto keys = d->_add_group_color_submenu(menu, group);
    QMenu* sub = menu.actions().front()->menu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->isEnabled(), *group != 0);
    ASSERT_EQ(keys.size(), 9u);
    QStringList checked;
    bool none_enabled = false;
    for (const auto& [action, key] : keys) {
      if (action->isChecked()) checked << key;
      if (key.isEmpty()) none_enabled = action->isEnabled();
    }
    const bool green = QString(group) == "Living";
    EXPECT_EQ(checked, green ? QStringList{"green"} : QStringList{});
    EXPECT_EQ(none_enabled, green);
  }
}

TEST_F(GroupsTest, SetColourWithoutHostSaysSo) {
  EXPECT_TRUE(d->_set_group_color("Living", "red"));
  EXPECT_EQ(status().toStdString(), "Group Living colour changed");
  EXPECT_FALSE(d->_group_color_cache);
}

TEST_F(GroupsTest, NamePromptCleansAndCutsByCharacters) {
  auto answer = [](const QString& typed, bool ok) {
    return [typed, ok](QWidget& w) {
      auto* edit = w.findChild<QLineEdit*>();
      edit->clear();
      // Typed as one key press carrying the whole text (key clicks know no emoji).
      QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
      QApplication::sendEvent(edit, &key);
      for (auto* b : w.findChildren<QPushButton*>())
        if (b->text() == (ok ? "Apply" : "Cancel")) b->click();
    };
  };
  const QString emoji = QString::fromUtf8("😀");
  struct Case {
    QString typed;
    bool ok;
    QString want;
  } cases[] = {
      {"  Living   room  ", true, "Living room"},
      {"Living room", false, ""},
      {"    ", true, ""},
      {QString(61, 'x'), true, QString(60, 'x')},
      {emoji.repeated(61), true, emoji.repeated(60)},
  };
  for (const Case& c : cases) {
    orx_modal::ScopedAnswers answers({answer(c.typed, c.ok)});
    EXPECT_EQ(d->_prompt_group_name("New group", "start"), c.want) << c.typed.toStdString();
    EXPECT_EQ(answers.taken(), 1);
  }
  // The field starts with the given text, all of it selected.
  QString seen;
  orx_modal::ScopedAnswers answers({[&](QWidget& w) {
    auto* edit = w.findChild<QLineEdit*>();
    seen = edit->selectedText();
    static_cast<QDialog&>(w).reject();
  }});
  d->_prompt_group_name("Rename", "Kitchen");
  EXPECT_EQ(seen, "Kitchen");
}

TEST_F(GroupsTest, GroupSubmenuOfACamera) {
  struct Case {
    orx::Json cam;
    std::vector<orx::Json> listed;
    QString title;
    QStringList entries;
    QString checked;
    bool clear_on;
  };
  const orx::Json living = grouped(1, "A", "Living");
  const orx::Json loose = grouped(4, "D", "");
  const Case cases[] = {
      {living, d->_all_cameras, "Group: Living", {"kitchen", "Living", "", "New group…", "Remove from group"}, "Living", true},
      {loose, d->_all_cameras, "Group", {"kitchen", "Living", "", "New group…", "Remove from group"}, "", false},
      {loose, {loose}, "Group", {"New group…", "Remove from group"}, "", false},
  };
  for (const Case& c : cases) {
    d->_all_cameras = c.listed;
    QMenu menu;
    const auto values = d->_add_group_submenu(menu, c.cam);
    QMenu* sub = menu.actions().front()->menu();
    EXPECT_EQ(sub->title(), c.title);
    QStringList texts;
    QString checked;
    for (QAction* a : sub->actions()) {
      texts << (a->isSeparator() ? QString() : a->text());
      if (a->isChecked()) checked = a->text();
      if (a->text() == "Remove from group") {
        EXPECT_EQ(a->isEnabled(), c.clear_on);
      }
    }
    EXPECT_EQ(texts, c.entries);
    EXPECT_EQ(checked, c.checked);
  }
}

TEST_F(GroupsTest, AssignmentUpdatesEveryRecordDropsTheCardAndSays) {
  d->_all_cameras.push_back(grouped(1, "A", "Living"));  // the same camera listed twice
  QPointer<orvex_host::CameraCard> card = d->_camera_cards.begin()->second;
  const Handle h = d->_camera_cards.begin()->first;
  d->_all_cameras.push_back(grouped(h, "Card", ""));
  EXPECT_TRUE(d->_set_camera_group(grouped(1, "A", "Living"), "kitchen", false));
  EXPECT_EQ(d->_all_cameras[0]["group"], "kitchen");
  EXPECT_EQ(d->_all_cameras[4]["group"], "kitchen");
  EXPECT_EQ(status().toStdString(), "A moved to group kitchen");

  EXPECT_TRUE(d->_set_camera_group(grouped(h, "Card", ""), "", false));
  EXPECT_EQ(status().toStdString(), "Card removed from its group");
  EXPECT_FALSE(d->_camera_cards.contains(h));
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->isHidden());
  QTest::qWait(1);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(card);
}

TEST_F(GroupsTest, GroupBatchToggleActsOnlyOnItsOwnGroupsChanges) {
  // The list refresh that follows a change reloads the records, so the status tells.
  d->_all_cameras[0]["checked"] = false;  // A out; B has no mark: in
  d->_all_cameras.push_back(grouped(5, "E", "living"));
  d->_all_cameras[4]["checked"] = true;  // another group (names compare exactly)
  d->show_status("before");
  d->_on_group_batch_toggled("Living", false);
  EXPECT_TRUE(status().startsWith("Removed Living from the batch")) << status().toStdString();

  // Everything already as asked: nothing saved, no status, only the headers re-synced.
  d->_all_cameras = {grouped(1, "A", "Living"), grouped(2, "B", "Living"), grouped(5, "E", "living")};
  d->_all_cameras[0]["checked"] = false;
  d->_all_cameras[1]["checked"] = false;
  const long long before = d->_refresh_gen;
  d->show_status("before");
  d->_on_group_batch_toggled("Living", false);
  EXPECT_EQ(status(), "before");
  EXPECT_EQ(d->_refresh_gen, before);
}

TEST_F(GroupsTest, FilterChipTextsCutAtTwentyFourCharacters) {
  auto* chip = w<QAbstractButton>("btn_group_filter");
  auto* row = w<QWidget>("_group_row_widget");
  ASSERT_TRUE(chip && row);
  const QString emoji = QString::fromUtf8("😀");
  struct Case {
    std::optional<QString> filter;
    QString text;
    bool cut;
  } cases[] = {
      {std::nullopt, "Group", false},
      {QString(""), "Group: No group", false},
      {QString(17, 'x'), "Group: " + QString(17, 'x'), false},                        // 24 characters
      {QString(18, 'x'), "Group: " + QString(16, 'x') + "…", true},                   // 25
      {QString(15, 'x') + emoji.repeated(3), "Group: " + QString(15, 'x') + emoji + "…", true},
  };
  for (const Case& c : cases) {
    d->_group_filter = c.filter;
    d->_refresh_group_chip();
    EXPECT_EQ(chip->text(), c.text + "  ▾");
    const QString full = "Group" + (c.filter ? ": " + (c.filter->isEmpty() ? "No group" : *c.filter) : QString());
    EXPECT_EQ(chip->toolTip(), c.cut ? "Filter the camera list by group\n" + full : "Filter the camera list by group");
    EXPECT_EQ(chip->accessibleName(), full);
    EXPECT_EQ(chip->isChecked(), c.filter.has_value());
    EXPECT_FALSE(row->isHidden());
  }
  // No groups and no filter: the row goes.
  d->_all_cameras = {grouped(4, "D", "")};
  d->_group_filter.reset();
  d->_refresh_group_chip();
  EXPECT_TRUE(row->isHidden());
}

TEST_F(GroupsTest, FilterMenuEntriesAndChoices) {
  auto* chip = w<QAbstractButton>("btn_group_filter");
  ASSERT_NE(chip, nullptr);
  auto pick = [](const QString& text) {
    return [text](QWidget& w) {
      auto& menu = static_cast<QMenu&>(w);
      for (QAction* a : menu.actions())
        if (a->text() == text) {
          menu.setActiveAction(a);
          QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
          QApplication::sendEvent(&menu, &enter);
          return;
        }
      menu.close();
    };
  };
  QStringList seen;
  auto look = [&](QWidget& w) {
    seen.clear();
    for (QAction* a : static_cast<QMenu&>(w).actions())
      seen << (a->isSeparator() ? QString("-") : a->text() + (a->isChecked() ? "*" : ""));
    static_cast<QMenu&>(w).close();
  };
  {
    orx_modal::ScopedAnswers answers({look});
    chip->click();
    EXPECT_EQ(seen, (QStringList{"All groups*", "-", "kitchen", "Living", "No group"}));
  }
  const long long before = d->_refresh_gen;
  {
    orx_modal::ScopedAnswers answers({pick("Living")});
    chip->click();
  }
  EXPECT_EQ(d->_group_filter, QString("Living"));
  EXPECT_TRUE(chip->isChecked());
  EXPECT_TRUE(QTest::qWaitFor([&] { return d->_refresh_gen > before; }, 2000));
  d->_all_cameras = {grouped(1, "A", "Living")};  // every camera grouped: no "No group" entry
  const long long chosen = d->_refresh_gen;
  {
    orx_modal::ScopedAnswers answers({look, pick("Living")});
    chip->click();
    EXPECT_EQ(seen, (QStringList{"All groups", "-", "Living*"}));
    chip->click();  // the active filter again: no list refresh
  }
  QTest::qWait(50);
  EXPECT_EQ(d->_refresh_gen, chosen);
  EXPECT_TRUE(chip->isChecked());
}

TEST_F(GroupsTest, SingleDropOnItsOwnGroupDoesNothing) {
  d->show_status("before");
  d->_on_camera_group_drop(grouped(1, "A", "Living"), "Living");
  d->_on_camera_group_drop(grouped(4, "D", ""), "");
  EXPECT_EQ(status(), "before");
  d->_on_camera_group_drop(grouped(4, "D", ""), "Living");
  EXPECT_EQ(status().toStdString(), "D moved to group Living");
}

}  // namespace
}  // namespace main_test
