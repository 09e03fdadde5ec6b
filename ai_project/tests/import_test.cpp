// Image import into a camera record.
#include "ai_project/tests/aiproject_test_util.h"

#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_fileops.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {

using namespace orvex_aiproject;
using aiproject_test::kCamA;
using aiproject_test::kCamB;
using aiproject_test::stored_project;
using aiproject_test::version;
namespace fs = std::filesystem;
namespace pf = orx::platform;

const double kNow = 1741944600;  // a fixed moment; its local stamp is computed the same way

class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    store.put(stored_project(Json{
        {"cameras", {{kCamA, {{"name", "Hall"}, {"folder", "Hall"}, {"room", "aaaa0000"}}},
                     {kCamB, {{"name", "Bed"}, {"folder", "Bed"}, {"versions", Json::array({version(1), version(2), version(5)})}}}}},
        {"spaces", {{"aaaa0000", {{"name", "Hall"}}}}}}));
    orx_test::write_all(src.path("photo.PNG"), "png bytes");
  }
  std::vector<std::string> files(const std::string& cam) const {
    std::vector<std::string> out;
    const std::string dir = store.folder() + "/cameras/" + cam;
    if (fs::exists(dir))
      for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  Json cam(const std::string& id) const { return (*store.get())["cameras"][id]; }
  ImportOptions at_now() const {
    ImportOptions o;
    o.now = kNow;
    return o;
  }
  aiproject_test::FileStore store;
  orx_test::TempDir src{"src"};
  const std::string stamp = pf::local_text(kNow, "%Y%m%d_%H%M");
};

TEST_F(Import, RefusalsBeforeTheCopyWriteNothing) {
  orx_test::write_all(src.path("photo.gif"), "x");
  orx_test::write_all(src.path(".png"), "x");
  orx_test::write_all(src.path("noext"), "x");
  fs::create_directory(src.path("dir.png"));
  struct Case {
    std::string path, id, error;
  };
  for (const Case& c : {Case{src.path("photo.gif"), kCamA, "type"}, Case{src.path(".png"), kCamA, "type"},
                        Case{src.path("noext"), kCamA, "type"}, Case{src.path("dir.png"), kCamA, "missing"},
                        Case{"\\\\server\\share\\a.png", kCamA, "missing"}, Case{src.path("gone.png"), kCamA, "missing"},
                        Case{src.path("photo.PNG"), std::string(16, 'e'), "camera"}}) {
    const ImportResult r = import_image(store.folder(), c.id, c.path, at_now());
    EXPECT_EQ(r.error, c.error) << c.path;
    EXPECT_FALSE(r.version);
  }
  EXPECT_FALSE(fs::exists(store.folder() + "/cameras"));
  EXPECT_EQ(store.writes(), 0);
  std::string big(static_cast<std::size_t>(IMAGE_MAX_BYTES), 'x');
  orx_test::write_all(src.path("big.png"), big);
  EXPECT_EQ(import_image(store.folder(), kCamA, src.path("big.png"), at_now()).error, "");
  orx_test::write_all(src.path("big.png"), big + "x");
  EXPECT_EQ(import_image(store.folder(), kCamA, src.path("big.png"), at_now()).error, "too_large");
}

TEST_F(Import, FirstImageOfTheOnlyCameraOfASetBecomesItsAnchor) {
  ImportOptions o = at_now();
  o.prompt = std::string(5000, 'p');
  o.src_name = "photo.PNG";
  Json refs = Json::array();
  for (int i = 0; i < 12; ++i) refs.push_back(Json{{"cam", kCamB}, {"v", i + 1}});
  refs.push_back(Json{{"cam", "bad"}, {"v", 1}});
  o.refs = refs;
  const ImportResult r = import_image(store.folder(), kCamA, src.path("photo.PNG"), o);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ((*r.version)["v"], 1);
  EXPECT_EQ((*r.version)["file"], "v01_" + stamp + ".png");
  EXPECT_EQ((*r.version)["at"], static_cast<long long>(kNow));
  EXPECT_EQ((*r.version)["prompt"].get<std::string>().size(), 4000u);
  EXPECT_EQ((*r.version)["refs"].size(), 10u);
  EXPECT_EQ(files("Hall"), std::vector<std::string>{"v01_" + stamp + ".png"});
  EXPECT_EQ(orx_test::read_all(store.folder() + "/cameras/Hall/v01_" + stamp + ".png"), "png bytes");
  const Json c = cam(kCamA);
  EXPECT_EQ(c["used"], 1);
  EXPECT_EQ(c["anchor"], 1);
  EXPECT_EQ(c["anchor_at"], static_cast<long long>(kNow));
  EXPECT_EQ(c["anchor_img_at"], static_cast<long long>(kNow));
  // The second image in the same minute: the next number, no anchor change.
  const ImportResult second = import_image(store.folder(), kCamA, src.path("photo.PNG"), at_now());
  EXPECT_EQ((*second.version)["file"], "v02_" + stamp + ".png");
  EXPECT_EQ(cam(kCamA)["anchor"], 1);
  EXPECT_EQ(cam(kCamA)["used"], 2);
}

TEST_F(Import, NoAutomaticAnchorWhenAnyConditionFails) {
  for (int which = 0; which < 3; ++which) {
    store.put(stored_project(Json{{"cameras", {{kCamA, {{"name", "Hall"}, {"folder", "Hall"}, {"room", "aaaa0000"}}}}},
                                  {"spaces", {{"aaaa0000", {{"name", "Hall"}}}}}}));
    ImportOptions o = at_now();
    o.doubt = which == 0;
    o.render = which == 1;
    o.auto_anchor = which != 2;
    ASSERT_EQ(import_image(store.folder(), kCamA, src.path("photo.PNG"), o).error, "");
    EXPECT_EQ(cam(kCamA)["anchor"], 0) << which;
  }
  const Json two_in_set{{"cameras", {{kCamA, {{"room", "aaaa0000"}}}, {kCamB, {{"room", "aaaa0000"}}}}},
                        {"spaces", {{"aaaa0000", Json::object()}}}};
  EXPECT_FALSE(alone_in_room(two_in_set, kCamA));
  EXPECT_TRUE(alone_in_room(Json{{"cameras", {{kCamA, {{"room", "aaaa0000"}}}}}, {"spaces", {{"aaaa0000", Json::object()}}}}, kCamA));
  EXPECT_FALSE(alone_in_room(Json{{"cameras", {{kCamA, {{"room", "bbbb0000"}}}}}, {"spaces", Json::object()}}, kCamA));
  EXPECT_FALSE(alone_in_room(Json{{"cameras", Json::object()}}, kCamA));
}

TEST_F(Import, RenderResultsKeepTheImageInUse) {
  ImportOptions flow = at_now();
  flow.maker = "flow";
  ImportResult r = import_image(store.folder(), kCamB, src.path("photo.PNG"), flow);
  EXPECT_EQ((*r.version)["v"], 6);
  EXPECT_EQ((*r.version)["file"], "v06_" + stamp + ".png");
  EXPECT_EQ(cam(kCamB)["used"], 5);  // the image shown so far stays in use
  r = import_image(store.folder(), kCamA, src.path("photo.PNG"), flow);
  EXPECT_EQ(cam(kCamA)["used"], 1);  // a first image is in use at once
}

TEST_F(Import, NumbersRunOutAtTheLimitAndTakenNamesGetASuffix) {
  Json versions = Json::array({version(999)});
  store.put(stored_project(Json{{"cameras", {{kCamA, {{"name", "Hall"}, {"folder", "Hall"}, {"versions", versions}}}}}}));
  EXPECT_EQ(import_image(store.folder(), kCamA, src.path("photo.PNG"), at_now()).error, "camera");
  EXPECT_TRUE(files("Hall").empty());
  store.put(stored_project(Json{{"cameras", {{kCamA, {{"name", "Hall"}, {"folder", "Hall"}, {"versions", Json::array({version(99)})}}}}}}));
  fs::create_directories(store.folder() + "/cameras/Hall");
  orx_test::write_all(store.folder() + "/cameras/Hall/v100_" + stamp + ".png", "left over");
  const ImportResult r = import_image(store.folder(), kCamA, src.path("photo.PNG"), at_now());
  EXPECT_EQ((*r.version)["file"], "v100_" + stamp + "_2.png");
  EXPECT_EQ(orx_test::read_all(store.folder() + "/cameras/Hall/v100_" + stamp + ".png"), "left over");
}

TEST_F(Import, AFailedProjectWriteLeavesNoOrphanAndAFailedCopyOrMoveIsWrite) {
  pf::set_file_faults_for_tests([](pf::FileOp op, const std::string& path) {
    return op == pf::FileOp::rename && path.ends_with("project.json") ? EIO : 0;
  });
  EXPECT_EQ(import_image(store.folder(), kCamA, src.path("photo.PNG"), at_now()).error, "write");
  EXPECT_TRUE(files("Hall").empty());
  pf::set_file_faults_for_tests([](pf::FileOp op, const std::string& path) {
    return op == pf::FileOp::fsync && path.find(".import_") != std::string::npos ? ENOSPC : 0;
  });
  EXPECT_EQ(import_image(store.folder(), kCamA, src.path("photo.PNG"), at_now()).error, "write");
  EXPECT_TRUE(files("Hall").empty());
  pf::set_file_faults_for_tests([](pf::FileOp op, const std::string& path) {
    return op == pf::FileOp::rename && path.find("/cameras/") != std::string::npos ? EACCES : 0;
  });
  EXPECT_EQ(import_image(store.folder(), kCamA, src.path("photo.PNG"), at_now()).error, "write");
  EXPECT_TRUE(files("Hall").empty());
  pf::set_file_faults_for_tests({});
  EXPECT_TRUE(cam(kCamA)["versions"].empty());
}

}  // namespace
