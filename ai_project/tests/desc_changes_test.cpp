// Description change tracking, anchors and the outdated aspects of versions.
#include "ai_project/tests/aiproject_test_util.h"

#include <gtest/gtest.h>

#include "platform/orx_platform_clock.h"

#include <filesystem>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;
using aiproject_test::kCamA;
using aiproject_test::kCamB;
using aiproject_test::kCamC;
using Keys = std::vector<std::string>;

// A living-room camera A in set s1 whose room decides its floor; camera B in no set.
Json project() {
  return J(R"({
    "aspects": {"at": {"light": 100, "style": 110, "materials": 120, "avoid": 130},
                "light": {"variants": [{"id": "day", "text": "Soft  daylight.", "seed": "day"}], "default": "day"}},
    "brief": {"inputs": {"style": "Phong cách: hiện đại", "materials": "Sàn gỗ sồi, tường trắng"},
              "look_at": 0, "summary_at": 0},
    "spaces": {"s1": {"name": "Living room", "materials": "Sàn đá", "desc_at": 150}},
    "cameras": {
      "aaaaaaaaaaaaaaaa": {"name": "Cam A", "room": "s1", "desc": {"light": "", "materials": "", "at": 140},
                           "versions": [], "anchor": 0},
      "bbbbbbbbbbbbbbbb": {"name": "Cam B", "room": "", "desc": {"at": 0}, "versions": [], "anchor": 0}}})");
}

// The camera's current snapshot, as an image made now would keep it.
Json snapshot_now(const Json& data, const std::string& id) { return desc_snapshot(data, id); }

TEST(SameWords, Normalisation) {
  struct Case {
    Json a, b;
    bool same;
  };
  const Case cases[] = {
      {"Oak  floor,\twhite walls.", "oak floor, WHITE walls;", true},
      {nullptr, "", true},
      {"oak floor white walls", "oak floor, white walls", false},
      {".oak floor", "oak floor", false},
      {"oak\u00a0floor", "oak floor", true},
      {"STRASSE", "straße", true},
  };
  for (const Case& c : cases) EXPECT_EQ(_same_words(c.a, c.b), c.same) << c.a.dump() << " / " << c.b.dump();
}

TEST(DescChanges, ChangeTimes) {
  Json data = project();
  EXPECT_EQ(_desc_changed_at(data, kCamA, {}), 0);
  EXPECT_EQ(_desc_changed_at(data, kCamA, {"look"}), 0);
  EXPECT_EQ(_desc_changed_at(data, kCamA, {"style"}), 110);
  EXPECT_EQ(_desc_changed_at(data, kCamA, {"light"}), 150);  // the set's desc_at
  data["spaces"]["s1"]["light_at"] = 0;                       // a field of its own wins, whatever its value
  EXPECT_EQ(_desc_changed_at(data, kCamA, {"light"}), 140);  // the camera's own desc.at
  EXPECT_EQ(_desc_changed_at(data, kCamA, {"materials"}), 150);
  EXPECT_EQ(_desc_changed_at(data, kCamB, {"light"}), 100);  // no set: set time 0
}

TEST(DescChanges, WordsChanged) {
  Json data = project();
  const Json now = snapshot_now(data, kCamA);
  EXPECT_EQ(_words_changed(data, kCamA, now), Keys{});
  // a rewording of the light; a render or sample light never counts
  Json old = now;
  old["light_text"] = "Harsh noon sun.";
  EXPECT_EQ(_words_changed(data, kCamA, old), Keys{"light"});
  for (const char* kept : {"render", "sample"}) {
    old["light"] = kept;
    EXPECT_EQ(_words_changed(data, kCamA, old), Keys{}) << kept;
  }
  // the label-stripped project input means the same
  old = now;
  old["style"] = "hiện đại";
  old["materials"] = "Sàn gỗ óc chó, tường trắng. Sàn đá.";  // differs only about the floor, which the room decides
  EXPECT_EQ(_words_changed(data, kCamA, old), Keys{});
  old["style"] = "cổ điển";
  old["materials"] = "Sàn gỗ sồi, tường xanh. Sàn đá.";
  old["light_text"] = "Night.";
  EXPECT_EQ(_words_changed(data, kCamA, old), (Keys{"light", "materials", "style"}));
  // camera B decides no element: the same floor difference counts
  const Json b_now = snapshot_now(data, kCamB);
  Json b_old = b_now;
  b_old["materials"] = "Sàn gỗ óc chó, tường trắng.";
  EXPECT_EQ(_words_changed(data, kCamB, b_old), Keys{"materials"});
}

TEST(DescChanges, ProjectAlternativesAndCovers) {
  Json data = project();
  data["brief"]["fields"] = J(R"({"site": {"vi": "Đồi", "en": "Hill"}, "materials": {"vi": "  ", "en": "Oak"}})");
  data["brief"]["inputs"]["building"] = "Công trình: nhà phố";
  data["brief"]["summary_at"] = 120;
  EXPECT_EQ(_project_alts(data, "building"), (Keys{"Công trình: nhà phố", "nhà phố", "Đồi", "Hill"}));
  EXPECT_EQ(_project_alts(data, "materials"), (Keys{"Sàn gỗ sồi, tường trắng", "", "Oak"}));
  data["brief"]["summary_at"] = 119;  // stale: only materials with equal clause keys outside the cover
  EXPECT_EQ(_project_alts(data, "materials"), Keys{"Sàn gỗ sồi, tường trắng"});
  data["brief"]["fields"]["materials"]["vi"] = "Sàn đá mài, tường trắng";
  EXPECT_EQ(_project_alts(data, "materials", {"floor"}), (Keys{"Sàn gỗ sồi, tường trắng", "Sàn đá mài, tường trắng", "Oak"}));
  EXPECT_EQ(_project_alts(data, "materials", {"wall"}), Keys{"Sàn gỗ sồi, tường trắng"});
  EXPECT_EQ(_project_alts(data, "avoid"), Keys{});

  EXPECT_EQ(_materials_cover_of(data, kCamA), (KeySet{"floor", "kitchen_top", "bath"}));
  EXPECT_EQ(_materials_keep_of(data, kCamA), KeySet{"san da"});
  EXPECT_TRUE(_materials_cover_of(data, kCamB).empty());
  EXPECT_TRUE(_materials_keep_of(data, kCamB).empty());
  EXPECT_EQ(_clause_key("Sàn gỗ, Tường  TRẮNG", {"floor"}), Keys{"tuong trang"});
  EXPECT_EQ(_clause_key("Sàn gỗ, Tường  TRẮNG", {"floor"}, {"san go"}), (Keys{"san go", "tuong trang"}));
  EXPECT_EQ(_same_meaning(data, kCamA, "light_text"), Keys{});
}

// ---- anchors ----------------------------------------------------------------------------------

class Anchors : public ::testing::Test {
 protected:
  aiproject_test::FileStore store;
  void SetUp() override {
    orx::platform::set_wall_clock_for_tests([] { return 1700000123.75; });
    Json cams = Json::object();
    auto cam = [](const char* room, long long anchor) {
      return Json{{"room", room}, {"anchor", anchor}, {"anchor_at", anchor ? 5 : 0}, {"anchor_img_at", anchor ? 5 : 0},
                  {"versions", Json::array({aiproject_test::version(1), aiproject_test::version(3)})}};
    };
    cams[kCamA] = cam("0000aaaa", 0);
    cams[kCamB] = cam("0000aaaa", 1);
    cams[kCamC] = cam("0000aaaa", 3);
    cams["dddddddddddddddd"] = cam("0000bbbb", 1);
    cams["eeeeeeeeeeeeeeee"] = cam("", 0);
    const Json sets = J(R"({"0000aaaa": {"name": "Living"}, "0000bbbb": {"name": "Kitchen"}})");
    store.put(aiproject_test::stored_project(Json{{"cameras", cams}, {"spaces", sets}}));
  }
  void TearDown() override { orx::platform::set_wall_clock_for_tests({}); }
  Json cam(const std::string& id) const { return (*store.get())["cameras"][id]; }
};

TEST_F(Anchors, SetTakesTheAnchorFromTheSet) {
  ProjectResult r = set_anchor(store.folder(), kCamA, 3);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(cam(kCamA)["anchor"], 3);
  EXPECT_EQ(cam(kCamA)["anchor_at"], 1700000123);
  EXPECT_EQ(cam(kCamA)["anchor_img_at"], 1700000123);
  for (const std::string& id : {kCamB, kCamC}) EXPECT_EQ(cam(id)["anchor"], 0) << id;
  EXPECT_EQ(cam(kCamC)["anchor_img_at"], 0);
  EXPECT_EQ(cam("dddddddddddddddd")["anchor"], 1);  // another set keeps its anchor
  // clearing touches only the camera
  r = set_anchor(store.folder(), kCamA, 0);
  EXPECT_EQ(cam(kCamA)["anchor"], 0);
  EXPECT_EQ(cam(kCamA)["anchor_at"], 0);
  EXPECT_EQ(store.writes(), 2);
}

TEST_F(Anchors, UnknownVersionOrCameraWritesNothing) {
  for (auto [id, v] : {std::pair{kCamA, 2LL}, std::pair{std::string(16, 'f'), 1LL}}) {
    const ProjectResult r = set_anchor(store.folder(), id, v);
    ASSERT_TRUE(r.record);
    EXPECT_EQ(r.error, "");
  }
  ASSERT_EQ(set_anchor(store.folder(), "eeeeeeeeeeeeeeee", 1).error, "");  // in no set: nobody else changes
  EXPECT_EQ(cam(kCamC)["anchor"], 3);
  EXPECT_EQ(store.writes(), 1);
  store.clear();
  EXPECT_EQ(set_anchor(store.folder(), kCamA, 1).error, "missing");
}

TEST(WithLight, CopiesOnlyWhatItChanges) {
  const Json data = project();
  EXPECT_EQ(with_light(data, "ffffffffffffffff", "day"), data);
  const Json copy = with_light(data, kCamA, "night");
  EXPECT_EQ(copy["cameras"][kCamA]["desc"]["light"], "night");
  EXPECT_EQ(copy["cameras"][kCamA]["desc"]["at"], 140);
  EXPECT_EQ(data["cameras"][kCamA]["desc"]["light"], "");
  EXPECT_EQ(with_light(data, kCamB, nullptr)["cameras"][kCamB]["desc"]["light"], "");
}

TEST(SameImage, SizeFirstThenDigest) {
  orx_test::TempDir dir{"same_image"};
  const std::string folder = dir.path();
  Json data = J(R"({"cameras": {"aaaaaaaaaaaaaaaa": {"folder": "A", "versions": [
      {"v": 1, "file": "v01.png"}, {"v": 2, "file": "v02.png"}, {"v": 3, "file": "v03.png"}]}}})");
  std::filesystem::create_directories(folder + "/cameras/A");
  orx_test::write_all(folder + "/cameras/A/v01.png", "other bytes!");
  orx_test::write_all(folder + "/cameras/A/v02.png", "same bytes!!");
  orx_test::write_all(folder + "/cameras/A/v03.png", "same bytes!!");
  const std::string src = dir.path("src.png");
  orx_test::write_all(src, "same bytes!!");
  EXPECT_EQ(same_image(folder, data, kCamA, src), 2);
  EXPECT_EQ(same_image(folder, data, kCamA, dir.path("missing.png")), 0);
  EXPECT_EQ(same_image(folder, data, kCamA, "//server/share/src.png"), 0);
  EXPECT_EQ(same_image(folder, data, kCamB, src), 0);
  orx_test::write_all(src, "a different size");
  EXPECT_EQ(same_image(folder, data, kCamA, src), 0);
}

TEST(AnchorAspects, WithAndWithoutSnapshot) {
  Json data = project();
  Json& a = data["cameras"][kCamA];
  Json v1 = aiproject_test::version(1);
  v1["at"] = 200;
  a["versions"] = Json::array({v1});
  a["anchor"] = 1;
  a["anchor_at"] = 200;
  a["anchor_img_at"] = 0;
  // without a snapshot: the brief's look decides
  EXPECT_EQ(_anchor_aspects(data, kCamA, 0), Keys{});
  data["brief"]["look_at"] = 200;
  EXPECT_EQ(anchor_look_aspects(data, kCamA), Keys{});
  data["brief"]["look_at"] = 300;
  EXPECT_EQ(anchor_look_aspects(data, kCamA), Keys{"look"});
  data["aspects"]["at"]["light"] = 250;
  EXPECT_EQ(anchor_look_aspects(data, kCamA), Keys{"light"});
  EXPECT_TRUE(anchor_look_changed(data, kCamA));
  // with a snapshot: only materials and style, changed after the time asked about
  Json snap = desc_snapshot(data, kCamA);
  snap["light_text"] = "Other light.";
  snap["materials"] = "Sàn gỗ sồi, tường xanh. Sàn đá.";
  a["versions"][0]["desc"] = snap;
  EXPECT_EQ(_anchor_aspects(data, kCamA, 150), Keys{});  // the set's desc_at 150 is the latest materials change
  EXPECT_EQ(_anchor_aspects(data, kCamA, 149), Keys{"materials"});
  a["anchor_img_at"] = 149;
  EXPECT_EQ(anchor_differs_aspects(data, kCamA), Keys{"materials"});  // anchor_img_at first
  EXPECT_TRUE(anchor_brief_differs(data, kCamA));
  a["anchor_img_at"] = 0;
  EXPECT_EQ(anchor_differs_aspects(data, kCamA), Keys{});  // then anchor_at 200
  a["anchor"] = 0;
  EXPECT_EQ(_anchor_aspects(data, kCamA, 149), Keys{});
}

TEST(OutdatedAspects, VersionsWithAndWithoutSnapshot) {
  Json data = project();
  data["brief"]["look_at"] = 300;
  Json& a = data["cameras"][kCamA];
  auto at = [](int v, long long when) {
    Json version = aiproject_test::version(v);
    version["at"] = when;
    return version;
  };
  a["versions"] = Json::array({at(1, 120), at(2, 200), at(3, 300)});
  EXPECT_EQ(version_old_aspects(data, kCamA, at(1, 120)), Keys{"look"});
  EXPECT_EQ(version_old_aspects(data, kCamA, at(1, 105)), (Keys{"materials", "style"}));  // 120 and 110; 100 is not
  EXPECT_EQ(version_old_aspects(data, kCamA, at(3, 300)), Keys{});
  EXPECT_EQ(version_old_aspects(data, kCamA, nullptr), Keys{});
  // the anchor version keeps its standing when it was set at the look change
  a["anchor"] = 2;
  a["anchor_at"] = 300;
  EXPECT_FALSE(_old_by_look(data, kCamA, at(2, 200)));
  a["anchor_at"] = 299;
  EXPECT_TRUE(_old_by_look(data, kCamA, at(2, 200)));
  EXPECT_TRUE(_old_by_look(data, kCamA, at(1, 200)));
  data["brief"]["look_at"] = 0;
  EXPECT_FALSE(_old_by_look(data, kCamA, at(1, 200)));
  // with a snapshot: differences older than the anchor are accepted for the anchor version only
  Json v = at(2, 200);
  v["desc"] = desc_snapshot(data, kCamA);
  v["desc"]["style"] = "cổ điển";
  EXPECT_EQ(version_old_aspects(data, kCamA, v), Keys{});  // style changed at 110, before anchor_at 299
  a["anchor_at"] = 0;
  a["anchor_img_at"] = 0;
  EXPECT_EQ(version_old_aspects(data, kCamA, v), Keys{"style"});
  a["versions"][1] = v;
  EXPECT_EQ(current_old_aspects(data, kCamA), Keys{"style"});
  EXPECT_EQ(current_old_aspects(data, kCamB), Keys{});
  EXPECT_EQ(current_old_aspects(data, "nobody"), Keys{});
}

}  // namespace
