// The AI project of the demo scene from start to end: created beside the scene, camera ids
// planned and written, records synced, a render imported, the scene saved and reopened, and
// the scene and project moved.
#include "ai_project/orvex_aiproject.h"
#include "foundation/orvex_appdata.h"
#include "platform/orx_platform_disk.h"
#include "platform/orx_platform_folders.h"
#include "standin/tests/fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace standin_test {
namespace {

using orx::Json;
using AiProjectDemo = StandinTest;
namespace ap = orvex_aiproject;
namespace fs = std::filesystem;
namespace pf = orx::platform;

struct SceneCamera {
  std::shared_ptr<standin::Node> node;
  std::string id;
};

class DemoProject : public AiProjectDemo {
 protected:
  void SetUp() override {
    AiProjectDemo::SetUp();
    const std::string home = path("home");
    pf::set_env_for_tests([home](const std::string& n) -> std::optional<std::string> {
      if (n == "LOCALAPPDATA") return home;
      return std::nullopt;
    });
    pf::set_free_bytes_for_tests([](const std::string&) { return 1LL << 40; });
    scene().open(orx_test::source_path("app/scenes/demo_room.json"));
  }
  void TearDown() override {
    pf::set_free_bytes_for_tests({});
    pf::set_env_for_tests({});
    AiProjectDemo::TearDown();
  }

  std::vector<std::shared_ptr<standin::Node>> cameras() {
    std::vector<std::shared_ptr<standin::Node>> out;
    for (const auto& n : scene().nodes())
      if (n->is("camera") && !n->is_target()) out.push_back(n);
    return out;
  }
  std::vector<std::string> stored_ids() {
    std::vector<std::string> out;
    for (const auto& n : cameras()) out.push_back(ap::camera_ai_id(orvex_appdata::_get_app_data(node_value(n))));
    return out;
  }
  std::string max_file() const { return sim->scene().file_path + sim->scene().file_name; }

  // What the AI hub does before camera work: plan ids, write them, bring the records in line.
  std::vector<SceneCamera> link_cameras(const std::string& folder) {
    const Json project = *ap::read_project(folder).record;
    std::vector<ap::SceneCameraEntry> entries;
    std::vector<std::int64_t> handles;
    for (const auto& n : cameras()) {
      entries.push_back({n->handle, n->name, ap::camera_ai_id(orvex_appdata::_get_app_data(node_value(n)))});
      handles.push_back(n->handle);
    }
    const ap::HandleIds sigs = ap::camera_link_sigs(handles);
    const ap::CameraIdPlan plan = ap::plan_camera_ids_ex(entries, project["cameras"], {}, sigs);
    ap::write_camera_ids(plan.writes);
    Json records = Json::array();
    std::vector<SceneCamera> out;
    for (std::size_t i = 0; i < plan.ids.size(); ++i) {
      const auto& [handle, id] = plan.ids[i];
      std::string sig;
      for (const auto& [h, s] : sigs)
        if (h == handle) sig = s;
      records.push_back(Json{{"ai_id", id}, {"name", entries[i].name}, {"group", ""}, {"sig", sig}});
      out.push_back({cameras()[i], id});
    }
    const ap::ProjectResult r = ap::update_project(folder, [&](Json& rec) { return ap::sync_cameras(rec, records); });
    EXPECT_EQ(r.error, "");
    return out;
  }
};

TEST_F(DemoProject, CreatePlanSyncImportSaveReopenAndMove) {
  const std::string scene_dir = path("job");
  fs::create_directories(scene_dir);
  scene().save(scene_dir + "/Villa.max");
  ASSERT_EQ(ap::resolve(max_file(), ap::read_pointer())["state"], "none");

  // Create the project beside the scene and link the scene to it.
  const std::string folder = ap::default_folder(max_file());
  EXPECT_EQ(folder, scene_dir + "/Villa_AI");
  const ap::ProjectResult made = ap::create_project(folder, "Villa");
  ASSERT_EQ(made.error, "");
  const std::string id = (*made.record)["id"].get<std::string>();
  ASSERT_EQ(ap::write_pointer(id, ap::rel_for(max_file(), folder)), std::optional<bool>(true));

  // Every scene camera gets an id and a record.
  const std::vector<SceneCamera> linked = link_cameras(folder);
  ASSERT_EQ(linked.size(), cameras().size());
  ASSERT_GE(linked.size(), 5u);
  Json project = *ap::read_project(folder).record;
  int refused = 0;
  for (const SceneCamera& c : linked) {
    EXPECT_EQ(project["cameras"][c.id]["name"], c.node->name);
    if (ap::camera_ai_id(orvex_appdata::_get_app_data(node_value(c.node))) != c.id) ++refused;
  }
  EXPECT_EQ(refused, 1);  // the demo keeps one camera whose stored data is corrupt: never overwritten
  // A second pass changes nothing.
  const long long rev = project["rev"].get<long long>();
  const std::vector<SceneCamera> again = link_cameras(folder);
  for (std::size_t i = 0; i < linked.size(); ++i) EXPECT_EQ(again[i].id, linked[i].id);
  EXPECT_EQ((*ap::read_project(folder).record)["rev"], rev);

  // A stand-in render of the first camera becomes its version 1, in use.
  const std::string render = path("render.png");
  standin::RenderRequest req;
  req.camera = linked[0].node->handle;
  req.width = 320;
  req.height = 180;
  req.output_file = render;
  ASSERT_TRUE(scene().render(req).written);
  ap::ImportOptions opts;
  opts.render = true;
  opts.source = "test_render";
  const ap::ImportResult imported = ap::import_image(folder, linked[0].id, render, opts);
  ASSERT_EQ(imported.error, "");
  EXPECT_EQ((*imported.version)["v"], 1);
  EXPECT_EQ((*imported.version)["file"].get<std::string>().rfind("v01_", 0), 0u);
  project = *ap::read_project(folder).record;
  EXPECT_EQ(project["cameras"][linked[0].id]["used"], 1);
  EXPECT_FALSE(ap::version_path(folder, project, linked[0].id, 1).empty());
  EXPECT_EQ(ap::same_image(folder, project, linked[0].id, render), 1);

  // The user's undo keeps the ids; save and reopen keep pointer and ids.
  scene().user_edit("Rename", [&] { scene().set_name(*linked[1].node, "Renamed"); });
  const std::vector<std::string> ids = stored_ids();
  while (scene().undo()) {
  }
  EXPECT_EQ(stored_ids(), ids);
  scene().save(max_file());
  scene().open(max_file());
  EXPECT_EQ(ap::resolve(max_file(), ap::read_pointer())["state"], "ok");
  const std::vector<SceneCamera> reopened = link_cameras(folder);
  ASSERT_EQ(reopened.size(), linked.size());
  for (std::size_t i = 0; i < linked.size(); ++i) EXPECT_EQ(reopened[i].id, linked[i].id);

  // Scene and project moved together: found where the pointer says.
  const std::string moved_dir = path("moved");
  fs::rename(scene_dir, moved_dir);
  scene().open(moved_dir + "/Villa.max");
  Json found = ap::resolve(max_file(), ap::read_pointer());
  EXPECT_EQ(found["state"], "ok");
  EXPECT_EQ(found["folder"], moved_dir + "/Villa_AI");

  // The project moved alone: the registry knows its new place.
  const std::string elsewhere = path("elsewhere_AI");
  fs::rename(moved_dir + "/Villa_AI", elsewhere);
  EXPECT_EQ(ap::resolve(max_file(), ap::read_pointer())["state"], "missing");
  ASSERT_TRUE(ap::registry_put(id, elsewhere));
  found = ap::resolve(max_file(), ap::read_pointer());
  EXPECT_EQ(found["state"], "moved");
  EXPECT_EQ(found["folder"], elsewhere);
}

}  // namespace
}  // namespace standin_test
