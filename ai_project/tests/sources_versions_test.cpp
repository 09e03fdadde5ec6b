// Prompt source images in the camera's "_src" folder, and version list edits.
#include "sets_fixture.h"

#include "core/orx_error.h"
#include "platform/orx_platform_clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace pf = orx::platform;
using namespace orvex_aiproject;
using namespace aiproject_test;
using ::testing::ElementsAre;

// Local time is UTC in these tests.
struct Utc {
  Utc() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
};

constexpr double kTen = 1700042400;  // 2023-11-15 10:00:00 UTC

class PromptSources : public ::testing::Test {
 protected:
  Utc utc;
  FixtureStore store;
  std::string src_dir() const { return store.folder() + "/cameras/a/_src"; }
  Json data() const { return store.data(); }
};

TEST_F(PromptSources, SaveNamesAndFinds) {
  const std::string f = store.folder();
  EXPECT_EQ(save_prompt_source(f, kCamA, ""), std::make_pair(std::string(), std::string("missing")));
  EXPECT_FALSE(fs::exists(src_dir()));
  EXPECT_EQ(save_prompt_source(f, "ffffffffffffffff", "img").second, "camera");
  EXPECT_EQ(save_prompt_source(f, kCamA, "img", ".JPG", kTen).first, "src_20231115_100000.jpg");
  EXPECT_EQ(save_prompt_source(f, kCamA, "img", "jpg", kTen).first, "src_20231115_100000_2.jpg");
  EXPECT_EQ(save_prompt_source(f, kCamA, "img", ".jpg", kTen).first, "src_20231115_100000_3.jpg");
  EXPECT_EQ(save_prompt_source(f, kCamA, "img", ".webp", kTen + 5).first, "src_20231115_100005.webp");
  {
    FixedClock clock(kTen + 60);
    EXPECT_EQ(save_prompt_source(f, kCamA, "img", ".png", 0).first, "src_20231115_100100.png");
  }
  EXPECT_EQ(orx_test::read_all(src_dir() + "/src_20231115_100000_2.jpg"), "img");
  for (const auto& e : fs::directory_iterator(src_dir())) EXPECT_FALSE(e.path().string().ends_with(".tmp"));

  const Json d = data();
  const std::string full = src_dir() + "/src_20231115_100000.jpg";
  EXPECT_EQ(prompt_source_path(f, d, kCamA, Json("src_20231115_100000.jpg")), full);
  EXPECT_EQ(prompt_source_path(f, d, kCamA, Json("x/y\\src_20231115_100000.jpg")), full);
  EXPECT_EQ(prompt_source_path(f, d, kCamA, Json("nothing.jpg")), "");
  EXPECT_EQ(prompt_source_path(f, d, kCamA, Json("..")), "");
  EXPECT_EQ(prompt_source_path(f, Json(), kCamA, Json("src_20231115_100000.jpg")), "");

  EXPECT_EQ(source_before(f, d, kCamA, kTen + 3), src_dir() + "/src_20231115_100000_3.jpg");
  EXPECT_EQ(source_before(f, d, kCamA, kTen + 4), src_dir() + "/src_20231115_100005.webp");  // one second of slack
  EXPECT_EQ(source_before(f, d, kCamA, kTen - 1), src_dir() + "/src_20231115_100000_3.jpg");
  EXPECT_EQ(source_before(f, d, kCamA, kTen - 2), "");
  EXPECT_EQ(source_before(f, d, kCamA, 0), "");
  EXPECT_EQ(source_before(f, d, kCamB, kTen), "");
}

TEST_F(PromptSources, SourceBeforeSkipsWhatIsNoSource) {
  const std::string f = store.folder();
  fs::create_directories(src_dir());
  for (const char* name : {"src_20231315_100000.jpg", "src_20231115_100001.gif", "x_20231115_100001.jpg",
                           "src_20231115_100002.jpg.tmp", "src_20231115_100002.jpg.1a2b3c4d.tmp"})
    orx_test::write_all(src_dir() + "/" + name, "x");
  EXPECT_EQ(source_before(f, data(), kCamA, kTen + 100), "");
  orx_test::write_all(src_dir() + "/src_20231115_095959.PNG", "x");
  EXPECT_EQ(source_before(f, data(), kCamA, kTen + 100), src_dir() + "/src_20231115_095959.PNG");
}

TEST_F(PromptSources, ANameTakenMeanwhileIsNeverOverwritten) {
  const std::string f = store.folder();
  // Another writer saves under the free name between the name test and the rename.
  const std::string first = src_dir() + "/src_20231115_100000.jpg";
  pf::set_file_faults_for_tests([&](pf::FileOp op, const std::string& path) {
    if (op == pf::FileOp::fsync && path.ends_with(".tmp") && !fs::exists(first)) orx_test::write_all(first, "theirs");
    return 0;
  });
  const auto [name, error] = save_prompt_source(f, kCamA, "mine", ".jpg", kTen);
  pf::set_file_faults_for_tests({});
  EXPECT_EQ(error, "");
  EXPECT_EQ(name, "src_20231115_100000_2.jpg");
  EXPECT_EQ(orx_test::read_all(first), "theirs");
  EXPECT_EQ(orx_test::read_all(src_dir() + "/" + name), "mine");
  for (const auto& e : fs::directory_iterator(src_dir())) EXPECT_FALSE(e.path().string().ends_with(".tmp"));
}

TEST_F(PromptSources, AFailedWriteIsLoggedAndLeavesNoTemporaryFile) {
  const int logged = log_count("AI prompt source not copied");
  pf::set_file_faults_for_tests([](pf::FileOp op, const std::string&) { return op == pf::FileOp::rename ? EIO : 0; });
  EXPECT_EQ(save_prompt_source(store.folder(), kCamA, "img", ".jpg", kTen).second, "write");
  pf::set_file_faults_for_tests({});
  EXPECT_EQ(log_count("AI prompt source not copied"), logged + 1);
  EXPECT_TRUE(fs::is_empty(src_dir()));
  orx::platform::set_free_bytes_for_tests([](const std::string&) { return 1024LL; });
  EXPECT_EQ(save_prompt_source(store.folder(), kCamA, "img", ".jpg", kTen).second, "space");
  orx::platform::set_free_bytes_for_tests([](const std::string&) { return 1LL << 40; });
}

TEST_F(PromptSources, ALinkedSourceFolderIsNeitherWrittenNorReturned) {
  const std::string f = store.folder();
  orx_test::TempDir outside{"outside"};
  orx_test::write_all(outside.path("src_20231115_100000.jpg"), "secret");
  fs::create_directories(store.folder() + "/cameras/a");
  fs::create_directory_symlink(outside.path(), src_dir());
  EXPECT_EQ(save_prompt_source(f, kCamA, "img", ".jpg", kTen).second, "space");
  EXPECT_EQ(fs::directory_iterator(outside.path()) != fs::directory_iterator(), true);
  EXPECT_FALSE(fs::exists(outside.path("src_20231115_100000_2.jpg")));
  EXPECT_EQ(prompt_source_path(f, data(), kCamA, Json("src_20231115_100000.jpg")), "");
  EXPECT_EQ(source_before(f, data(), kCamA, kTen), "");

  // A linked file inside a real folder is not returned either.
  fs::remove(src_dir());
  fs::create_directories(src_dir());
  fs::create_symlink(outside.path("src_20231115_100000.jpg"), src_dir() + "/src_20231115_100000.jpg");
  EXPECT_EQ(prompt_source_path(f, data(), kCamA, Json("src_20231115_100000.jpg")), "");
  EXPECT_EQ(source_before(f, data(), kCamA, kTen), "");
}

TEST(VersionEdits, DropAndPutBack) {
  FixtureStore store;
  const std::string f = store.folder();
  long long rev = store.rev();
  EXPECT_EQ(drop_version(f, kCamA, Json(2)).made, Json::object());  // the anchor image
  EXPECT_EQ(drop_version(f, kCamA, Json(9)).made, Json::object());
  EXPECT_EQ(store.rev(), rev);
  // C: versions 1, 2, 4, no anchor, no used: 4 is current.
  const WriteResult<Json> dropped = drop_version(f, kCamC, Json(4));
  EXPECT_EQ(dropped.made["version"]["file"], "c4.png");
  EXPECT_EQ(dropped.made["used"], 0);
  EXPECT_EQ(store.data()["cameras"][kCamC]["used"], 2);
  drop_version(f, kCamC, Json(1));  // neither current nor used
  EXPECT_EQ(store.data()["cameras"][kCamC]["used"], 2);
  // B's used version goes; the last one left was it: used becomes 0.
  EXPECT_EQ(drop_version(f, kCamB, Json(1)).made["used"], 1);
  EXPECT_EQ(store.data()["cameras"][kCamB]["used"], 0);

  EXPECT_EQ(put_version_back(f, kCamC, Json{{"v", 2}, {"file", "c2.png"}}).error, "taken");
  EXPECT_EQ(put_version_back(f, "gone", dropped.made["version"]).error, "camera");
  EXPECT_EQ(put_version_back(f, kCamC, Json{{"v", 3}}).error, "camera");
  EXPECT_EQ(put_version_back(f, kCamC, Json{{"v", 1}, {"file", "c1.png"}}, 9).error, "");
  EXPECT_EQ(store.data()["cameras"][kCamC]["used"], 2);  // 9 is not in the list
  EXPECT_EQ(put_version_back(f, kCamC, dropped.made["version"], 4).error, "");
  Json c = store.data()["cameras"][kCamC];
  std::vector<long long> vs;
  for (const Json& v : c["versions"]) vs.push_back(v["v"]);
  EXPECT_THAT(vs, ElementsAre(1, 2, 4));
  EXPECT_EQ(c["used"], 4);
}

TEST(VersionEdits, RekeyViews) {
  FixtureStore store;
  const std::string f = store.folder();
  Json d = *store.get();
  d["cameras"][kCamC]["versions"][2]["refs"] = Json::array({Json{{"cam", kCamA}, {"v", 2}}, Json{{"cam", kCamD}, {"v", 1}}});
  d["cameras"][kCamB]["versions"][0]["refs"] = Json::array({Json{{"cam", kCamA}, {"v", 2}}});
  store.put(d);
  const std::pair<std::string, long long> old_key{kCamA, 2}, new_key{kCamB, 1};
  const auto r = rekey_views(f, {kCamA, kCamB, kCamC, kCamD}, old_key, new_key);
  EXPECT_THAT(r.made, ElementsAre(std::make_pair(kCamA, 2LL), std::make_pair(kCamB, 1LL), std::make_pair(kCamC, 4LL)));
  const Json data = store.data();
  EXPECT_EQ(data["cameras"][kCamA]["versions"][1]["refs"], J(R"([{"cam": "bbbbbbbbbbbbbbbb", "v": 1}])"));
  EXPECT_EQ(data["cameras"][kCamB]["versions"][0]["refs"], Json::array());
  EXPECT_EQ(data["cameras"][kCamC]["versions"][2]["refs"],
            J(R"([{"cam": "dddddddddddddddd", "v": 1}, {"cam": "bbbbbbbbbbbbbbbb", "v": 1}])"));
  const long long rev = store.rev();
  EXPECT_TRUE(rekey_views(f, {kCamC}, old_key, new_key).made.empty());  // no longer refers to the old image
  EXPECT_EQ(store.rev(), rev);
}

}  // namespace
