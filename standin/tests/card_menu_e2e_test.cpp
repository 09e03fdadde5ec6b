// The camera card's context menu end to end: the main dialog on the shipped demo room, a right
// click on a card, the entries as the user sees them, and chosen entries carried out on the
// scene. Also a three-card pick in the list and the new-camera type menu, which a person looks
// at: with ORX_SHOT_DIR naming a folder, their pictures are written there.
#include "demo_dialog_fixture.h"

#include "dialog/orvex_main.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orx_modal.h"
#include "widgets/orvex_widgets.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace standin_test {
namespace {

using orvex_main::OrvexDialog;
using orx::Json;

// A menu as "text" per entry, "(off)" for a disabled one, "(x)"/"( )" for a checkable one,
// "-" for a separator and "text[...]" around a submenu's entries.
std::string describe(const QMenu& menu) {
  std::string out;
  for (QAction* a : menu.actions()) {
    if (!out.empty()) out += ", ";
    if (a->isSeparator()) {
      out += "-";
      continue;
    }
    out += a->text().toStdString();
    if (!a->isEnabled()) out += "(off)";
    if (a->isCheckable()) out += a->isChecked() ? "(x)" : "( )";
    if (a->menu()) out += "[" + describe(*a->menu()) + "]";
  }
  return out;
}

// Answers the card menu as a user does with the keyboard: through the submenus named by `path`
// to its last entry, which is chosen. An entry not found dismisses the menu.
orx_modal::Answer choose(QStringList path) {
  return [path](QWidget& modal) {
    QMenu* menu = static_cast<QMenu*>(&modal);
    for (int i = 0; i < path.size(); ++i) {
      QAction* found = nullptr;
      for (QAction* a : menu->actions())
        if (a->text() == path[i]) found = a;
      if (found == nullptr) {
        modal.close();
        return;
      }
      menu->setActiveAction(found);
      const bool last = i + 1 == path.size();
      QKeyEvent key(QEvent::KeyPress, last ? Qt::Key_Return : Qt::Key_Right, Qt::NoModifier);
      QApplication::sendEvent(menu, &key);
      if (last) return;
      menu = found->menu();
      if (menu == nullptr || !menu->isVisible()) {
        modal.close();
        return;
      }
    }
  };
}

class CardMenuE2E : public DemoDialogTest {
 protected:
  void SetUp() override {
    DemoDialogTest::SetUp();
    d = open_listed("en");
    ASSERT_NE(d, nullptr);
  }

  void wait_for_list() { ASSERT_TRUE(list_loaded(d)); }
  orvex_widgets::CameraCard* card(const std::string& name) {
    for (const auto& [handle, c] : d->_camera_cards)
      if (c && orx::text_of(orx::get(c->_payload, "name")) == name) return c.data();
    return nullptr;
  }
  std::int64_t handle(const std::string& name) {
    const auto node = scene().node_by_name(name);
    return node ? node->handle : 0;
  }
  Json data(const std::string& name) { return orvex_core::get_camera_appdata(handle(name)); }
  std::string status() { return d->req<QLabel>("status_lbl")->text().toStdString(); }

  // A right click on the camera's card, the menu answered by `answer`; then the list loaded
  // again, as the actions that rebuild it leave it.
  void right_click(const std::string& name, orx_modal::Answer answer) {
    orvex_widgets::CameraCard* c = card(name);
    ASSERT_NE(c, nullptr) << name;
    orx_modal::ScopedAnswers answers({std::move(answer)});
    const QPoint at = c->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, c->mapToGlobal(at));
    QApplication::sendEvent(c, &event);
    EXPECT_EQ(answers.taken(), 1);
    wait_for_list();
  }

  OrvexDialog* d = nullptr;
};

// The Copy submenu of a camera: every other camera in scene order; only one with a recipe part
// can be copied from.
std::string copy_entries(const std::string& skip) {
  const std::vector<std::string> names{
      "CAM_Living_Wide", "CAM_Living_Sofa · hides 3", "CAM_Dining", "CAM_Entrance", "CAM_Window_View",
      "CAM_Corner_NW", "CAM_Detail_Shelf", "CAM_Detail_Plant", "CAM_Detail_CoffeeTable", "CAM_Detail_Books",
      "CAM_Exterior_Front", "CAM_Exterior_Garden", "CAM_Shift_Facade", "CAM_Shift_Hall"};
  std::string out;
  for (const std::string& n : names) {
    if (n.rfind(skip, 0) == 0 && (n.size() == skip.size() || n[skip.size()] == ' ')) continue;
    if (!out.empty()) out += ", ";
    out += n.find(" · ") != std::string::npos ? n : n + " · no Recipe(off)";
  }
  return out;
}

TEST_F(CardMenuE2E, EntriesFollowTheCamerasRecipeAndGroupAndDismissingChangesNothing) {
  const std::string view = "VIEW(off), Select in viewport, Update thumbnail, Test render, -, GROUP(off), ";
  const std::string vis_entries =
      "Hide the selected objects for this camera, Stop hiding the selected objects, Edit the list…, -, "
      "Copy / relink / clear…";
  const std::string env_off =
      "Environment (HDRI) · off[On( ), -, Browse HDRI…, -, Turn off and clear]";
  const std::string tail = "], -, Note…, Rename…, Auto-rename by resolution, Duplicate, -, Delete camera";
  const struct {
    const char* camera;
    std::string expected;
  } cases[] = {
      // In a group, with a hide list of one layer: the group is ticked and can be left.
      {"CAM_Living_Sofa",
       view + "Group: Living[Details( ), Dining( ), Exterior( ), Living(x), -, New group…, Remove from group], -, " +
           "RECIPE(off), " + env_off + ", Visibility · on[On(x), -, 3 item(s) listed(off), " + vis_entries +
           "], Copy Recipe from…[" + copy_entries("CAM_Living_Sofa") + tail},
      // No data record at all: both overrides off, no group to leave.
      {"CAM_Detail_Books",
       view + "Group[Details( ), Dining( ), Exterior( ), Living( ), -, New group…, Remove from group(off)], -, " +
           "RECIPE(off), " + env_off + ", Visibility · off[On( ), -, " + vis_entries + "], Copy Recipe from…[" +
           copy_entries("CAM_Detail_Books") + tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.camera);
    const Json before = data(c.camera);
    const auto selected = d->_selected_cam_handle;
    const std::string status_before = status();
    std::string seen;
    right_click(c.camera, [&seen](QWidget& modal) {
      seen = describe(static_cast<QMenu&>(modal));
      modal.close();
    });
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(data(c.camera), before);
    EXPECT_EQ(d->_selected_cam_handle, selected);
    EXPECT_EQ(status(), status_before);
  }
}

TEST_F(CardMenuE2E, RecipeEntriesWriteTheCamerasDataAndReportIt) {
  // Environment on for a camera without any data: stored, reported, and its card shows the chip.
  right_click("CAM_Detail_Books", choose({"Environment (HDRI) · off", "On"}));
  EXPECT_EQ(orx::get(data("CAM_Detail_Books"), "env_override"), Json(true));
  EXPECT_EQ(status(), "Own HDRI turned on for CAM_Detail_Books");
  EXPECT_FALSE(card("CAM_Detail_Books")->_dots->chip_text("env").isEmpty());

  // "Turn off and clear" writes every environment key back to its default.
  right_click("CAM_Detail_Books", choose({"Environment (HDRI) · on", "Turn off and clear"}));
  const Json cleared = data("CAM_Detail_Books");
  for (const auto& [key, value] : std::vector<std::pair<const char*, Json>>{{"env_override", false},
                                                                          {"env_hdri_path", ""},
                                                                          {"env_hdri_filename", ""},
                                                                          {"env_rotation", 0.0},
                                                                          {"env_intensity", 1.0},
                                                                          {"sun_enabled", false},
                                                                          {"sun_intensity", 1.0}})
    EXPECT_EQ(orx::get(cleared, key), value) << key;
  EXPECT_EQ(status(), "Own environment settings cleared for CAM_Detail_Books");
  EXPECT_TRUE(card("CAM_Detail_Books")->_dots->chip_text("env").isEmpty());

  // Copying the sofa camera's recipe gives the dining camera its hide list.
  right_click("CAM_Dining", choose({"Copy Recipe from…", "CAM_Living_Sofa · hides 3"}));
  const Json dining = data("CAM_Dining");
  EXPECT_EQ(orx::get(dining, "vis_override"), Json(true));
  EXPECT_EQ(orx::get(dining, "hidden_layers"), Json::array({"Plants"}));
  EXPECT_EQ(orx::get(dining, "group"), Json("Dining"));  // what is not recipe stays
  EXPECT_EQ(status(), "Recipe copied from CAM_Living_Sofa to CAM_Dining");

  // The visibility switch turns the sofa camera's hide list off and keeps the list.
  right_click("CAM_Living_Sofa", choose({"Visibility · on", "On"}));
  const Json sofa = data("CAM_Living_Sofa");
  EXPECT_FALSE(orx::truthy(orx::get(sofa, "vis_override")));
  EXPECT_EQ(orx::get(sofa, "hidden_layers"), Json::array({"Plants"}));
}

TEST_F(CardMenuE2E, ViewGroupAndRenameEntriesActOnTheCameraOfTheMenu) {
  // "Select in viewport" selects the card and moves the viewport to the camera.
  right_click("CAM_Exterior_Front", choose({"Select in viewport"}));
  EXPECT_EQ(d->_selected_cam_handle, handle("CAM_Exterior_Front"));
  const auto shown = scene().viewport_camera(scene().content().views.active);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->name, "CAM_Exterior_Front");

  // A group entry moves another camera into that group; the selection stays.
  right_click("CAM_Entrance", choose({"Group", "Dining"}));
  EXPECT_EQ(orx::get(data("CAM_Entrance"), "group"), Json("Dining"));
  EXPECT_EQ(d->_selected_cam_handle, handle("CAM_Exterior_Front"));

  // Auto-rename names the camera by its resolution and says so.
  const std::int64_t books = handle("CAM_Detail_Books");
  right_click("CAM_Detail_Books", choose({"Auto-rename by resolution"}));
  const auto renamed = scene().node(books);
  ASSERT_TRUE(renamed);
  EXPECT_NE(renamed->name, "CAM_Detail_Books");
  EXPECT_EQ(status(), "Renamed to " + renamed->name);
  EXPECT_NE(card(renamed->name), nullptr);
}

// The active badge marks one card, the viewport's camera, through list refreshes and menu actions.
TEST_F(CardMenuE2E, TheActiveBadgeFollowsTheViewportCameraThroughListRefreshes) {
  auto active_cards = [&] {
    std::vector<std::string> out;
    for (const auto& [handle, c] : d->_camera_cards)
      if (c->_active) out.push_back(orx::text_of(orx::get(c->_payload, "name")));
    return out;
  };
  auto show_in_viewport = [&](const std::string& name) {
    scene().set_viewport_camera(scene().content().views.active, scene().node_by_name(name));
    EXPECT_TRUE(wait_for([&] { return d->_active_camera_handle == handle(name); }, 3000)) << name;
  };
  show_in_viewport("CAM_Dining");
  EXPECT_EQ(active_cards(), std::vector<std::string>{"CAM_Dining"});
  // A recipe change on another camera refreshes the list.
  right_click("CAM_Detail_Books", choose({"Environment (HDRI) · off", "On"}));
  EXPECT_EQ(active_cards(), std::vector<std::string>{"CAM_Dining"});
  show_in_viewport("CAM_Entrance");
  EXPECT_EQ(active_cards(), std::vector<std::string>{"CAM_Entrance"});
  EXPECT_FALSE(card("CAM_Dining")->_active_badge->isVisibleTo(card("CAM_Dining")));
  EXPECT_TRUE(card("CAM_Entrance")->_active_badge->isVisibleTo(card("CAM_Entrance")));
  // "Select in viewport" on another card moves the badge with the viewport.
  right_click("CAM_Window_View", choose({"Select in viewport"}));
  EXPECT_EQ(active_cards(), std::vector<std::string>{"CAM_Window_View"});
}

// A picture of `w` into the folder ORX_SHOT_DIR names, when it names one.
void shoot(QWidget& w, const QString& file) {
  const QString dir = qEnvironmentVariable("ORX_SHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  EXPECT_TRUE(w.grab().save(QDir(dir).filePath(file))) << file.toStdString();
}

TEST_F(CardMenuE2E, ThreeCtrlClickedCardsShowTheirPickAndTheTypeMenuShowsItsIcons) {
  d->resize(1400, 900);
  wait_for([] { return false; }, 600);  // the columns reflow to the new width after a pause
  const std::vector<std::string> picked{"CAM_Living_Wide", "CAM_Dining", "CAM_Detail_Plant"};
  for (const std::string& name : picked) {
    orvex_widgets::CameraCard* c = card(name);
    ASSERT_NE(c, nullptr) << name;
    const QPointF at = QRectF(c->rect()).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, at, c->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ControlModifier);
      QApplication::sendEvent(c, &e);
    }
  }
  QApplication::processEvents();
  for (const auto& [handle, c] : d->_camera_cards) {
    const std::string name = orx::text_of(orx::get(c->_payload, "name"));
    const bool in = std::find(picked.begin(), picked.end(), name) != picked.end();
    EXPECT_EQ(c->multi(), std::optional<bool>(in)) << name;
  }
  EXPECT_EQ(status(), "3 cameras chosen: drag them onto a set or a group");
  auto* status_line = d->req<QLabel>("status_lbl");
  EXPECT_TRUE(status_line->isVisibleTo(d));
  EXPECT_GT(status_line->height(), 0);
  EXPECT_TRUE(d->rect().contains(status_line->mapTo(d, status_line->rect().bottomRight())));
  shoot(*d, "multi_selection.png");

  std::vector<std::pair<QString, bool>> entries;  // text, has an icon
  int checked = 0;
  orx_modal::ScopedAnswers answers({[&](QWidget& modal) {
    auto& menu = static_cast<QMenu&>(modal);
    for (QAction* a : menu.actions())
      if (!a->isSeparator()) entries.emplace_back(a->text(), !a->icon().isNull());
    for (QAction* a : menu.actions()) checked += a->isChecked() ? 1 : 0;
    shoot(menu, "type_menu.png");
    menu.close();
  }});
  d->_show_add_type_menu();
  ASSERT_FALSE(entries.empty());
  for (const auto& [text, has_icon] : entries) EXPECT_TRUE(has_icon) << text.toStdString();
  EXPECT_EQ(checked, 1);  // the type new cameras take
}

}  // namespace
}  // namespace standin_test
