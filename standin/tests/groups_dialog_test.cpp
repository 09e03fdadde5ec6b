// Camera groups of the camera manager on the stand-in's demo room: drops on groups (one card and
// a pick of several, a refused save among them), group colours kept with the scene file, and a
// group header's batch box.
#include "demo_dialog_fixture.h"

#include "dialog/orvex_main.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orx_modal.h"

#include <QElapsedTimer>

namespace standin_test {
namespace {

using orvex_host::Handle;
using orvex_main::OrvexDialog;

class GroupsOnTheDemoRoom : public DemoDialogTest {
 protected:
  void SetUp() override {
    DemoDialogTest::SetUp();
    d = open_listed("en");
    ASSERT_NE(d, nullptr);
  }

  bool loaded() { return list_loaded(d); }
  Handle handle(const std::string& name) { return scene().node_by_name(name, true)->handle; }
  // The camera's record as the scene gives it now.
  orx::Json record(const std::string& name) {
    for (const orx::Json& c : orvex_core::get_scene_cameras())
      if (c.value("name", "") == name) return c;
    return nullptr;
  }
  std::string status() { return d->opt<QLabel>("status_lbl")->text().toStdString(); }
  orvex_host::CameraCard* card(const std::string& name) {
    const QPointer<orvex_host::CameraCard>* c = d->_camera_cards.find(handle(name));
    return c ? c->data() : nullptr;
  }

  OrvexDialog* d = nullptr;
};

TEST_F(GroupsOnTheDemoRoom, CardDroppedOnAGroupMovesFromItsOwnSignal) {
  QPointer<orvex_host::CameraCard> dropped = card("CAM_Entrance");
  ASSERT_TRUE(dropped);
  // The card's own signal with its own record, as the end of a drag sends it.
  Q_EMIT dropped->groupDropRequested(dropped->_payload, QStringLiteral("Dining"));
  EXPECT_EQ(record("CAM_Entrance")["group"], "Dining");
  ASSERT_TRUE(dropped);  // still alive after its own signal: out of the list and hidden
  EXPECT_TRUE(dropped->isHidden());
  EXPECT_NE(card("CAM_Entrance"), dropped.data());
  ASSERT_TRUE(loaded());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dropped.isNull());
  EXPECT_EQ(orvex_host::group_of(card("CAM_Entrance")->_payload), "Dining");
  EXPECT_EQ(status(), "CAM_Entrance moved to group Dining");
}

TEST_F(GroupsOnTheDemoRoom, PickDroppedOnAGroupWithOneRefusedSave) {
  d->_selected_cam_handle.reset();  // no selected camera to join the first pick
  for (const char* name : {"CAM_Entrance", "CAM_Dining", "CAM_Exterior_Front"})
    d->_multi_click(handle(name), "ctrl", d->_multi_card_order());
  ASSERT_EQ(d->_multi_list().size(), 3u);
  // One of them leaves the scene behind the list's back: its save is refused and reported.
  scene().delete_node(scene().node_by_name("CAM_Exterior_Front", true));
  int boxes = 0;
  orx_modal::ScopedAnswers answers({[&](QWidget& w) {
    ++boxes;
    static_cast<QDialog&>(w).accept();
  }});
  const long long before = d->_refresh_gen;
  Q_EMIT card("CAM_Dining")->groupDropRequested(card("CAM_Dining")->_payload, QStringLiteral("Details"));
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(record("CAM_Entrance")["group"], "Details");
  EXPECT_EQ(record("CAM_Dining")["group"], "Details");
  ASSERT_TRUE(loaded());
  EXPECT_EQ(d->_refresh_gen, before + 1);
  EXPECT_EQ(status(), "2 cameras moved to group Details");
  // The pick survives the rebuild on the cameras still listed.
  EXPECT_EQ(d->_multi_state(handle("CAM_Dining")), true);
}

TEST_F(GroupsOnTheDemoRoom, GroupColoursChangeAndSurviveSaveAndReopen) {
  EXPECT_EQ(d->group_color_hex("Living"), "#f0883e");
  ASSERT_TRUE(d->_set_group_color("Living", "purple"));
  // The headers follow at once.
  EXPECT_EQ(d->_group_headers.find("Living")->data()->color(), "#b083f0");
  EXPECT_EQ(d->group_color_hex("Living"), "#b083f0");
  ASSERT_TRUE(d->_set_group_color("Dining", ""));
  EXPECT_EQ(d->group_color_hex("Dining"), "");

  const std::string file = path("room.json");
  scene().save(file);
  scene().reset();
  scene().open(file);
  QApplication::processEvents();
  ASSERT_TRUE(loaded());
  EXPECT_EQ(d->group_color_hex("Living"), "#b083f0");
  EXPECT_EQ(d->group_color_hex("Dining"), "");
  EXPECT_EQ(d->group_color_hex("Exterior"), "#39c5cf");
}

TEST_F(GroupsOnTheDemoRoom, GroupBatchBoxTicksTheWholeGroup) {
  ASSERT_EQ(record("CAM_Exterior_Garden")["checked"], false);
  d->_on_group_batch_toggled("Exterior", true);
  EXPECT_EQ(record("CAM_Exterior_Garden")["checked"], true);
  EXPECT_EQ(record("CAM_Exterior_Front")["checked"], true);
  EXPECT_TRUE(status().starts_with("Added Exterior to the batch")) << status();
  d->_on_group_batch_toggled("Exterior", false);
  EXPECT_EQ(record("CAM_Exterior_Garden")["checked"], false);
  EXPECT_EQ(record("CAM_Exterior_Front")["checked"], false);
  EXPECT_EQ(record("CAM_Living_Wide")["checked"], true);
}

}  // namespace
}  // namespace standin_test
