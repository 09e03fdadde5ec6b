// The smart camera end to end on the demo room with the sofa group selected: subject, bounds,
// probe, samples, a plan, a captured picture of every shot, keeping the shots as cameras in one
// undo step, a guarded save during a preview, and the view reading of the scene's cameras.
//
// ORX_SMARTCAM_SHOTS=<folder> keeps the captured pictures there, to look at them.
#include "foundation/orvex_appdata.h"
#include "revirazo/orvex_revirazo_max.h"
#include "revirazo/orvex_revirazo_planner.h"
#include "revirazo/orvex_viewgeo_max.h"
#include "standin/smartcam_host.h"
#include "standin/tests/fixture.h"

#include <QImage>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace standin_test;
namespace rm = orvex_revirazo_max;
namespace rv = orvex_revirazo;
namespace vm = orvex_viewgeo_max;

class SmartCamDemo : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    scene().open(orx_test::source_path("app/scenes/demo_room.json"));
  }
  std::vector<std::string> names(const std::vector<HostValue>& nodes) {
    std::vector<std::string> out;
    for (const HostValue& n : nodes) out.push_back(n.get("name").text());
    return out;
  }
};

TEST_F(SmartCamDemo, PlanCaptureKeepAndRead) {
  scene().select({scene().node_by_name("Sofa")});
  const std::vector<HostValue> targets = rm::selected_targets();
  const auto got = names(targets);
  ASSERT_FALSE(got.empty());
  for (const std::string& n : got) EXPECT_EQ(n.rfind("Sofa_", 0), 0u) << n;

  const double mm = rm::mm_per_unit();
  const auto [bmin, bmax] = rm::selection_bounds(targets, mm);
  EXPECT_LT(bmin.x, bmax.x);
  std::vector<rm::Key> handles;
  for (const HostValue& t : targets) handles.push_back(rt.call("getHandleByAnim", t).as_int());
  rm::MaxProbe probe(handles);
  const auto samples = rm::selection_samples(targets, mm, 600, 300, 11, &probe);
  EXPECT_FALSE(samples.empty());
  rv::Planner planner(probe, bmin, bmax, samples, orx::Json::object(), probe.clock_fn());
  planner.begin();
  for (int i = 0; i < 100000 && !planner.step(); ++i) {
  }
  ASSERT_TRUE(planner.result);
  const rv::PlanResult& plan = *planner.result;
  ASSERT_TRUE(plan.ok) << plan.error.value_or("");
  EXPECT_EQ(plan.mode, "interior");

  // A picture of every placed shot.
  const char* keep_dir = std::getenv("ORX_SMARTCAM_SHOTS");
  std::vector<std::pair<std::string, rv::PlannedShot>> shots;
  {
    rm::PreviewSession session;
    for (const std::string& key : plan.order) {
      const rv::PlannedShot* s = plan.shots.shot(key);
      if (!s) continue;
      shots.emplace_back(key, *s);
      const std::string file = keep_dir ? std::string(keep_dir) + "/" + key + ".bmp" : path(key + ".bmp");
      ASSERT_EQ(session.capture(*s, file), file);
      const QImage img(QString::fromStdString(file));
      ASSERT_FALSE(img.isNull()) << key;
      EXPECT_EQ(std::max(img.width(), img.height()), 640) << key;
    }
    session.restore();
  }
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.front().first, "hero34");

  // A guarded save during a preview writes no preview camera.
  {
    auto session = std::make_unique<rm::PreviewSession>();
    ASSERT_TRUE(rm::scene_guard_install([&] { session->restore(); }, [] {}, [] {}));
    session->show(shots.front().second);
    ASSERT_TRUE(scene().node_by_name(rm::PREVIEW_NAME));
    scene().save(path("guarded.max"));
    std::ifstream in(path("guarded.max"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find(rm::PREVIEW_NAME), std::string::npos);
    EXPECT_NE(text.str().find("CAM_Living_Wide"), std::string::npos);
    rm::scene_guard_remove();
  }

  // Kept as cameras on the cameras' layer, with labels, in one undo step.
  const std::size_t steps = scene().undo_steps().size();
  const auto kept = rm::keep_shots(shots, rm::default_camera_class(), "Orvex_", "VLM__CAMERAS", true, plan.mode);
  ASSERT_EQ(kept.size(), shots.size());
  EXPECT_EQ(kept.front().name.rfind("Orvex_View34_", 0), 0u) << kept.front().name;
  auto layer = scene().layer_by_name("VLM__CAMERAS");
  ASSERT_TRUE(layer);
  EXPECT_EQ(scene().layer_nodes(*layer).size(), kept.size());
  for (const auto& k : kept) {
    const auto rec = vm::read_camera(k.handle);
    ASSERT_TRUE(rec) << k.name;
    EXPECT_EQ((*rec)["why"], "label") << k.name;
    EXPECT_EQ((*rec)["label"], "interior") << k.name;
  }
  EXPECT_EQ(scene().undo_steps().size(), steps + 1);
  ASSERT_TRUE(scene().undo());
  for (const auto& k : kept) EXPECT_FALSE(scene().node(k.handle)) << k.name;
  probe.release();
  EXPECT_EQ(standin::smartcam(scene()).freed_grid_calls, 0);
}

TEST_F(SmartCamDemo, ViewReadingOfTheTwelveCameras) {
  // The kind and reason each demo camera reads as, pinned.
  const std::vector<std::tuple<std::string, std::string, std::string>> want{
      {"CAM_Living_Wide", "interior", "enclosed"},
      {"CAM_Living_Sofa", "interior", "enclosed"},
      {"CAM_Dining", "interior", "enclosed"},
      {"CAM_Entrance", "interior", "enclosed"},
      {"CAM_Window_View", "interior", "enclosed"},
      {"CAM_Corner_NW", "interior", "enclosed"},
      {"CAM_Detail_Shelf", "interior", "enclosed"},
      {"CAM_Detail_Plant", "interior", "enclosed"},
      {"CAM_Detail_CoffeeTable", "interior", "enclosed"},
      {"CAM_Detail_Books", "interior", "enclosed"},
      {"CAM_Exterior_Front", "exterior", "open"},
      {"CAM_Exterior_Garden", "", "mid_air"},
  };
  for (const auto& [name, kind, why] : want) {
    auto n = scene().node_by_name(name);
    ASSERT_TRUE(n) << name;
    const auto rec = vm::read_camera(n->handle);
    ASSERT_TRUE(rec) << name;
    EXPECT_EQ((*rec)["kind"], kind) << name << " " << orx::dumps(*rec);
    EXPECT_EQ((*rec)["why"], why) << name << " " << orx::dumps(*rec);
  }
  EXPECT_EQ(rm::list_builds(), 1) << "the scene's item list is built once for all twelve";
}

}  // namespace
