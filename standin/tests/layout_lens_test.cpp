// The lens panel and its alignment buttons on the layout host over the demo room: every camera
// class, one undo step per write, a typed value that must stay with its own camera, and the
// level button following the host's undo.
#include "dialog/testsupport/layout_host.h"
#include "gui_fixture.h"

#include "core/orx_numbers.h"
#include "scene/orvex_core_scene.h"

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <memory>
#include <set>

namespace standin_test {
namespace {

using dialog_test::LayoutHost;
using orx::Json;

class LensPanel : public GuiStandinTest {
 protected:
  void SetUp() override {
    GuiStandinTest::SetUp();
    scene().open(orx_test::source_path("app/scenes/demo_room.json"));
    host = std::make_unique<LayoutHost>();
    if (!host->opt<QLabel>("status_lbl")) host->ui["status_lbl"] = new QLabel(host.get());
    host->show();
  }
  void TearDown() override {
    host.reset();
    GuiStandinTest::TearDown();
  }
  // The scene's cameras: (handle, class, name).
  std::vector<std::tuple<std::int64_t, std::string, std::string>> cameras() {
    std::vector<std::tuple<std::int64_t, std::string, std::string>> out;
    for (const Json& r : orvex_core::get_scene_cameras())
      out.emplace_back(r.at("handle").get<std::int64_t>(), r.at("class").get<std::string>(),
                       r.at("name").get<std::string>());
    return out;
  }
  void select(std::int64_t handle, const std::string& name = {}) {
    host->_selected_cam_handle = handle;
    host->_selected_cam_name = name;
    host->_build_dynamic_panel(handle);
  }
  double focal(std::int64_t handle) {
    return orvex_core::get_camera_advanced_settings(handle).at("focal_length").get<double>();
  }
  QDoubleSpinBox* focal_spin() { return qobject_cast<QDoubleSpinBox*>(host->_dynamic_focus_controls.at(0).first); }
  QString summary() { return host->opt<orvex_widgets::CollapsibleSection>("sec_dynamic")->_summary; }
  QString status() { return host->opt<QLabel>("status_lbl")->text(); }

  std::unique_ptr<LayoutHost> host;
};

TEST_F(LensPanel, EveryCameraClassBuildsAndWritesOneUndoStep) {
  std::set<std::string> classes;
  for (const auto& [handle, cls, name] : cameras()) {
    SCOPED_TRACE(cls + " " + name);
    classes.insert(cls);
    select(handle, name);
    const bool physical = cls == "Physical" || cls == "VRayPhysicalCamera" || cls == "CoronaCam";
    std::vector<QString> spoken;
    for (const auto& [control, label] : host->_dynamic_focus_controls) spoken.push_back(label);
    ASSERT_EQ(spoken.size(), physical ? 15u : 12u);
    EXPECT_EQ(spoken[0], "Focal length");
    if (physical) {
      EXPECT_EQ(spoken[8], cls == "CoronaCam" ? "F-Stop" : "F-Number");
      EXPECT_EQ(spoken[9], cls == "VRayPhysicalCamera" ? "Film Speed (ISO)" : "ISO");
      EXPECT_EQ(spoken[10], "Shutter Speed");
    }
    EXPECT_EQ(summary().contains(" \u00b7 f/"), physical) << summary().toStdString();

    const auto steps = scene().undo_steps().size();
    const double before = focal(handle);
    const bool at_24 = std::fabs(before - 24.0) < 0.05;
    const double target = at_24 ? 50.0 : 24.0;
    focal_spin()->setValue(target);
    EXPECT_DOUBLE_EQ(focal(handle), target);
    EXPECT_EQ(scene().undo_steps().size(), steps + 1);
    EXPECT_EQ(host->lens_writes.back(), at_24 ? "focal_length=50.0" : "focal_length=24.0");
    // The pill of the new focal length is marked (pills follow the spin in the focus list).
    auto* pill = qobject_cast<QAbstractButton*>(host->_dynamic_focus_controls.at(at_24 ? 6 : 3).first);
    ASSERT_NE(pill, nullptr);
    EXPECT_TRUE(pill->isChecked());
    ASSERT_TRUE(scene().undo());
    EXPECT_DOUBLE_EQ(focal(handle), before);
  }
  EXPECT_EQ(classes, (std::set<std::string>{"CoronaCam", "Freecamera", "Physical", "Targetcamera",
                                            "VRayPhysicalCamera"}));
}

TEST_F(LensPanel, ATypedFocalLengthStaysWithItsCamera) {
  const auto cams = cameras();
  ASSERT_GE(cams.size(), 2u);
  const auto [a, a_cls, a_name] = cams[0];
  const auto [b, b_cls, b_name] = cams[1];
  const double a_focal = focal(a), b_focal = focal(b);
  select(a, a_name);
  QPointer<QDoubleSpinBox> old = focal_spin();
  old->findChild<QLineEdit*>()->setText("24 mm");  // typed, not yet committed (keyboard tracking is off)
  EXPECT_TRUE(host->lens_writes.empty());

  select(b, b_name);
  ASSERT_FALSE(old.isNull());  // hidden, deleted later
  old->interpretText();        // the old field commits after the selection moved on
  EXPECT_DOUBLE_EQ(focal(a), a_focal);
  EXPECT_DOUBLE_EQ(focal(b), b_focal);
  EXPECT_TRUE(host->lens_writes.empty());
  EXPECT_DOUBLE_EQ(focal_spin()->value(), orx::py_round(b_focal, 1));
}

TEST_F(LensPanel, LevelButtonFollowsTheHostUndo) {
  std::int64_t corona = 0;
  for (const auto& [handle, cls, name] : cameras())
    if (cls == "CoronaCam") corona = handle;
  ASSERT_NE(corona, 0);
  select(corona, "Corona");
  auto* level = host->opt<QPushButton>("btn_align_level");
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(host->_two_point_state, "off");
  EXPECT_TRUE(host->_two_point_clicked(QString::fromStdString(orvex_core::auto_level_camera(corona))));
  EXPECT_TRUE(level->isChecked());
  ASSERT_TRUE(scene().undo());
  EXPECT_TRUE(level->isChecked());  // refreshed at the next turn of the event loop
  QCoreApplication::processEvents();
  EXPECT_FALSE(level->isChecked());
  EXPECT_EQ(host->_two_point_state, "off");
}

TEST_F(LensPanel, LookButtonsNeedATargetAndReportTheirResult) {
  for (const auto& [handle, cls, name] : cameras()) {
    if (cls != "Freecamera") continue;
    select(handle, name);
    auto* look = host->opt<QPushButton>("btn_look_x");
    ASSERT_NE(look, nullptr);
    EXPECT_FALSE(look->isEnabled());
    EXPECT_EQ(look->text(), "Look along X");
    EXPECT_EQ(look->toolTip(), "Needs a camera with a target.");
    EXPECT_EQ(host->opt<QLabel>("lbl_look_hint")->text(), "Needs a camera with a target.");
    break;
  }
  host->_selected_cam_name = "Hall";
  EXPECT_FALSE(host->_look_clicked("stacked", "Y"));
  EXPECT_TRUE(status().startsWith("Hall already looks along X.")) << status().toStdString();
  EXPECT_TRUE(host->_look_clicked("moved", "X"));
  EXPECT_EQ(status(), "Moved Hall to look along X \u00b7 Ctrl+Z to undo.");
}

}  // namespace
}  // namespace standin_test
