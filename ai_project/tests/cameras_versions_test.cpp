// Image versions and their copies, camera records, view geometry and reference images.
#include "ai_project/tests/aiproject_test_util.h"

#include <gtest/gtest.h>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;
using aiproject_test::kCamA;
using aiproject_test::ordered;
using aiproject_test::version;

std::optional<Json> with(const Json& extra) {
  Json raw = version(1);
  for (const auto& [k, v] : extra.items()) raw[k] = v;
  return _clean_version(raw);
}

TEST(AiProjectVersions, NumberAndFileDecide) {
  for (Json v : {Json(0), Json(-3), Json(1000), Json("abc"), Json(nullptr)})
    EXPECT_FALSE(_clean_version(Json{{"v", v}, {"file", "a.png"}})) << v;
  EXPECT_EQ((*_clean_version(J(R"({"v": "12", "file": "a.png"})")))["v"], 12);
  EXPECT_EQ((*_clean_version(J(R"({"v": 12.9, "file": "a.png"})")))["v"], 12);
  EXPECT_EQ((*_clean_version(J(R"({"v": 1, "file": "C:\\renders\\cam1\\shot03.PNG"})")))["file"], "shot03.PNG");
  EXPECT_EQ((*_clean_version(J(R"({"v": 1, "file": "/r/a.b.JPEG"})")))["file"], "a.b.JPEG");
  const std::string long_name = std::string(166, 'n') + ".png";
  EXPECT_FALSE(_clean_version(Json{{"v", 1}, {"file", long_name}}));
  EXPECT_EQ((*_clean_version(Json{{"v", 1}, {"file", std::string(156, 'n') + ".tif" + "f.gif"}}))["file"],
            std::string(156, 'n') + ".tif");  // the cut comes before the extension test
  for (Json file : {Json(".png"), Json("..png"), Json("a.gif"), Json(5), Json::array({"a.png"}), Json("dir/")})
    EXPECT_FALSE(_clean_version(Json{{"v", 1}, {"file", file}})) << file;
  EXPECT_FALSE(_clean_version(J("[1]")));
}

TEST(AiProjectVersions, Fields) {
  const Json full = *with(J(R"({"src": "D:\\src\\in.png", "prompt": "a\r\nb", "source": "batch", "maker": "flow",
      "at": 17, "note": "n", "likes": "l", "sent_at": -4, "client": "no", "render": true, "doubt": true,
      "desc": {"style": "x"}, "big": {"4K": "big4.png", "2K": "big2.png", "8K": "x.png"},
      "match": {"file": "m.jpg", "cam": "AAAAAAAAAAAAAAAA", "v": 2}, "unknown": 1})"));
  EXPECT_EQ(ordered(full),
            R"({"v": 1, "file": "img_1.png", "src": "in.png", "prompt": "a\nb", "source": "batch", "maker": "flow", )"
            R"("at": 17, "note": "n", "likes": "l", "sent_at": 0, "client": true, "refs": [], "render": true, )"
            R"("desc": {"light": "", "light_text": "", "style": "x", "materials": ""}, "doubt": true, )"
            R"("big": {"2K": "big2.png", "4K": "big4.png"}, "match": {"file": "m.jpg", "cam": "aaaaaaaaaaaaaaaa", "v": 2}})");
  const Json plain = *with(J(R"({"maker": "robot", "source": "camera", "doubt": 1, "render": 1, "client": 0})"));
  EXPECT_EQ(plain["maker"], "manual");
  EXPECT_EQ(plain["source"], "");
  EXPECT_FALSE(plain.contains("doubt"));
  EXPECT_EQ(plain["render"], false);
  EXPECT_EQ(plain["client"], false);
  EXPECT_EQ(plain["desc"], Json::object());
  EXPECT_FALSE((*with(J(R"({"doubt": "true"})"))).contains("doubt"));
  EXPECT_EQ((*with(J(R"({"src": 7})")))["src"], "7");
  for (std::string m : {R"({"file": "m.jpg", "cam": "aaaaaaaaaaaaaaaa"})", R"({"file": "m.txt", "cam": "aaaaaaaaaaaaaaaa", "v": 1})",
                        R"({"file": "m.jpg", "cam": "aaaa", "v": 1})"})
    EXPECT_FALSE((*with(Json{{"match", J(m)}})).contains("match")) << m;
  EXPECT_FALSE((*with(J(R"({"big": {"4K": "", "2K": "x.txt"}})"))).contains("big"));
}

TEST(AiProjectVersions, References) {
  Json refs = Json::array();
  for (int i = 1; i <= 12; ++i) refs.push_back(Json{{"cam", kCamA}, {"v", i}});
  const Json ten = (*with(Json{{"refs", refs}}))["refs"];
  ASSERT_EQ(ten.size(), 10u);
  EXPECT_EQ(ten[9]["v"], 10);
  Json late = J(R"([{"cam": "x", "v": 1}, {"cam": "aaaaaaaaaaaaaaaa", "v": 0}, "junk"])");
  for (int i = 1; i <= 10; ++i) late.push_back(Json{{"cam", "AAAAAAAAAAAAAAAA"}, {"v", i}});
  const Json kept = (*with(Json{{"refs", late}}))["refs"];
  ASSERT_EQ(kept.size(), 10u);
  EXPECT_EQ(ordered(kept[0]), R"({"cam": "aaaaaaaaaaaaaaaa", "v": 1})");
  EXPECT_EQ((*with(J(R"({"refs": {"cam": "aaaaaaaaaaaaaaaa", "v": 1}})")))["refs"], Json::array());
}

TEST(AiProjectVersions, CopiesAndInstalledCleaners) {
  for (Json raw : {Json("m.jpg"), Json::array(), Json(nullptr)}) EXPECT_EQ(_clean_match(raw), Json::object());
  EXPECT_EQ(_clean_big(Json("x")), Json::object());
  EXPECT_EQ(ordered(_clean_big(J(R"({"4K": "/a/b4.webp", "2K": "b2.BMP"})"))), R"({"2K": "b2.BMP", "4K": "b4.webp"})");
  // Until the timeline and edit modules install theirs, records pass and other values drop.
  EXPECT_EQ((*with(J(R"({"flow": {"step": 1}, "edit": {"of": 1}})")))["flow"], J(R"({"step": 1})"));
  EXPECT_FALSE((*with(J(R"({"flow": [1], "edit": {}})"))).contains("flow"));
  EXPECT_FALSE((*with(J(R"({"flow": [1], "edit": {}})"))).contains("edit"));
  set_edit_cleaner([](const Json& raw) { return raw.is_object() && raw.contains("kind") ? raw : Json::object(); });
  set_timeline_cleaner([](const Json& raw) { return raw.is_object() ? Json{{"cleaned", true}} : Json::object(); });
  EXPECT_FALSE((*with(J(R"({"edit": {"of": 1}})"))).contains("edit"));
  EXPECT_EQ((*with(J(R"({"edit": {"of": 1, "kind": "k"}})")))["edit"]["kind"], "k");
  EXPECT_EQ((*with(J(R"({"flow": {"raw": 1}})")))["flow"], J(R"({"cleaned": true})"));
  EXPECT_FALSE((*with(J(R"({"flow": "x"})"))).contains("flow"));
  set_edit_cleaner(nullptr);
  set_timeline_cleaner(nullptr);
}

TEST(AiProjectCameras, BaseRecord) {
  for (std::string raw : {"[1]", "\"cam\"", "null"}) EXPECT_FALSE(_clean_camera(J(raw))) << raw;
  EXPECT_EQ(ordered(*_clean_camera(Json::object())),
            R"({"name": "", "folder": "camera", "group": "", "note": "", "room": "", "versions": [], "anchor": 0, )"
            R"("used": 0, "seen": 0, "anchor_at": 0, "anchor_img_at": 0, "pending": [], )"
            R"("desc": {"light": "", "materials": "", "notes": "", "at": 0}})");
  const Json c = *_clean_camera(J(R"({"name": " Cam:\n 1/2 ", "group": "G", "note": "n  \n", "room": "ABCDEF01",
      "versions": "x", "pending": {"a": 1}, "desc": {"light": "day"}})"));
  EXPECT_EQ(c["name"], "Cam: 1/2");
  EXPECT_EQ(c["folder"], "Cam_ 1_2");
  EXPECT_EQ(c["note"], "n");
  EXPECT_EQ(c["room"], "abcdef01");
  EXPECT_EQ(c["versions"], Json::array());
  EXPECT_EQ(c["pending"], Json::array());
  EXPECT_EQ((*_clean_camera(J(R"({"name": "N", "folder": "F.."})")))["folder"], "F");
}

TEST(AiProjectCameras, VersionsAnchorsAndPending) {
  Json raw = Json{{"versions", Json::array({version(3), version(1), version(3, "other.png"), version(2), "junk"})},
                  {"anchor", 3}, {"anchor_at", 50}, {"used", 5}, {"seen", 5}};
  Json c = *_clean_camera(raw);
  ASSERT_EQ(c["versions"].size(), 3u);
  EXPECT_EQ(c["versions"][0]["v"], 1);
  EXPECT_EQ(c["versions"][2]["file"], "img_3.png");
  EXPECT_EQ(c["anchor"], 3);
  EXPECT_EQ(c["anchor_img_at"], 50);  // taken from anchor_at when missing
  EXPECT_EQ(c["used"], 0);
  EXPECT_EQ(c["seen"], 5);
  raw["anchor"] = 5;
  raw["anchor_img_at"] = 60;
  c = *_clean_camera(raw);
  EXPECT_EQ(c["anchor"], 0);
  EXPECT_EQ(c["anchor_at"], 0);
  EXPECT_EQ(c["anchor_img_at"], 0);
  raw["anchor"] = 2;
  raw["anchor_at"] = -1;
  raw["anchor_img_at"] = 0;
  c = *_clean_camera(raw);
  EXPECT_EQ(c["anchor_at"], 0);
  EXPECT_EQ(c["anchor_img_at"], 0);
  for (int seen : {1000, -1}) EXPECT_EQ((*_clean_camera(Json{{"seen", seen}}))["seen"], 0);

  Json pending = J(R"([null, "", "  ", 0, "C:\\out\\a.png", "dir/ ", "dir/"])");
  for (int i = 0; i < 250; ++i) pending.push_back("p" + std::to_string(i) + ".png");
  const Json p = (*_clean_camera(Json{{"pending", pending}}))["pending"];
  ASSERT_EQ(p.size(), 200u);
  EXPECT_EQ(p[0], "a.png");
  EXPECT_EQ(p[1], "p0.png");
  EXPECT_EQ(p[199], "p198.png");
}

TEST(AiProjectCameras, OptionalFields) {
  const Json c = *_clean_camera(J(R"({"merged": "AAAAAAAAAAAAAAAA", "link_sig": "0123456789abcdef0123",
      "sample": "C:/imgs/", "sample_of": "BBBBBBBBBBBBBBBB", "place": "interior", "kind": "aerial",
      "geo": {"kind": "AERIAL", "why": "an enclosed space with thirty", "lean": "exterior", "h": -1,
      "pitch": -95, "cover": 10, "walls": 12, "label": "interior", "x": 1}})"));
  EXPECT_EQ(c["merged"], "aaaaaaaaaaaaaaaa");
  EXPECT_EQ(c["link_sig"], "0123456789abcdef0123");
  EXPECT_EQ(c["sample"], "1");
  EXPECT_EQ(c["sample_of"], "bbbbbbbbbbbbbbbb");
  EXPECT_EQ(c["place"], "interior");
  EXPECT_EQ(c["kind"], "aerial");
  EXPECT_EQ(ordered(c["geo"]), R"({"kind": "", "why": "an enclosed space with t", "lean": "exterior", "h": 0, )"
                               R"("pitch": 0, "cover": 0, "walls": 12, "label": "interior"})");
  const Json d = *_clean_camera(J(R"({"merged": "aaaaaaaaaaaaaaa", "link_sig": "0123456789abcdef",
      "sample_of": "bbbbbbbbbbbbbbbb", "place": "Interior", "kind": "garden", "geo": "x"})"));
  for (const char* key : {"merged", "link_sig", "sample", "sample_of", "place", "kind", "geo"})
    EXPECT_FALSE(d.contains(key)) << key;
  EXPECT_FALSE((*_clean_camera(J(R"({"merged": "aaaaaaaaaaaaaaaaa"})"))).contains("merged"));
  EXPECT_EQ((*_clean_camera(J(R"({"sample": "/x/s.png"})")))["sample"], "s.png");
  const Json geo = *_clean_geo(J(R"({"pitch": -90, "h": 1000000000})"));
  EXPECT_EQ(geo["pitch"], -90);
  EXPECT_EQ(geo["h"], 1000000000);
  EXPECT_EQ((*_clean_geo(J(R"({"pitch": 90, "h": 1000000001, "walls": 13})")))["h"], 0);
  EXPECT_EQ((*_clean_geo(J(R"({"pitch": 90})")))["pitch"], 90);
  EXPECT_EQ(ordered(*_clean_geo(Json::object())),
            R"({"kind": "", "why": "", "lean": "", "h": 0, "pitch": 0, "cover": 0, "walls": 0, "label": ""})");
}

TEST(AiProjectCameras, References) {
  struct Case {
    std::string raw;
    std::optional<std::string> out;
  } cases[] = {
      {R"({"file": "C:\\refs\\a.jpg", "group": "style"})",
       R"({"file": "a.jpg", "group": "style", "scope": "project", "hash": "", "text": "", "text_vi": "", "locked": false})"},
      {R"({"file": "a.jpg", "group": "Style"})", std::nullopt},
      {R"({"file": "", "group": "light"})", std::nullopt},
      {R"({"group": "light"})", std::nullopt},
      {R"({"file": "a.jpg", "group": "tone", "scope": "PROJECT"})", std::nullopt},
      {R"({"file": "a.jpg", "group": "tone", "scope": null})", std::nullopt},
      {R"({"file": "a.jpg", "group": "tone", "scope": "AAAAAAAAAAAAAAAA", "locked": 1,
           "hash": ")" + std::string(63, 'a') + R"("})",
       R"({"file": "a.jpg", "group": "tone", "scope": "aaaaaaaaaaaaaaaa", "hash": "", "text": "", "text_vi": "", "locked": true})"},
      {R"({"file": "a.jpg", "group": "furniture", "locked": 0, "hash": ")" + std::string(64, 'F') + R"(", "text": "t"})",
       R"({"file": "a.jpg", "group": "furniture", "scope": "project", "hash": ")" + std::string(64, 'f') +
           R"(", "text": "t", "text_vi": "", "locked": false})"},
      {R"(["a.jpg"])", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<Json> r = _clean_ref(J(c.raw));
    if (!c.out)
      EXPECT_FALSE(r) << c.raw;
    else
      EXPECT_EQ(r ? ordered(*r) : "none", *c.out) << c.raw;
  }
}

}  // namespace
