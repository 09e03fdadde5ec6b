// The scene pointer's cleaning and finding a scene's project (no host here).
#include "ai_project/tests/aiproject_test_util.h"

#include "platform/orx_platform_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;
namespace pf = orx::platform;
namespace fs = std::filesystem;

class Locate : public ::testing::Test {
 protected:
  Locate() {
    pf::set_env_for_tests([this](const std::string& n) -> std::optional<std::string> {
      if (n == "LOCALAPPDATA") return home.path();
      return std::nullopt;
    });
    pf::set_free_bytes_for_tests([](const std::string&) { return 1LL << 40; });
  }
  ~Locate() override {
    pf::set_env_for_tests({});
    pf::set_free_bytes_for_tests({});
  }
  std::string make(const std::string& folder) {
    const ProjectResult r = create_project(folder, "Villa");
    return (*r.record)["id"].get<std::string>();
  }
  orx_test::TempDir home{"home"}, jobs{"jobs"};
  std::string scene() const { return jobs.path("Villa.max"); }
};

TEST_F(Locate, PointersCleanToIdAndSafeRel) {
  const std::string id(32, 'a');
  EXPECT_EQ(clean_pointer(J(R"("text")")), Json::object());
  EXPECT_EQ(clean_pointer(Json{{"id", std::string(31, 'a')}}), Json::object());
  EXPECT_EQ(clean_pointer(Json{{"id", std::string(33, 'a')}}), Json::object());
  EXPECT_EQ(clean_pointer(Json{{"id", " " + std::string(32, 'A') + " "}, {"rel", "AI/Villa"}}),
            (Json{{"id", id}, {"rel", "AI\\Villa"}}));
  EXPECT_EQ(clean_pointer(Json{{"id", id}, {"rel", "..\\Other"}}), (Json{{"id", id}, {"rel", ""}}));
  EXPECT_EQ(rel_folder("/jobs", "AI\\Villa"), "/jobs/AI/Villa");
  pf::set_os_profile_for_tests(pf::OsProfile::windows);
  EXPECT_EQ(rel_folder("D:\\Jobs", "AI\\Villa"), "D:\\Jobs\\AI\\Villa");
  pf::set_os_profile_for_tests(std::nullopt);
}

TEST_F(Locate, WithoutAPointerTheDefaultFolderIsOffered) {
  EXPECT_EQ(resolve("", Json{{"id", std::string(32, 'a')}}), J(R"({"state": "unsaved"})"));
  const std::string def = jobs.path("Villa_AI");
  EXPECT_EQ(resolve(scene(), "text"), (Json{{"state", "none"}, {"default", def}}));
  const std::string id = make(def);
  Json r = resolve(scene(), Json{{"id", std::string(31, 'a')}});
  EXPECT_EQ(r["state"], "found");
  EXPECT_EQ(r["found"]["id"], id);
  EXPECT_EQ(r["found"]["images"], 0);
  EXPECT_GT(r["found"]["time"].get<double>(), 1e9);
  orx_test::write_all(def + "/project.json", "{broken");
  EXPECT_EQ(resolve(scene(), Json())["state"], "none");
  EXPECT_EQ(resolve("//server/share/Villa.max", Json())["state"], "network");
}

TEST_F(Locate, OkMovedAndMissing) {
  const std::string folder = jobs.path("AI/Villa");
  const std::string id = make(folder);
  const Json pointer{{"id", id}, {"rel", "AI\\Villa"}};
  EXPECT_EQ(resolve(scene(), pointer), (Json{{"state", "ok"}, {"folder", folder}, {"id", id}}));

  // Scene and project moved together: still "ok", and the registry learns the new place.
  orx_test::TempDir elsewhere("moved");
  fs::create_directories(elsewhere.path("AI"));
  fs::rename(folder, elsewhere.path("AI/Villa"));
  const std::string moved_scene = elsewhere.path("Villa.max");
  EXPECT_EQ(resolve(moved_scene, pointer)["state"], "ok");
  EXPECT_EQ(registry_get(id), elsewhere.path("AI/Villa"));
  // The scene alone goes back: the registry finds the project; the pointer is left alone.
  const Json r = resolve(scene(), pointer);
  EXPECT_EQ(r, (Json{{"state", "moved"}, {"folder", elsewhere.path("AI/Villa")}, {"id", id}, {"expected", folder}}));
  // A climbing rel keeps the id and asks the registry with no expected folder.
  EXPECT_EQ(resolve(scene(), Json{{"id", id}, {"rel", "..\\x"}})["expected"], "");
  // The folder at rel holds another project, and the registry does not know the id.
  make(folder);
  const std::string unknown(32, 'e');
  EXPECT_EQ(resolve(scene(), Json{{"id", unknown}, {"rel", "AI\\Villa"}}),
            (Json{{"state", "missing"}, {"id", unknown}, {"expected", folder}}));
}

TEST_F(Locate, FoundSummaryCountsVersions) {
  const std::string folder = jobs.path("P");
  make(folder);
  update_project(folder, [](Json& rec) {
    rec["cameras"]["aaaaaaaaaaaaaaaa"] = Json{{"name", "A"}, {"versions", Json::array({aiproject_test::version(1), aiproject_test::version(2), aiproject_test::version(3)})}};
    rec["cameras"]["bbbbbbbbbbbbbbbb"] = Json{{"name", "B"}};
    return true;
  });
  const std::optional<Json> s = found_summary(folder);
  ASSERT_TRUE(s);
  EXPECT_EQ((*s)["images"], 3);
  EXPECT_EQ((*s)["name"], "Villa");
  EXPECT_FALSE(found_summary(jobs.path("nothing")));
  EXPECT_FALSE(found_summary(""));
}

TEST(AiProjectPointerHostless, HostCallsAnswerTheirPlainResults) {
  if (HAS_MAX()) GTEST_SKIP() << "a host is present";
  EXPECT_EQ(read_pointer(), Json::object());
  EXPECT_FALSE(write_pointer(std::string(32, 'a'), "AI").has_value());
  EXPECT_FALSE(mark_scene_changed());
}

}  // namespace
