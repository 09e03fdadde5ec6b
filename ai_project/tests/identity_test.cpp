// Camera ids: reading them, the plan that links scene cameras to camera records, signatures.
#include "ai_project/tests/aiproject_test_util.h"

#include <gtest/gtest.h>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;
using aiproject_test::kCamA;
using aiproject_test::kCamB;
using aiproject_test::kCamC;

const std::string kSig = "0123456789abcdef0123";

std::string id_of(const HandleIds& ids, std::int64_t h) {
  for (const auto& [k, v] : ids)
    if (k == h) return v;
  return "";
}
bool written(const CameraIdPlan& p, std::int64_t h) { return !id_of(p.writes, h).empty(); }
bool relinked(const CameraIdPlan& p, std::int64_t h) {
  return std::find(p.relinked.begin(), p.relinked.end(), h) != p.relinked.end();
}

TEST(CameraIdentity, ReadsIdsInTheirCleanForm) {
  EXPECT_EQ(camera_ai_id(Json{{"ai_id", " AAAAAAAAAAAAAAAA "}}), kCamA);
  EXPECT_EQ(camera_ai_id(Json{{"ai_id", "aaaa"}}), "");
  EXPECT_EQ(camera_ai_id(J("[1]")), "");
  EXPECT_EQ(record_rank(nullptr), 1);
  for (auto [folder, rank] : {std::pair{"Hall_2", 2}, {"Hall_007", 7}, {"Hall", 1}, {"_7", 1}, {"Hall_x", 1}, {"Hall_", 1}})
    EXPECT_EQ(record_rank(Json{{"folder", folder}}), rank) << folder;
}

TEST(CameraIdentity, ACopiedIdStaysWithTheCameraNamedLikeItsRecord) {
  const Json records{{kCamA, {{"name", "Hall"}}}};
  for (const bool named_second : {true, false}) {
    const std::vector<SceneCameraEntry> cams{{1, "Copy", kCamA}, {2, named_second ? "hall" : "Other", kCamA}};
    const CameraIdPlan p = plan_camera_ids_ex(cams, records);
    const std::int64_t keeper = named_second ? 2 : 1, other = named_second ? 1 : 2;
    EXPECT_EQ(id_of(p.ids, keeper), kCamA);
    EXPECT_FALSE(written(p, keeper));
    EXPECT_NE(id_of(p.ids, other), kCamA);
    EXPECT_TRUE(written(p, other));
    EXPECT_FALSE(relinked(p, other));
  }
  const CameraIdPlan none = plan_camera_ids_ex({{1, "X", kCamB}, {2, "Y", kCamB}}, records);
  EXPECT_EQ(id_of(none.ids, 1), kCamB);
}

TEST(CameraIdentity, CamerasWithoutIdsRelinkBySignatureOrByName) {
  const Json with_images{{"name", "Hall  View"}, {"versions", J(R"([{"v": 1, "file": "a.png"}])")}, {"link_sig", kSig}};
  struct Case {
    const char* what;
    Json records;
    std::vector<std::string> held;
    HandleIds sigs;
    std::string name;
    std::string expect;  // "" : a new id
  };
  const std::string long_name = std::string(80, 'n');
  const Case cases[] = {
      {"signature, images, name alike", Json{{kCamA, with_images}}, {}, {{1, kSig}}, "hall view", kCamA},
      {"images without the signature", Json{{kCamA, with_images}}, {}, {}, "hall view", ""},
      {"signature under another name", Json{{kCamA, with_images}}, {}, {{1, kSig}}, "Kitchen", ""},
      {"empty record by name alone", Json{{kCamA, {{"name", "HALL view"}}}}, {}, {}, "hall  view", kCamA},
      {"names alike up to 80 characters", Json{{kCamA, {{"name", long_name + "x"}}}}, {}, {}, long_name + "y", kCamA},
      {"rank decides", Json{{kCamA, {{"name", "H"}, {"folder", "H"}}}, {kCamB, {{"name", "H"}, {"folder", "H_2"}}}}, {}, {}, "H", kCamB},
      {"equal ranks: first", Json{{kCamB, {{"name", "H"}}}, {kCamA, {{"name", "H"}}}}, {}, {}, "H", kCamB},
      {"merged dropped", Json{{kCamA, {{"name", "H"}, {"merged", kCamC}}}, {kCamB, {{"name", "H"}}}}, {}, {}, "H", kCamB},
      {"two signature matches fall back to the name rule",
       Json{{kCamA, {{"name", "H"}, {"link_sig", kSig}, {"folder", "H_3"}}}, {kCamB, {{"name", "H"}, {"link_sig", kSig}}}}, {}, {{1, kSig}}, "H", kCamA},
      {"sample record", Json{{kCamA, {{"name", "H"}, {"sample", "s.png"}}}}, {}, {}, "H", ""},
      {"held, by name", Json{{kCamA, {{"name", "H"}}}}, {kCamA}, {}, "H", ""},
      {"held, by signature", Json{{kCamA, {{"name", "H"}, {"link_sig", kSig}}}}, {kCamA}, {{1, kSig}}, "H", kCamA},
      {"empty name", Json{{kCamA, {{"name", ""}}}}, {}, {}, "", ""},
  };
  for (const Case& c : cases) {
    const CameraIdPlan p = plan_camera_ids_ex({{1, c.name, ""}}, c.records, c.held, c.sigs);
    ASSERT_EQ(p.ids.size(), 1u) << c.what;
    EXPECT_TRUE(written(p, 1)) << c.what;
    if (c.expect.empty()) {
      EXPECT_FALSE(c.records.contains(id_of(p.ids, 1))) << c.what;
      EXPECT_EQ(id_of(p.ids, 1).size(), CAMERA_ID_LEN) << c.what;
      EXPECT_TRUE(p.relinked.empty()) << c.what;
    } else {
      EXPECT_EQ(id_of(p.ids, 1), c.expect) << c.what;
      EXPECT_EQ(p.relinked, std::vector<std::int64_t>{1}) << c.what;
    }
  }
}

TEST(CameraIdentity, OnlyTheFirstOfANameLinksAndStoredIdsAreNeverGivenAway) {
  const Json records{{kCamA, {{"name", "H"}, {"link_sig", kSig}}}, {kCamB, {{"name", "K"}}}};
  const CameraIdPlan p = plan_camera_ids_ex({{1, "H", ""}, {2, "h", ""}, {3, "K", ""}, {4, "Z", kCamB}}, records, {},
                                            {{2, kSig}});
  EXPECT_EQ(id_of(p.ids, 1), kCamA);  // by name (an empty record)
  EXPECT_NE(id_of(p.ids, 2), kCamA);  // not fresh: new id despite its signature
  EXPECT_NE(id_of(p.ids, 3), kCamB);  // kCamB is stored on camera 4
  EXPECT_EQ(id_of(p.ids, 4), kCamB);
  EXPECT_EQ(p.relinked, std::vector<std::int64_t>{1});
  EXPECT_EQ(p.writes.size(), 3u);
  EXPECT_EQ(p.ids.size(), 4u);
}

TEST(CameraIdentity, NoteLinkSigsCleansAndWritesOnlyChanges) {
  aiproject_test::FileStore store;
  store.put(aiproject_test::stored_project(Json{{"cameras", {{kCamA, {{"name", "A"}}}}}}));
  EXPECT_EQ(note_link_sigs(store.folder(), Json{{kCamA, std::string(64, 'a')}}).record, std::nullopt);
  EXPECT_EQ(store.writes(), 0);
  ProjectResult r = note_link_sigs(store.folder(), Json{{kCamA, "0123456789ABCDEF0123"}, {kCamB, kSig}});
  ASSERT_TRUE(r.record);
  EXPECT_EQ((*store.get())["cameras"][kCamA]["link_sig"], kSig);
  EXPECT_FALSE((*store.get())["cameras"].contains(kCamB));
  EXPECT_EQ(store.writes(), 1);
  r = note_link_sigs(store.folder(), Json{{kCamA, kSig}});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(store.writes(), 1);
  EXPECT_TRUE(camera_link_sigs({}).empty());
}

}  // namespace
