// Grouping cameras by name and the group header menu of the main dialog on the stand-in: what
// the scene holds afterwards (each camera's group, the scene's group colours), the fold state,
// the group filter and the status line.
#include "gui_fixture.h"

#include "dialog/orvex_main.h"
#include "dialog/testsupport/layout_host.h"
#include "platform/orx_settings.h"
#include "scene/orvex_core_scene.h"
#include "standin/host_faults_appdata.h"
#include "ui_base/orx_modal.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QElapsedTimer>

#include <map>

namespace standin_test {
namespace {

using orvex_main::OrvexDialog;
using orx::Json;
using Groups = std::map<std::string, std::string>;  // camera name -> group

constexpr const char* FOLD_KEY = "Groups/collapsed";

class GroupsOnHost : public GuiStandinTest {
 protected:
  void SetUp() override {
    GuiStandinTest::SetUp();
    dialog.reset();  // the fixture's small test dialog plays no part here
    dialog_test::install_test_ai_links();
    orx::Settings settings;
    settings.set_bool("Update/auto_check", false);
    settings.set_str("General/language", "en");
    settings.remove(FOLD_KEY);
    settings.sync();
  }
  void TearDown() override {
    d.reset();
    QApplication::processEvents();
    orx::Settings().remove(FOLD_KEY);
    GuiStandinTest::TearDown();
  }
  // The scene's cameras with their groups, then the dialog on them with its list loaded.
  void open(const std::vector<std::pair<std::string, std::string>>& cams) {
    for (const auto& [name, group] : cams) {
      const auto node = scene().create_node("Physical", name);
      if (!group.empty()) {
        ASSERT_EQ(orvex_core::set_camera_group(node->handle, group), true);
      }
    }
    d = std::make_unique<OrvexDialog>();
    ASSERT_TRUE(wait_for(
        [&] { return !d->_camera_list_loading && d->_camera_cards.size() == cams.size(); }, 10000));
  }
  // Each camera's group as the scene stores it.
  Groups groups() {
    Groups out;
    for (const Json& c : orvex_core::get_scene_cameras())
      out[c["name"].get<std::string>()] = c.value("group", Json("")).is_string() ? c.value("group", "") : "";
    return out;
  }
  QString status() {
    auto* label = d->opt<QLabel>("status_lbl");
    return label ? label->text() : QString();
  }
  // Answers a menu by choosing the entry of that text.
  static orx_modal::Answer pick(const QString& text) {
    return [text](QWidget& w) {
      auto& menu = static_cast<QMenu&>(w);
      for (QAction* a : menu.actions())
        if (a->text() == text && a->isEnabled()) {
          menu.setActiveAction(a);
          QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
          QApplication::sendEvent(&menu, &enter);
          return;
        }
      menu.close();
    };
  }
  // Answers the group name prompt with `typed`.
  static orx_modal::Answer type_name(const QString& typed) {
    return [typed](QWidget& w) {
      auto* edit = w.findChild<QLineEdit*>();
      edit->selectAll();
      QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
      QApplication::sendEvent(edit, &key);
      for (auto* b : w.findChildren<QPushButton*>())
        if (b->text() == "Apply") b->click();
    };
  }
  // Chooses "Rename group…" on the header of `group` and types `typed`.
  void rename_by_menu(const QString& group, const QString& typed) {
    orx_modal::ScopedAnswers answers({pick("Rename group…"), type_name(typed)});
    d->_on_group_header_context(nullptr, group);
    EXPECT_EQ(answers.taken(), 2);
  }

  std::unique_ptr<OrvexDialog> d;
};

TEST_F(GroupsOnHost, AutoGroupPreviewsAssignsOnGoAndCountsARefusedSave) {
  open({{"Kitchen 01", ""}, {"Kitchen 02", ""}, {"bath_1", ""}, {"Bath_2", ""}, {"Hall", "Entry"}, {"Attic", ""}});
  QString text, info;
  auto look_then = [&](const QString& button) {
    return [&, button](QWidget& w) {
      auto& box = static_cast<QMessageBox&>(w);
      EXPECT_EQ(box.objectName(), "OrxAutoGroupBox");
      text = box.text();
      info = box.informativeText();
      EXPECT_TRUE(orx_modal::click_button(w, button));
    };
  };
  {
    orx_modal::ScopedAnswers answers({look_then("Cancel")});
    EXPECT_EQ(d->_auto_group_by_name(), 0);
  }
  EXPECT_EQ(text, "Make 2 groups for 4 cameras without a group?");
  EXPECT_TRUE(info.startsWith("bath · 2\nKitchen · 2\n\nCamera names stay as they are.")) << info.toStdString();
  EXPECT_EQ(groups()["Kitchen 01"], "");

  // The first save is refused: that camera keeps no group and is not counted; the rest go on.
  standin::fail_next_set_app_data(*sim);
  {
    orx_modal::ScopedAnswers answers({look_then("Make groups")});  // the refusal's notice closes unanswered
    EXPECT_EQ(d->_auto_group_by_name(), 3);
  }
  EXPECT_EQ(groups(), (Groups{{"Kitchen 01", ""}, {"Kitchen 02", "Kitchen"}, {"bath_1", "bath"}, {"Bath_2", "bath"},
                              {"Hall", "Entry"}, {"Attic", ""}}));
  EXPECT_EQ(status(), "2 groups made for 3 cameras");
}

TEST_F(GroupsOnHost, AutoGroupMakesNoGroupOfTheWholeSceneNorOfNothing) {
  open({{"View 1", ""}, {"View 2", ""}});
  orx_modal::ScopedAnswers none;  // no question may open
  EXPECT_EQ(d->_auto_group_by_name(), 0);
  EXPECT_TRUE(status().contains(QString::fromUtf8("“View”"))) << status().toStdString();
  ASSERT_EQ(orvex_core::set_camera_group(scene().node_by_name("View 1")->handle, "Set"), true);
  d->refresh_cameras(true);
  ASSERT_TRUE(wait_for([&] { return !d->_camera_list_loading; }, 5000));
  EXPECT_EQ(d->_auto_group_by_name(), 0);  // one ungrouped camera: nothing shares its stem
  EXPECT_TRUE(status().startsWith("No group made")) << status().toStdString();
  EXPECT_EQ(none.taken() + none.unanswered(), 0);
}

TEST_F(GroupsOnHost, RenameCarriesColourFoldAndFilterAndMergesIntoAnExistingGroup) {
  open({{"A1", "A"}, {"A2", "A"}, {"A3", "A"}, {"B1", "B"}, {"C1", "C"}, {"Loose", ""}});
  ASSERT_EQ(orvex_core::set_group_color("A", "red"), true);
  ASSERT_EQ(orvex_core::set_group_color("C", "blue"), true);
  d->CameraGroupsMixin::collapsed_groups() = {"A"};
  d->_save_collapsed_groups();

  // A (folded, red) to a: a change of case alone is a new name.
  rename_by_menu("A", "a");
  EXPECT_EQ(groups()["A2"], "a");
  EXPECT_EQ(orvex_core::group_colors(), (Json{{"C", "blue"}, {"a", "red"}}));
  EXPECT_EQ(d->CameraGroupsMixin::collapsed_groups(), (std::set<QString>{"a"}));
  EXPECT_EQ(orx::Settings().qt().value(FOLD_KEY).toString(), "a");
  EXPECT_EQ(status(), "Group A renamed to a (3 cameras)");

  // a onto the existing C while the filter shows a: one group C in a's colour, folded, filtered.
  d->_set_group_filter(QString("a"));
  rename_by_menu("a", "C");
  EXPECT_EQ(groups(), (Groups{{"A1", "C"}, {"A2", "C"}, {"A3", "C"}, {"B1", "B"}, {"C1", "C"}, {"Loose", ""}}));
  EXPECT_EQ(orvex_core::group_colors(), (Json{{"C", "red"}}));
  EXPECT_EQ(d->CameraGroupsMixin::collapsed_groups(), (std::set<QString>{"C"}));
  EXPECT_EQ(d->_group_filter, QString("C"));

  // B (no colour, not folded) onto C keeps C's colour and fold state.
  rename_by_menu("B", "C");
  EXPECT_EQ(groups()["B1"], "C");
  EXPECT_EQ(orvex_core::group_colors(), (Json{{"C", "red"}}));

  // Cancelled, blank and unchanged names change nothing and say nothing.
  const QString said = status();
  {
    orx_modal::ScopedAnswers answers({pick("Rename group…"), [](QWidget& w) { static_cast<QDialog&>(w).reject(); }});
    d->_on_group_header_context(nullptr, "C");
  }
  rename_by_menu("C", "   ");
  rename_by_menu("C", "C");
  {
    orx_modal::ScopedAnswers answers({[](QWidget& w) { static_cast<QMenu&>(w).close(); }});
    d->_on_group_header_context(nullptr, "C");
  }
  EXPECT_EQ(groups()["C1"], "C");
  EXPECT_EQ(status(), said);
}

TEST_F(GroupsOnHost, UngroupAllUnderItsFilterShowsEveryCameraAgainAndDropsTheColour) {
  open({{"A1", "A"}, {"A2", "A"}, {"B1", "B"}});
  ASSERT_EQ(orvex_core::set_group_color("A", "green"), true);
  d->_set_group_filter(QString("A"));
  {
    orx_modal::ScopedAnswers answers({pick("Ungroup all")});  // no question asked
    d->_on_group_header_context(nullptr, "A");
    EXPECT_EQ(answers.taken(), 1);
  }
  EXPECT_EQ(groups(), (Groups{{"A1", ""}, {"A2", ""}, {"B1", "B"}}));
  EXPECT_EQ(d->_group_filter, std::nullopt);
  EXPECT_EQ(orvex_core::group_colors(), Json::object());
  EXPECT_EQ(status(), "Group A removed (2 cameras)");
}

TEST_F(GroupsOnHost, TheNoGroupHeaderOffersOnlyItsFilter) {
  open({{"A1", "A"}, {"Loose", ""}});
  QStringList entries;
  orx_modal::ScopedAnswers answers({[&](QWidget& w) {
                                      for (QAction* a : static_cast<QMenu&>(w).actions())
                                        if (!a->isSeparator()) entries << a->text() + (a->isEnabled() ? "" : " (off)");
                                      pick("Show only this group")(w);
                                    }});
  d->_on_group_header_context(nullptr, QString());
  ASSERT_EQ(entries.size(), 4);
  EXPECT_EQ(entries.mid(0, 3), (QStringList{"Show only this group", "Rename group… (off)", "Ungroup all (off)"}));
  EXPECT_TRUE(entries[3].endsWith(" (off)"));  // the colour submenu
  EXPECT_EQ(d->_group_filter, QString());
}

}  // namespace
}  // namespace standin_test
