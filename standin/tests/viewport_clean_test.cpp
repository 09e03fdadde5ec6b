// A clean viewport for a grab with the stand-in as the host: what is switched off, what is put
// back, the label band, and the active view saved and restored.
#include "viewport_fixture.h"

#include "standin/host_faults.h"
#include "standin/viewport_settings.h"

namespace standin_test {
namespace {

using standin::Node;

class Clean : public ViewportTest {
 protected:
  standin::ViewState& views() { return scene().content().views; }
  bool hidden(const char* cat) { return views().hide_by_category.at(cat); }
  std::vector<std::int64_t> selection() const { return sim->scene().content().selection; }
};

TEST_F(Clean, BeginSwitchesEverythingOffAndEndPutsBackExactlyWhatItChanged) {
  shown_camera();
  vp::update_viewport_overlay("Rule of Thirds", true, "HUD");
  auto a = scene().create_node("Box", "A"), b = scene().create_node("Box", "B");
  scene().select({a, b});
  views().hide_by_category["lights"] = true;  // the user hides lights already
  const auto steps = scene().undo_labels();
  const HostValue hold = rt.get("theHold");

  // Inside an open undo record the capture still records nothing.
  hold.get("Begin").call();
  const vp::CleanViewportState st = vp::viewport_clean_begin();
  hold.get("Accept").call("capture");
  EXPECT_EQ(scene().undo_labels(), steps);
  EXPECT_EQ(st.labels, true);
  EXPECT_TRUE(st.labels_off);
  ASSERT_EQ(st.overlay.size(), 2u);
  EXPECT_EQ(st.overlay[0], std::make_pair(std::string("OrvexHUD"), HostValue(true)));
  EXPECT_EQ(st.overlay[1], std::make_pair(std::string("OrvexGridMode"), HostValue("Rule of Thirds")));
  ASSERT_TRUE(st.shadows);
  EXPECT_TRUE(st.shadows->second);
  EXPECT_EQ(st.grid, views().active);
  EXPECT_EQ(st.hidden, (vp::CategoryMap{{"lights", true}, {"helpers", false}, {"cameras", false}, {"spacewarps", false}}));
  ASSERT_TRUE(st.selected);
  EXPECT_EQ(st.selected->size(), 2u);

  EXPECT_FALSE(views().labels);
  EXPECT_FALSE(views().shadows);
  EXPECT_FALSE(views().views[views().active - 1].grid);
  for (const char* cat : vp::CLEAN_CATEGORIES) EXPECT_TRUE(hidden(cat)) << cat;
  EXPECT_TRUE(selection().empty());
  EXPECT_EQ(rt.get("OrvexHUD"), HostValue(false));
  EXPECT_EQ(rt.get("OrvexGridMode"), HostValue("Off"));
  EXPECT_EQ(vp::VIEWPORT_STATE_().grid_mode, "Rule of Thirds");  // the wanted overlay is kept
  EXPECT_EQ(vp::grab_band(st), 0);

  // Deleted before the end: left out of the selection, and no failure.
  scene().user_edit("Delete B", [&] { scene().delete_node(b); });
  hold.get("Begin").call();
  EXPECT_TRUE(vp::viewport_clean_end(st));
  hold.get("Accept").call("capture end");
  EXPECT_TRUE(views().labels);
  EXPECT_TRUE(views().shadows);
  EXPECT_TRUE(views().views[views().active - 1].grid);
  EXPECT_TRUE(hidden("lights"));
  for (const char* cat : {"helpers", "cameras", "spacewarps"}) EXPECT_FALSE(hidden(cat)) << cat;
  EXPECT_EQ(selection(), std::vector<std::int64_t>{a->handle});
  EXPECT_EQ(rt.get("OrvexHUD"), HostValue(true));
  EXPECT_EQ(rt.get("OrvexGridMode"), HostValue("Rule of Thirds"));
  EXPECT_EQ(scene().undo_labels().back(), "Delete B");
  EXPECT_EQ(scene().undo_labels().size(), steps.size() + 1);
}

TEST_F(Clean, ASecondBeginInsideACaptureFindsEverythingOffAndItsEndChangesNothing) {
  scene().select({scene().create_node("Box", "A")});
  vp::update_viewport_overlay("Crosshair");
  const vp::CleanViewportState outer = vp::viewport_clean_begin();
  const vp::CleanViewportState inner = vp::viewport_clean_begin();
  EXPECT_FALSE(inner.labels || inner.grid || inner.selected);
  EXPECT_TRUE(inner.labels_off);
  ASSERT_TRUE(inner.shadows);
  EXPECT_FALSE(inner.shadows->second);
  for (const auto& [cat, was] : inner.hidden) EXPECT_TRUE(was) << cat;
  EXPECT_TRUE(vp::viewport_clean_end(inner));
  EXPECT_FALSE(views().labels);
  EXPECT_FALSE(views().shadows);
  EXPECT_TRUE(selection().empty());
  EXPECT_TRUE(vp::viewport_clean_end(outer));
  EXPECT_TRUE(views().labels);
  EXPECT_EQ(selection().size(), 1u);
}

TEST_F(Clean, SelectionLabelsAndGuidesLeftAloneWhereTheUserHasThemSo) {
  auto a = scene().create_node("Box", "A");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::function<void(const vp::CleanViewportState&)> check;
  };
  const Case cases[] = {
      {"sub-object level",
       [&] {
         scene().select({a});
         scene().host.sub_object_level = 1;
       },
       [&](const vp::CleanViewportState& st) {
         EXPECT_FALSE(st.selected);
         EXPECT_EQ(selection().size(), 1u);
       }},
      {"nothing selected", [] {}, [](const vp::CleanViewportState& st) { EXPECT_FALSE(st.selected); }},
      {"labels off already", [&] { views().labels = false; },
       [&](const vp::CleanViewportState& st) {
         EXPECT_FALSE(st.labels);
         EXPECT_TRUE(st.labels_off);
         EXPECT_EQ(vp::grab_band(st), 0);
       }},
      {"labels kept on by the host", [&] { standin::refuse_labels_off(*sim); },
       [&](const vp::CleanViewportState& st) {
         EXPECT_EQ(st.labels, true);
         EXPECT_FALSE(st.labels_off);
         EXPECT_EQ(vp::grab_band(st), 26);
       }},
      {"guide library never sent", [] {},
       [](const vp::CleanViewportState& st) { EXPECT_TRUE(st.overlay.empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim = standin::install_fresh();
    a = scene().create_node("Box", "A");
    c.arrange();
    const auto sel = selection();
    const bool labels = views().labels;
    const vp::CleanViewportState st = vp::viewport_clean_begin();
    c.check(st);
    EXPECT_TRUE(vp::viewport_clean_end(st));
    EXPECT_EQ(selection(), sel);
    EXPECT_EQ(views().labels, labels);
    EXPECT_TRUE(rt.get("OrvexHUD").is_none());  // the end writes no guide global it did not read
  }
}

TEST_F(Clean, AFailingStepLeavesItsKeyEmptyAndTheOthersStillRun) {
  auto a = scene().create_node("Box", "A");
  scene().select({a});
  auto refuse = [&](const char* object, const char* prop) {
    auto o = std::dynamic_pointer_cast<standin::MemberObject>(rt.get(object).as_object());
    o->value(prop, [] { return HostValue(false); },
             [](HostValue) { throw orvex_runtime::HostError("-- Runtime error: refused"); });
  };
  refuse("hideByCategory", "helpers");
  sim->runtime().define("NitrousGraphicsManager", []() -> HostValue { throw orvex_runtime::HostError("no Nitrous"); });

  const vp::CleanViewportState st = vp::viewport_clean_begin();
  EXPECT_FALSE(st.shadows);
  EXPECT_EQ(st.hidden, (vp::CategoryMap{{"lights", false}, {"cameras", false}, {"spacewarps", false}}));
  EXPECT_TRUE(st.labels_off);
  EXPECT_TRUE(st.grid);
  EXPECT_TRUE(st.selected);

  // Putting back: a grid that cannot be switched on again fails the end, the rest still runs.
  auto vpo = std::dynamic_pointer_cast<standin::MemberObject>(rt.get("viewport").as_object());
  vpo->function("setGridVisibility", [](const orvex_runtime::HostArgs&) -> HostValue {
    throw orvex_runtime::HostError("-- Runtime error: refused");
  });
  EXPECT_FALSE(vp::viewport_clean_end(st));
  EXPECT_TRUE(views().labels);
  EXPECT_FALSE(hidden("lights"));
  EXPECT_EQ(selection(), std::vector<std::int64_t>{a->handle});
  EXPECT_TRUE(lines.empty());  // the clean steps log nothing
}

TEST_F(Clean, AnUndoContextTheHostRefusesNeverStrandsWhatWasSwitchedOff) {
  auto hold = std::dynamic_pointer_cast<standin::MemberObject>(rt.get("theHold").as_object());
  hold->function("Suspend", [](const orvex_runtime::HostArgs&) -> HostValue {
    throw orvex_runtime::HostError("-- Runtime error: no undo context");
  });
  scene().select({scene().create_node("Box", "A")});
  vp::CleanViewportState st;
  ASSERT_NO_THROW(st = vp::viewport_clean_begin());
  EXPECT_EQ(st.labels, true);
  EXPECT_EQ(st.hidden.size(), 4u);
  EXPECT_TRUE(hidden("cameras"));
  ASSERT_NO_THROW(EXPECT_TRUE(vp::viewport_clean_end(st)));
  EXPECT_TRUE(views().labels);
  EXPECT_FALSE(hidden("cameras"));
}

TEST_F(Clean, LabelBandFollowsTheScreenScale) {
  const std::pair<double, int> cases[] = {{0.5, 26}, {1.0, 26}, {1.25, 32}, {1.5, 39}, {1.75, 46}, {2.0, 52}};
  for (const auto& [scale, px] : cases) {
    views().screen_scale = scale;
    EXPECT_EQ(vp::label_band(), px) << scale;
    EXPECT_EQ(vp::grab_band(std::nullopt), px) << scale;
  }
}

TEST_F(Clean, TheActiveViewIsSavedAndPutBack) {
  const int active = views().active;
  const vp::ViewportSnapshot persp = vp::_snapshot_viewport_state();
  EXPECT_TRUE(persp.camera.is_none());
  ASSERT_TRUE(persp.type.is_name() && persp.tm.is_object() && persp.fov.is_number());
  const standin::Matrix3 view = scene().viewport_view(active);

  auto cam = shown_camera();
  const vp::ViewportSnapshot through_cam = vp::_snapshot_viewport_state();
  scene().set_viewport_type(active, "view_top");
  EXPECT_TRUE(vp::_restore_viewport_state(through_cam));
  EXPECT_EQ(scene().viewport_camera(active), cam);

  const int redraws = scene().complete_redraws;
  EXPECT_TRUE(vp::_restore_viewport_state(persp));
  EXPECT_EQ(scene().viewport(active).type, "view_persp_user");
  EXPECT_TRUE(standin::near(scene().viewport_view(active), view, 1e-6));
  EXPECT_EQ(scene().complete_redraws, redraws + 1);

  // A deleted camera: the type decides; without one, only the view and lens come back.
  scene().delete_node(cam);
  vp::ViewportSnapshot gone = through_cam;
  gone.type = persp.type;
  gone.tm = persp.tm;
  EXPECT_TRUE(vp::_restore_viewport_state(gone));
  gone.type = HostValue();
  EXPECT_FALSE(vp::_restore_viewport_state(gone));
  EXPECT_EQ(logged("Failed to restore viewport state"), 0u);

  standin::fail_viewport_restore(*sim);
  EXPECT_FALSE(vp::_restore_viewport_state(persp));
  EXPECT_EQ(logged("Failed to restore viewport state: "), 1u);
}

}  // namespace
}  // namespace standin_test
