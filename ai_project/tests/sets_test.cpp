// Image sets: sample records, status words, a set's place, sky and request, the set views,
// membership edits and making sets and samples, run on the small fixture project.
#include "sets_fixture.h"

#include "core/orx_text.h"

#include <QString>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace orvex_aiproject;
using namespace aiproject_test;
using ::testing::ElementsAre;

TEST(SampleRecords, Readers) {
  const Json data = J(R"({"spaces": {"11111111": {}}, "cameras": {
      "s1": {"sample": "a.jpg", "sample_of": "aaaaaaaaaaaaaaaa", "anchor": 1, "room": "11111111"},
      "s2": {"sample": "b.jpg", "anchor": 0, "room": "11111111"},
      "s3": {"sample": "c.jpg", "anchor": 2, "room": "99999999"},
      "c1": {"sample_of": "aaaaaaaaaaaaaaaa", "anchor": 1, "room": "11111111"}}})");
  struct Case {
    Json data;
    std::string id;
    bool sample;
    std::string of;
    bool key;
  };
  const Case cases[] = {{data, "s1", true, kCamA, true},      {data, "s2", true, "", false},
                        {data, "s3", true, "", false},        {data, "c1", false, "", false},
                        {data, "gone", false, "", false},     {Json(), "s1", false, "", false},
                        {J(R"({"x": 1})"), "s1", false, "", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(is_sample(c.data, c.id), c.sample) << c.id;
    EXPECT_EQ(sample_of(c.data, c.id), c.of) << c.id;
    EXPECT_EQ(sample_key(c.data, c.id), c.key) << c.id;
  }
}

TEST(CameraStatus, WordsAndMarks) {
  const Json data = *clean_project(fixture_project());
  const Json keyed = Json{{"anchor", Json::array({kCamA, 2})}, {"lead", kCamA}};
  const Json unkeyed = Json{{"anchor", nullptr}, {"lead", kCamB}};
  const Json keyed_b = Json{{"anchor", Json::array({kCamB, 1})}, {"lead", kCamB}};
  EXPECT_EQ(camera_status(data, kCamD), "none");
  EXPECT_EQ(camera_status(data, kCamB, unkeyed), "pick_anchor");
  EXPECT_EQ(camera_status(data, kCamB), "ok");
  EXPECT_EQ(camera_status(data, kCamB, keyed), "ok");     // its image refers to the key image's camera
  EXPECT_EQ(camera_status(data, kCamC, keyed), "no_ref");
  EXPECT_EQ(camera_status(data, kCamB, keyed_b), "ok");   // it holds the key image
  Json stale = data;
  stale["cameras"][kCamA]["anchor"] = 1;
  EXPECT_EQ(camera_status(stale, kCamB, keyed), "stale");

  const std::vector<std::tuple<Json, Json, std::string>> marks = {
      {Json(kCamA), Json(3), kCamA + ":3"}, {Json(kCamA), Json("7"), kCamA + ":7"}, {Json(kCamA), Json(0), ""},
      {Json(kCamA), Json(nullptr), ""},      {Json(""), Json(3), ""},                 {Json(kCamA), Json(-2), ""}};
  for (const auto& [cam, v, want] : marks) EXPECT_EQ(context_anchor_mark(cam, v), want) << cam << " " << v;
}

TEST(SetSkyAndRequest, Readers) {
  Json data = *clean_project(fixture_project());
  data["spaces"][kSet1]["sky"] = "  Soft   evening sky ";
  data["spaces"][kSet1]["sky_anchor"] = kCamA + ":2";
  EXPECT_EQ(space_sky(data, kCamB), "Soft evening sky");  // asked through another camera of the set
  Json moved = data;
  moved["cameras"][kCamA]["anchor"] = 1;
  EXPECT_EQ(space_sky(moved, kCamB), "");
  moved = data;
  moved["cameras"][kCamA]["room"] = kSet2;
  EXPECT_EQ(space_sky(moved, kCamB), "");
  EXPECT_EQ(space_sky(Json(), kCamB), "");

  const std::string en(REQUEST_LABELS[1]), vi(REQUEST_LABELS[0]);
  EXPECT_EQ(orx::cp_len(vi), 42u);
  EXPECT_EQ(orx::cp_len(en), 36u);
  struct Case {
    std::string prompt;
    std::string request;
    std::string room;
    bool changed;
  };
  const Case cases[] = {
      {"Draw it.\n" + en + "Warm light.", "warm  light", kSet2, false},
      {"Draw it.\n" + en + "Warm light.", "cold light", kSet2, true},
      {"Draw it.", "", kSet2, false},
      {"Draw it.", "warm", kSet2, true},
      {en + "Warm", "", "", true},  // the camera left its set
      {std::string(4000, 'x'), "warm", kSet2, false},
      {"  \n ", "warm", kSet2, false},
      {vi + "Ánh sáng ấm", "ánh sáng ấm", kSet2, false},
      {QString::fromStdString(vi + "Ánh sáng ấm").normalized(QString::NormalizationForm_D).toStdString(), "ánh sáng ấm",
       kSet2, false},
      {"Note " + en + "Warm", "warm", kSet2, true},  // a label after other words is no request line
  };
  for (const Case& c : cases) {
    Json d = data;
    d["cameras"][kCamC]["versions"] = Json::array({Json{{"v", 1}, {"file", "c1.png"}, {"prompt", c.prompt}}});
    d["cameras"][kCamC]["room"] = c.room;
    d["spaces"][kSet2]["request"] = c.request;
    EXPECT_EQ(request_changed(d, kCamC), c.changed) << c.prompt << " / " << c.request;
  }
  EXPECT_FALSE(request_changed(data, kCamD));
  EXPECT_EQ(_request_key(Json("Warm  Light. ;")), "warm light");
}

TEST(SetSkyAndRequest, Writers) {
  FixtureStore store;
  const long long rev = store.rev();
  EXPECT_EQ(set_camera_place(store.folder(), kCamA, Json("interior")).error, "");
  EXPECT_EQ(store.data()["cameras"][kCamA]["place"], "interior");
  EXPECT_EQ(set_camera_place(store.folder(), kCamA, Json("interior")).error, "");
  EXPECT_EQ(store.rev(), rev + 1);
  set_camera_place(store.folder(), kCamA, Json("Interior"));
  EXPECT_FALSE(store.data()["cameras"][kCamA].contains("place"));

  set_space_request(store.folder(), kSet1, Json(std::string(401, 'r')));
  EXPECT_EQ(orx::cp_len(store.data()["spaces"][kSet1]["request"].get<std::string>()), REQUEST_MAX);
  set_space_request(store.folder(), kSet1, Json(" \n "));
  EXPECT_FALSE(store.data()["spaces"][kSet1].contains("request"));

  const Json anchor = Json::array({kCamA, 2});
  set_space_sky(store.folder(), kSet1, Json("Evening sky"), anchor);
  EXPECT_EQ(store.data()["spaces"][kSet1]["sky_anchor"], kCamA + ":2");
  const long long before = store.rev();
  set_space_sky(store.folder(), kSet1, Json("Evening  sky"), anchor);  // the same once folded
  EXPECT_EQ(store.rev(), before);
  set_space_sky(store.folder(), kSet1, Json("Evening sky"), Json::array({kCamB, 1}));
  EXPECT_EQ(store.data()["spaces"][kSet1]["sky_anchor"], kCamB + ":1");
  for (const Json& gone : {Json(), Json::array({"", 2}), Json::array({kCamA, 0})}) {
    set_space_sky(store.folder(), kSet1, Json("Sky"), gone);
    EXPECT_FALSE(store.data()["spaces"][kSet1].contains("sky")) << gone;
    EXPECT_FALSE(store.data()["spaces"][kSet1].contains("sky_anchor"));
  }
}

std::vector<std::string> keys_of(const Json& views) {
  std::vector<std::string> out;
  for (const Json& v : views) out.push_back(v["key"]);
  return out;
}

const Json& view(const Json& views, const std::string& key) {
  for (const Json& v : views)
    if (v["key"] == key) return v;
  static const Json none;
  return none;
}

TEST(SetViews, MembersLeadKeyImageAndNames) {
  const Json data = *clean_project(fixture_project());
  const Json views = spaces(data);
  EXPECT_THAT(keys_of(views), ElementsAre(kSet1, kSet2, kCamD));
  const Json& s1 = view(views, kSet1);
  EXPECT_EQ(s1["cams"], Json::array({kCamB, kCamA}));  // "Bedroom 2" before "Phòng ngủ 1"
  EXPECT_EQ(s1["lead"], kCamA);                           // the member with a key image
  EXPECT_EQ(s1["anchor"], Json::array({kCamA, 2}));
  EXPECT_EQ(s1["name"], "Phòng ngủ 1");                   // no kind labels loaded: the lead's label
  EXPECT_EQ(s1["named"], false);
  EXPECT_EQ(s1["status"], "ok");
  const Json& s2 = view(views, kSet2);
  EXPECT_EQ(s2["cams"], Json::array({kSample, kCamC}));  // the sample's empty label sorts first
  EXPECT_EQ(s2["status"], "no_anchor");
  EXPECT_EQ(s2["auto"], false);
  const Json& own = view(views, kCamD);
  EXPECT_EQ(own["auto"], true);
  EXPECT_EQ(own["status"], "no_anchor");

  // With names: only named cameras and samples that hold a key image in a stored set.
  Json keyed = data;
  keyed["cameras"][kSample]["anchor"] = 1;
  EXPECT_THAT(keys_of(spaces(keyed, Json::object())), ElementsAre(kSet2));
  EXPECT_EQ(view(spaces(keyed, Json::object()), kSet2)["cams"], Json::array({kSample}));
  EXPECT_TRUE(spaces(data, Json::object()).empty());
  const Json names{{kCamB, "Study"}};
  const Json partial = spaces(data, names);
  EXPECT_THAT(keys_of(partial), ElementsAre(kSet1));
  EXPECT_EQ(view(partial, kSet1)["lead"], kCamB);  // the stored lead's camera is hidden
}

TEST(SetViews, LeadByRoomKindAndNumbering) {
  auto id = [](int n) { return "c00000000000000" + std::to_string(n); };
  Json data = *clean_project(stored_project(J(R"({"cameras": {
      "c000000000000001": {"name": "Bath", "folder": "1", "room": "00000001"},
      "c000000000000002": {"name": "kitchen 2", "folder": "2", "room": "00000001"},
      "c000000000000003": {"name": "Kitchen 1", "folder": "3", "room": "00000001"},
      "c000000000000004": {"name": "Bedroom", "folder": "4", "room": "00000002"},
      "c000000000000005": {"name": "Bedroom", "folder": "5", "room": "00000002"},
      "c000000000000006": {"name": "Bedroom", "folder": "6", "room": "00000002"},
      "c000000000000007": {"name": "Bedroom", "folder": "7", "room": ""},
      "c000000000000008": {"name": "x", "folder": "8", "room": "00000003"}},
    "spaces": {"00000001": {}, "00000002": {}, "00000003": {"name": "bedroom"}},
    "relations": {"pairs": {"c000000000000001|c000000000000004": 0.5, "c000000000000003|c000000000000007": 0.2}}})")));
  ASSERT_EQ(data["cameras"].size(), 8u);
  const Json views = spaces(data);
  const Json& k = view(views, "00000001");
  EXPECT_EQ(k["cams"], Json::array({id(1), id(3), id(2)}));
  EXPECT_EQ(k["lead"], id(3));
  EXPECT_EQ(view(views, "00000002")["name"], "Bedroom 2");
  EXPECT_EQ(view(views, id(7))["name"], "Bedroom 3");
  EXPECT_EQ(view(views, "00000003")["name"], "bedroom");
  EXPECT_EQ(keys_of(views), (std::vector<std::string>{"00000001", "00000002", "00000003", id(7)}));
  // Borders are symmetric; "same" also offers a join between automatic sets unless skipped.
  EXPECT_EQ(k["adjacent"], Json::array({"00000002", id(7)}));
  EXPECT_EQ(k["join"], Json::array({"00000002"}));
  EXPECT_EQ(view(views, "00000002")["join"], Json::array({"00000001"}));
  EXPECT_EQ(view(views, id(7))["adjacent"], Json::array({"00000001"}));
  EXPECT_EQ(view(views, id(7))["join"], Json::array());
  data["join_skip"] = Json::array({"00000001|00000002"});
  EXPECT_EQ(view(spaces(data), "00000001")["join"], Json::array());
  EXPECT_EQ(view(spaces(data), "00000001")["adjacent"], Json::array({"00000002", id(7)}));
  data["spaces"]["00000002"]["by"] = "user";
  EXPECT_EQ(view(spaces(data), "00000001")["join"], Json::array());
  EXPECT_EQ(join_key(Json(3), Json("a")), "3|a");
  EXPECT_EQ(join_key(Json("b7"), Json("a3")), "a3|b7");
  EXPECT_EQ(join_key(Json("a"), Json("a")), "a|a");
}

TEST(SetViews, StatusOrder) {
  Json data = *clean_project(fixture_project());
  data["cameras"][kCamA]["anchor"] = 1;  // B now refers to an old key image: stale
  EXPECT_EQ(view(spaces(data), kSet1)["status"], "stale");
  data["cameras"][kCamB]["versions"] = Json::array();
  data["cameras"][kCamB]["used"] = 0;
  EXPECT_EQ(view(spaces(data), kSet1)["status"], "todo");
}

TEST(SetMembership, NewSpaceAndFreeze) {
  Json data = J(R"({"spaces": {"a": {}, "b": {}, "c": {}}, "cameras": {}})");
  const std::string id = _new_space(data, Json("  Tầng\n 2   mới "), "user", "b");
  EXPECT_EQ(id.size(), SPACE_ID_LEN);
  std::vector<std::string> order;
  for (const auto& [k, v] : data["spaces"].items()) order.push_back(k);
  EXPECT_THAT(order, ElementsAre("a", "b", id, "c"));
  EXPECT_EQ(aiproject_test::ordered(data["spaces"][id]),
            R"({"name": "Tầng 2 mới", "lead": "", "by": "user", "materials": "", "light": "", "desc_at": 0})");
  EXPECT_EQ(orx::cp_len(data["spaces"][_new_space(data, Json(std::string(100, 'n')))]["name"].get<std::string>()), 80u);
}

TEST(SetMembership, Writers) {
  FixtureStore store;
  const std::string f = store.folder();
  long long rev = store.rev();
  // D is in no set; A is in one; "gone" is no camera.
  WriteResult<Json> placed = place_cameras(f, {kCamA, "gone", kCamD, kCamD});
  ASSERT_EQ(placed.made.size(), 1u);
  const std::string d_set = placed.made[kCamD];
  EXPECT_EQ(store.rev(), ++rev);
  EXPECT_EQ(store.data()["spaces"].back()["by"], "auto");
  EXPECT_TRUE(place_cameras(f, {kCamA, kCamD}).made.empty());
  EXPECT_EQ(store.rev(), rev);

  EXPECT_EQ(set_space_name(f, d_set, Json("Mặt tiền"), "auto").error, "");
  EXPECT_EQ(store.data()["spaces"][d_set]["by"], "auto");
  set_space_name(f, d_set, Json("Mặt tiền"));
  EXPECT_EQ(store.data()["spaces"][d_set]["by"], "user");
  rev = store.rev();
  EXPECT_EQ(set_space_name(f, "nosuchid", Json("x")).error, "");
  EXPECT_EQ(store.rev(), rev);

  // Moving B out keeps set 1's shown name; moving A (the last member) into set 2 removes set 1.
  EXPECT_THAT(move_cameras(f, {kCamB}, "").made, ElementsAre(kCamB));
  EXPECT_EQ(store.data()["spaces"][kSet1]["name"], "Phòng ngủ 1");
  EXPECT_TRUE(move_cameras(f, {kCamC}, kSet2).made.empty());
  EXPECT_THAT(move_cameras(f, {kCamA}, kSet2).made, ElementsAre(kCamA));
  const Json after = store.data();
  EXPECT_FALSE(after["spaces"].contains(kSet1));
  EXPECT_EQ(after["spaces"][kSet2]["by"], "user");

  // Dissolving: every member leaves and loses its key image.
  const WriteResult<std::vector<std::string>> gone = dissolve_set(f, kSet2);
  EXPECT_THAT(gone.made, ElementsAre(kCamA, kCamC, kSample));
  const Json dissolved = store.data();
  EXPECT_FALSE(dissolved["spaces"].contains(kSet2));
  EXPECT_EQ(dissolved["cameras"][kCamA]["anchor"], 0);
  EXPECT_EQ(dissolved["cameras"][kCamA]["anchor_at"], 0);
  EXPECT_EQ(dissolved["cameras"][kCamA]["room"], "");
}

TEST(SetMembership, MovingTheLeadOutClearsIt) {
  FixtureStore store;
  move_cameras(store.folder(), {kCamC}, kSet1);
  EXPECT_EQ(store.data()["spaces"][kSet2]["lead"], "");
}

TEST(SetMembership, Reset) {
  {
    FixtureStore store;  // the key image's camera: the whole set dissolves, only A is emptied
    EXPECT_THAT(reset_cameras(store.folder(), {kCamA}).made, ElementsAre(kCamA));
    const Json d = store.data();
    EXPECT_FALSE(d["spaces"].contains(kSet1));
    EXPECT_EQ(d["cameras"][kCamB]["room"], "");
    EXPECT_EQ(d["cameras"][kCamB]["versions"].size(), 1u);
    EXPECT_EQ(d["cameras"][kCamA]["versions"], Json::array());
    EXPECT_EQ(d["cameras"][kCamA]["anchor"], 0);
  }
  {
    FixtureStore store;  // no key image: it stays in its set
    reset_cameras(store.folder(), {kCamB});
    const Json d = store.data();
    EXPECT_EQ(d["cameras"][kCamB]["room"], kSet1);
    EXPECT_EQ(d["cameras"][kCamB]["used"], 0);
  }
  {
    FixtureStore store;
    move_cameras(store.folder(), {kSample}, "");
    EXPECT_THAT(reset_cameras(store.folder(), {kCamC, kCamC}, true).made, ElementsAre(kCamC, kCamC));
    const Json d = store.data();
    EXPECT_FALSE(d["cameras"].contains(kCamC));
    EXPECT_FALSE(d["spaces"].contains(kSet2));
  }
}

TEST(MakingSets, MakeSet) {
  FixtureStore store;
  const std::string f = store.folder();
  FixedClock clock(1700000123.7);
  EXPECT_EQ(make_set(f, kCamC, Json("2")).made, "");  // a version given as text is not found
  EXPECT_EQ(make_set(f, kCamC, Json(3)).made, "");
  const WriteResult<std::string> r =
      make_set(f, kCamC, Json(2), {kCamC, kCamA, "gone"}, Json(std::string(90, 'n') + "\nx"), Json("add"),
               Json(std::string(500, 'q')));
  ASSERT_EQ(r.error, "");
  const Json d = store.data();
  const Json& set = d["spaces"][r.made];
  EXPECT_EQ(orx::cp_len(set["name"].get<std::string>()), 80u);
  EXPECT_EQ(set["context_mode"], "add");
  EXPECT_EQ(orx::cp_len(set["request"].get<std::string>()), 400u);
  EXPECT_EQ(set["by"], "user");
  EXPECT_EQ(d["cameras"][kCamC]["anchor"], 2);
  EXPECT_EQ(d["cameras"][kCamC]["anchor_at"], 1700000123);
  EXPECT_EQ(d["cameras"][kCamA]["anchor"], 0);  // a member keeps no key image of its own
  EXPECT_EQ(d["cameras"][kCamA]["room"], r.made);
  // Set 1 keeps B and the name it was shown under; set 2 keeps the sample.
  EXPECT_EQ(d["spaces"][kSet1]["name"], "Phòng ngủ 1");
  std::vector<std::string> order;
  for (const auto& [k, v] : d["spaces"].items()) order.push_back(k);
  EXPECT_THAT(order, ElementsAre(kSet1, kSet2, r.made));
  const WriteResult<std::string> bare = make_set(f, kCamB, Json(1), {}, Json(""), Json("other"), Json("  "));
  const Json plain = store.data()["spaces"][bare.made];  // data() is a fresh copy: keep the member, not a reference
  EXPECT_FALSE(plain.contains("request"));
  EXPECT_FALSE(plain.contains("context_mode") && plain["context_mode"] != "");
  EXPECT_FALSE(store.data()["spaces"].contains(kSet1));  // all its cameras left
}

TEST(MakingSets, AddSample) {
  FixtureStore store;
  const std::string f = store.folder();
  const std::string img = f + "/photo.JPG";
  orx_test::write_all(img, "\x89PNG fake image bytes");
  Json d = *store.get();
  d["cameras"][kCamD]["folder"] = "_ANH_MAU_2";
  store.put(d);
  EXPECT_EQ(add_sample(f, f + "/photo.gif").error, "type");
  EXPECT_EQ(add_sample(f, f + "/photo").error, "type");
  EXPECT_EQ(add_sample(f, f + "/.png").error, "type");
  EXPECT_EQ(add_sample(f, f + "/none.png").error, "missing");
  const WriteResult<std::string> r = add_sample(f, img, 1700000000, "nosuchset", Json("AAAAAAAAAAAAAAAA"));
  ASSERT_EQ(r.error, "") << r.error;
  const Json& s = (*r.record)["cameras"][r.made];
  EXPECT_EQ(s["folder"], "_anh_mau_3");
  EXPECT_EQ(s["room"], "");
  EXPECT_EQ(s["sample"], "photo.JPG");
  EXPECT_EQ(s["sample_of"], kCamA);
  EXPECT_EQ(s["versions"].size(), 1u);
  EXPECT_EQ(s["anchor"], 0);
  const WriteResult<std::string> in_set = add_sample(f, img, 0, kSet1, Json("short"));
  EXPECT_EQ((*in_set.record)["cameras"][in_set.made]["room"], kSet1);
  EXPECT_FALSE((*in_set.record)["cameras"][in_set.made].contains("sample_of"));
}

TEST(MakingSets, AFailedImportTakesTheSampleRecordBack) {
  namespace pf = orx::platform;
  FixtureStore store;
  const std::string img = store.folder() + "/in.png";
  orx_test::write_all(img, "bytes");
  const std::size_t cameras = fixture_project()["cameras"].size();
  auto fail_import = [&](pf::FileLock* take) {
    pf::set_file_faults_for_tests([&, take](pf::FileOp op, const std::string& path) {
      if (op != pf::FileOp::create || path.find(".import_") == std::string::npos) return 0;
      if (take) take->try_lock(store.folder() + "/.project.lock");
      return EIO;
    });
  };
  fail_import(nullptr);
  const WriteResult<std::string> r = add_sample(store.folder(), img);
  EXPECT_EQ(r.error, "write");
  EXPECT_EQ(r.made, "");
  EXPECT_EQ(store.data()["cameras"].size(), cameras);

  // The record cannot be removed while another holder keeps the lock: tried twice, then logged.
  pf::FileLock holder;
  fail_import(&holder);
  const int logged = log_count("AI sample record not removed");
  {
    InstantWaits waits;
    EXPECT_EQ(add_sample(store.folder(), img).error, "write");
  }
  pf::set_file_faults_for_tests({});
  EXPECT_EQ(log_count("AI sample record not removed"), logged + 1);
  holder.release();
  EXPECT_EQ(store.data()["cameras"].size(), cameras + 1);
}

}  // namespace
