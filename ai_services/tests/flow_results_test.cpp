// Result images, markers, ready and held jobs, bridge copies, and hostile job ids.
#include "flow_fixture.h"
#include "test_json.h"

#include "platform/orx_platform_clock.h"

#include <gmock/gmock.h>

#include <unistd.h>

namespace fs = std::filesystem;
using orvex_flow::Json;
using orx_test::read_all;
using ::testing::ElementsAre;

namespace flow_test {
namespace {

using orx_test::obj;

class FlowResults : public FlowTest {
 protected:
  std::string out(const std::string& id, const std::string& name = "") const {
    return flow("out/" + id + (name.empty() ? "" : "/" + name));
  }
  // A file of `size` bytes under out/<id>/.
  std::string image(const std::string& id, const std::string& name, std::size_t size = 4) {
    return put("out/" + id + "/" + name, std::string(size, 'x'));
  }
  void ev(const std::string& id, const std::string& kind, Json fields = Json::object()) {
    ASSERT_TRUE(orvex_flow::append_job_event(id, fields, kind));
  }
  // A job of project `key`, created at `created`, done with `images`.
  void done_job(const std::string& id, const std::string& key, double created, const std::vector<std::string>& images) {
    ASSERT_TRUE(orvex_flow::write_job(id, key, nullptr, "x", nullptr, {.now = created}));
    ev(id, "done", obj({{"images", images}}));
  }
};

TEST_F(FlowResults, PartialImagesFolderFixture) {
  const std::string id = "j1";
  image(id, "03.png");
  image(id, "01.png");
  image(id, "02.png", 0);
  for (const char* n : {"1.png", "001.png", "05.PNG", "01_orxframe.png", "imported.json", "04.png.part", "06.png.tmp"})
    image(id, n);
  fs::create_directories(out(id, "_bridge"));
  EXPECT_THAT(orvex_flow::partial_images(id), ElementsAre(out(id, "01.png"), out(id, "03.png")));
  EXPECT_TRUE(orvex_flow::partial_images("j2").empty());
  EXPECT_TRUE(reported("flow.partial_images", true));
  EXPECT_TRUE(orvex_flow::arrived_images("j2").empty());
}

TEST_F(FlowResults, PartNamesAreTheExactForm) {
  for (const char* ok : {"01.png", "99.png"}) EXPECT_TRUE(orvex_flow::_part_name(ok));
  for (const char* bad : {"1.png", "001.png", "01.PNG", "01_orxframe.png", "01.png.tmp", "01.png.part", "01.png\n"})
    EXPECT_FALSE(orvex_flow::_part_name(bad)) << bad;
}

TEST_F(FlowResults, ArrivedImagesNeedADownloadEventAndAFile) {
  const std::string id = "j1";
  for (const char* n : {"00.png", "01.png", "02.png", "03.png"}) image(id, n);
  ev(id, "progress", obj({{"stage", "download"}, {"n", 1}}));
  ev(id, "progress", obj({{"stage", "download"}, {"n", "3"}}));
  ev(id, "progress", obj({{"stage", "download"}, {"n", "x"}}));
  ev(id, "progress", obj({{"stage", "making"}, {"n", 2}}));
  ev(id, "sent", obj({{"n", 2}}));
  EXPECT_THAT(orvex_flow::arrived_images(id), ElementsAre(out(id, "01.png"), out(id, "03.png")));
  ev(id, "progress", obj({{"stage", "download"}}));  // no n: counts as 0
  EXPECT_THAT(orvex_flow::arrived_images(id), ElementsAre(out(id, "00.png"), out(id, "01.png"), out(id, "03.png")));
}

TEST_F(FlowResults, ImageIndexAndDoneData) {
  EXPECT_EQ(orvex_flow::image_index("/a/b/07.png"), 7);
  EXPECT_EQ(orvex_flow::image_index("C:\\x\\07.png"), 7);
  EXPECT_EQ(orvex_flow::image_index("07"), 0);
  EXPECT_EQ(orvex_flow::image_index("7a.png"), 0);
  EXPECT_EQ(orvex_flow::image_index(""), 0);
  EXPECT_EQ(orvex_flow::image_index("123.png"), 12);

  const std::string a = image("j", "01.png");
  EXPECT_THAT(orvex_flow::result_images(obj({{"images", Json::array({a, out("j", "09.png"), 5, a})}})),
              ElementsAre(a, a));
  for (const Json& odd : {Json(), Json::array({a}), Json("text")}) {
    EXPECT_TRUE(orvex_flow::result_images(odd).empty());
    EXPECT_FALSE(orvex_flow::result_doubt(odd));
  }
  EXPECT_TRUE(orvex_flow::result_doubt(obj({{"doubt", true}})));
  for (const Json& d : {Json(1), Json("true"), Json(false)}) EXPECT_FALSE(orvex_flow::result_doubt(obj({{"doubt", d}})));
  EXPECT_FALSE(orvex_flow::result_doubt(Json::object()));
}

TEST_F(FlowResults, MarkImported) {
  EXPECT_FALSE(orvex_flow::is_imported("j"));
  EXPECT_TRUE(orvex_flow::mark_imported("j", 0));
  EXPECT_EQ(read_all(out("j", "imported.json")), "{\n \"id\": \"j\",\n \"at\": 0.0\n}");
  EXPECT_TRUE(orvex_flow::is_imported("j"));
  const double before = orx::platform::wall_now();
  EXPECT_TRUE(orvex_flow::mark_imported("j"));
  EXPECT_GE(orvex_flow::_read_json(out("j", "imported.json"))["at"].get<double>(), before - 1);
  EXPECT_FALSE(orvex_flow::mark_imported("k", "abc"));
  EXPECT_FALSE(fs::exists(out("k")));
  EXPECT_TRUE(reported("flow.mark_imported", false));
}

TEST_F(FlowResults, HeldMarker) {
  EXPECT_EQ(orvex_flow::held_path(std::to_string(7)), flow("out/7/region.json"));
  EXPECT_FALSE(orvex_flow::is_held("7"));
  fs::create_directories(out("7", "region.json"));
  EXPECT_FALSE(orvex_flow::is_held("7"));  // a folder does not count
  fs::remove(out("7", "region.json"));
  put("out/7/region.json", "{}");
  EXPECT_TRUE(orvex_flow::is_held("7"));
}

// ---- Ready and held jobs ---------------------------------------------------------------------

TEST_F(FlowResults, ReadyJobsLeaveOutEveryJobThatDoesNotWait) {
  const std::string img = image("ready", "01.png");
  done_job("ready", "K", 5, {img});
  done_job("other", "OTHER", 1, {img});
  done_job("imported", "K", 1, {img});
  orvex_flow::mark_imported("imported", 1);
  done_job("held", "K", 1, {img});
  put("out/held/region.json", "{}");
  orvex_flow::write_job("running", "K", nullptr, "x", nullptr);
  ev("running", "accepted");
  orvex_flow::write_job("failed", "K", nullptr, "x", nullptr);
  ev("failed", "error", obj({{"code", "quota"}}));
  done_job("gone", "K", 1, {out("gone", "01.png")});
  const std::string a = image("two", "01.png"), b = image("two", "03.png");
  done_job("two", "K", 3, {a, out("two", "02.png"), b});

  auto ready = orvex_flow::ready_jobs("K");
  ASSERT_EQ(ready.size(), 2u);
  EXPECT_EQ(ready[0].first["id"], "two");
  EXPECT_THAT(ready[0].second, ElementsAre(a, b));
  EXPECT_EQ(ready[1].first["id"], "ready");

  auto held = orvex_flow::held_jobs("K");
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0]["id"], "held");
  orvex_flow::mark_imported("held", 1);
  EXPECT_EQ(orvex_flow::held_jobs("K").size(), 1u);  // held and imported: still held
}

TEST_F(FlowResults, ReadyJobsSortStablyByCreated) {
  const std::string img = image("x", "01.png");
  for (const auto& [id, created] : std::vector<std::pair<std::string, Json>>{
           {"c300", 300}, {"c100", 100}, {"c200", 200}, {"t250", "250"}, {"bad", "soon"}}) {
    put("jobs/" + id + ".json", orx::dumps(obj({{"id", id}, {"project_key", "K"}, {"created", created}})));
    ev(id, "done", obj({{"images", Json::array({img})}}));
  }
  std::vector<std::string> order;
  for (const auto& [job, images] : orvex_flow::ready_jobs("K")) order.push_back(job["id"]);
  EXPECT_THAT(order, ElementsAre("bad", "c100", "c200", "t250", "c300"));
}

TEST_F(FlowResults, EmptyKeysAndMissingFolders) {
  EXPECT_TRUE(orvex_flow::ready_jobs("").empty());
  EXPECT_TRUE(orvex_flow::held_jobs("").empty());
  EXPECT_TRUE(reports_.empty());  // nothing was read
  EXPECT_TRUE(orvex_flow::ready_jobs("K").empty());
  EXPECT_TRUE(orvex_flow::held_jobs("K").empty());
  EXPECT_EQ(count_reports("flow.ready_jobs"), 1);
  EXPECT_EQ(count_reports("flow.held_jobs"), 1);
  put("jobs/a.json", "{\"id\": \"b\", \"project_key\": \"K\"}");
  put("out/a/region.json", "{}");
  EXPECT_TRUE(orvex_flow::held_jobs("K").empty());
}

TEST(FlowNumber, Table) {
  EXPECT_EQ(orvex_flow::_number(12.5), 12.5);
  EXPECT_EQ(orvex_flow::_number("12.5"), 12.5);
  EXPECT_EQ(orvex_flow::_number(" 12.5 "), 12.5);
  EXPECT_EQ(orvex_flow::_number("1e3"), 1000.0);
  EXPECT_EQ(orvex_flow::_number(true), 1.0);
  for (const Json& z : {Json(), Json(""), Json::array({1}), Json("abc")}) EXPECT_EQ(orvex_flow::_number(z), 0.0);
}

// ---- Bridge copies ------------------------------------------------------------------------------

class FlowCopies : public FlowResults {
 protected:
  std::string copies(const std::string& id) const { return out(id, "_bridge"); }
  void fill(const std::string& id, std::vector<std::size_t> sizes) {
    fs::create_directories(copies(id));
    int k = 0;
    for (auto s : sizes) orx_test::write_all(copies(id) + "/f" + std::to_string(k++), std::string(s, 'c'));
  }
};

TEST_F(FlowCopies, RefusedJobsTouchNothing) {
  fill("j", {10});
  EXPECT_EQ(orvex_flow::drop_bridge_copies("j"), std::make_pair(0LL, 0LL));  // not imported
  orvex_flow::mark_imported("j", 1);  // drops the copies right away
  EXPECT_FALSE(fs::exists(copies("j")));
  fill("j", {10});
  put("out/j/region.json", "{}");
  EXPECT_EQ(orvex_flow::drop_bridge_copies("j"), std::make_pair(0LL, 0LL));  // held
  fs::remove(out("j", "region.json"));
  EXPECT_EQ(orvex_flow::drop_bridge_copies("j"), std::make_pair(1LL, 10LL));
  for (const char* bad : {"", "..", "a/b", "a\\b", "a.b"})
    EXPECT_EQ(orvex_flow::drop_bridge_copies(bad), std::make_pair(0LL, 0LL)) << bad;
}

TEST_F(FlowCopies, FilesGoLinksAndFoldersStay) {
  orvex_flow::mark_imported("j", 1);
  reports_.clear();
  EXPECT_EQ(orvex_flow::drop_bridge_copies("j"), std::make_pair(0LL, 0LL));  // no copies folder
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_TRUE(reports_[0].gone_ok);

  fill("j", {10, 20});
  fs::create_directories(copies("j") + "/sub");
  orx_test::write_all(copies("j") + "/sub/inner", "i");
  const std::string canary = put("canary.txt", "alive");
  fs::create_symlink(canary, copies("j") + "/link");
  EXPECT_EQ(orvex_flow::drop_bridge_copies("j"), std::make_pair(2LL, 30LL));
  EXPECT_TRUE(fs::exists(copies("j") + "/sub/inner"));
  EXPECT_TRUE(fs::is_symlink(copies("j") + "/link"));
  EXPECT_EQ(read_all(canary), "alive");

  fs::remove_all(copies("j"));
  fill("j", {10, 20});
  EXPECT_EQ(orvex_flow::drop_bridge_copies("j"), std::make_pair(2LL, 30LL));
  EXPECT_FALSE(fs::exists(copies("j")));
}

TEST_F(FlowCopies, LinkedFoldersAreLeftAlone) {
  const std::string elsewhere = dir_.path("elsewhere");
  fs::create_directories(elsewhere);
  orx_test::write_all(elsewhere + "/precious", "keep");
  orvex_flow::mark_imported("j", 1);
  fs::create_directory_symlink(elsewhere, copies("j"));
  EXPECT_EQ(orvex_flow::drop_bridge_copies("j"), std::make_pair(0LL, 0LL));
  fs::create_directories(flow("out"));
  fs::create_directory_symlink(elsewhere, out("k"));
  fs::create_directories(elsewhere + "/_bridge");
  orx_test::write_all(elsewhere + "/imported.json", "{}");
  orx_test::write_all(elsewhere + "/_bridge/x", "keep");
  EXPECT_EQ(orvex_flow::drop_bridge_copies("k"), std::make_pair(0LL, 0LL));
  EXPECT_EQ(read_all(elsewhere + "/precious"), "keep");
  EXPECT_EQ(read_all(elsewhere + "/_bridge/x"), "keep");
}

TEST_F(FlowCopies, CleanImported) {
  orvex_flow::mark_imported("b", 1);
  orvex_flow::mark_imported("a", 1);
  fill("b", {100, 100, 100});
  fill("a", {50});
  fill("c", {7});
  fs::create_directories(copies("e"));
  orvex_flow::mark_imported("e", 1);  // removes e's empty copies folder already
  fs::create_directories(copies("e"));

  EXPECT_EQ(orvex_flow::clean_imported([&] { return false; }), std::make_tuple(0LL, 0LL, 0LL));
  EXPECT_TRUE(fs::exists(copies("a")));
  int n = 0;
  EXPECT_EQ(orvex_flow::clean_imported([&] { return n++ == 0; }), std::make_tuple(1LL, 1LL, 50LL));  // a only
  fill("a", {50});
  EXPECT_EQ(orvex_flow::clean_imported(), std::make_tuple(2LL, 4LL, 350LL));
  EXPECT_TRUE(fs::exists(copies("c")));
  EXPECT_FALSE(fs::exists(copies("e")));  // empty: removed, not counted
}

TEST_F(FlowCopies, MissingOutFolder) {
  EXPECT_EQ(orvex_flow::clean_imported(), std::make_tuple(0LL, 0LL, 0LL));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].tag, "flow.clean_imported");
  EXPECT_TRUE(reports_[0].gone_ok);
}

// ---- Hostile ids --------------------------------------------------------------------------------

TEST_F(FlowResults, HostileIdsNeverWriteOrDeleteOutsideTheirFolder) {
  const std::string canary = dir_.path("Orvex/canary");
  fs::create_directories(flow("out"));
  orx_test::write_all(canary, "alive");
  fs::create_symlink(canary, flow("out/linked"));
  for (const char* bad : {"../x", "a/b", "..", "../..", "/tmp", "x\\..\\..", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(orvex_flow::mark_imported(bad, 1));
    EXPECT_FALSE(orvex_flow::write_job(bad, "k", nullptr, "x", nullptr));
    EXPECT_FALSE(orvex_flow::append_job_event(bad, Json::object(), "accepted"));
    EXPECT_EQ(orvex_flow::drop_bridge_copies(bad), std::make_pair(0LL, 0LL));
    EXPECT_EQ(orvex_flow::held_path(bad), "");
    EXPECT_EQ(orvex_flow::pad_path(bad), "");
    EXPECT_FALSE(orvex_flow::is_imported(bad));
    EXPECT_TRUE(orvex_flow::partial_images(bad).empty());
  }
  EXPECT_EQ(read_all(canary), "alive");
  std::vector<std::string> above;
  for (const auto& e : fs::directory_iterator(dir_.path("Orvex"))) above.push_back(e.path().filename().string());
  EXPECT_THAT(above, ::testing::UnorderedElementsAre("canary", "flow"));
  std::vector<std::string> in_out;
  for (const auto& e : fs::directory_iterator(flow("out"))) in_out.push_back(e.path().filename().string());
  EXPECT_THAT(in_out, ElementsAre("linked"));
}

}  // namespace
}  // namespace flow_test
