// Description resolution, materials replacement, light variants and camera descriptions.
#include "sets_fixture.h"

#include "core/orx_text.h"

#include <QString>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace orvex_aiproject;
using namespace aiproject_test;
using ::testing::ElementsAre;

Json resolve_base() {
  return J(R"({
    "aspects": {"light": {"variants": [{"id": "golden", "name": "Golden", "text": "Warm low sun.", "seed": ""},
                                       {"id": "v00000001", "name": "Night", "text": "Night lamps.", "seed": ""},
                                       {"id": "v00000002", "name": "", "text": "Set light.", "seed": ""}]}},
    "brief": {"inputs": {"materials": "Sàn gỗ sồi, tường trắng, mặt bếp đá trắng. Phòng khách: thảm len", "style": "Hiện đại",
                         "building": "Villa", "avoid": "Xe hơi"}},
    "refs": [{"group": "light", "scope": "project", "text": "Ref light", "text_vi": "Ánh sáng mẫu", "file": "l.jpg"},
             {"group": "material", "text": "Ref stone", "file": "m.jpg"},
             {"group": "style", "text": "Ref style", "file": "s.jpg"}],
    "spaces": {"11111111": {"name": "Phòng ngủ", "light": "v00000002", "materials": "oak floor, white walls"}},
    "cameras": {"c1": {"name": "Bedroom", "room": "11111111",
                       "desc": {"light": "", "materials": "grey concrete floor", "notes": " Keep  plants "}}}})");
}

TEST(DescResolution, LightPrecedence) {
  struct Case {
    std::string own, source, option, lang;
    bool own_flag;
    std::string id, from, text;
  };
  const std::string render_en(LIGHT_RENDER_TEXT[0].second), render_vi(LIGHT_RENDER_TEXT[1].second);
  const Case cases[] = {
      {"", "render", "faithful", "en", true, "render", "default", render_en},
      {"render", "render", "faithful", "vi", true, "render", "camera", render_vi},
      {"render", "render", "faithful", "VI", true, "render", "camera", render_en},
      {"v00000001", "render", "faithful", "en", true, "v00000001", "camera", "Night lamps."},
      {"vgone", "render", "faithful", "en", true, "v00000002", "space", "Set light."},
      {"render", "render", "other", "en", true, "v00000002", "space", "Set light."},
      {"v00000001", "", "", "en", false, "v00000002", "space", "Set light."},
  };
  for (const Case& c : cases) {
    Json data = resolve_base();
    data["cameras"]["c1"]["desc"]["light"] = c.own;
    const Json light = resolve_desc(data, "c1", c.source, c.option, c.lang, c.own_flag)["light"];
    EXPECT_EQ(light["id"], c.id) << c.own << " " << c.source << " " << c.option;
    EXPECT_EQ(light["source"], c.from) << c.own;
    EXPECT_EQ(light["text"], c.text) << c.own;
  }
  Json data = resolve_base();
  data["spaces"]["11111111"]["light"] = "";
  EXPECT_EQ(resolve_desc(data, "c1", "", "", "fr")["light"]["text"], "Ref light");
  EXPECT_EQ(resolve_desc(data, "c1", "", "", "vi")["light"]["text"], "Ánh sáng mẫu");
  data["refs"] = Json::array();
  EXPECT_EQ(resolve_desc(data, "c1")["light"]["id"], "golden");
  EXPECT_EQ(resolve_desc(data, "c1")["light"]["source"], "default");
  data["aspects"]["light"]["variants"] = Json::array();
  EXPECT_EQ(aiproject_test::ordered(resolve_desc(data, "c1")["light"]),
            R"({"id": "", "name": "", "seed": "", "text": "", "source": ""})");
}

TEST(DescResolution, MaterialsByLevel) {
  const Json r = resolve_desc(resolve_base(), "c1");
  const Json& m = r["materials"];
  // The kitchen top belongs to other rooms; the brief's floor and walls give way.
  EXPECT_EQ(m["text"], "White walls. grey concrete floor.");
  EXPECT_EQ(m["source"], "camera");
  EXPECT_EQ(m["parts"], J(R"([["space", "White walls"], ["camera", "grey concrete floor"]])"));
  EXPECT_EQ(m["replaced"], J(R"([{"level": "space", "text": "oak floor", "by": "camera"},
      {"level": "project", "text": "Sàn gỗ sồi", "by": "camera"}, {"level": "project", "text": "tường trắng", "by": "space"}])"));
  EXPECT_EQ(m["skipped"], J(R"(["mặt bếp đá trắng"])"));
  EXPECT_EQ(r["notes"], J(R"({"text": "Keep plants", "source": "camera"})"));
  EXPECT_EQ(r["style"], J(R"({"text": "Hiện đại", "source": "project"})"));
  EXPECT_EQ(r["building"]["text"], "Villa");
  EXPECT_EQ(r["avoid"]["text"], "Xe hơi");
  std::vector<std::string> order;
  for (const auto& [k, v] : r.items()) order.push_back(k);
  EXPECT_THAT(order, ElementsAre("light", "building", "style", "materials", "avoid", "notes"));

  // Own description ignored: the set and the room still shape the materials.
  const Json inherited = resolve_desc(resolve_base(), "c1", "", "", "en", false)["materials"];
  EXPECT_EQ(inherited["text"], "oak floor, white walls.");
  EXPECT_EQ(resolve_desc(resolve_base(), "c1", "", "", "en", false)["notes"]["text"], "");

  // No text at any level: the first project-wide material reference; no reference for style gives empty.
  Json bare = resolve_base();
  bare["brief"]["inputs"] = Json::object();
  bare["spaces"]["11111111"]["materials"] = "";
  bare["cameras"]["c1"]["desc"]["materials"] = "";
  const Json rb = resolve_desc(bare, "c1");
  EXPECT_EQ(rb["materials"]["text"], "Ref stone");
  EXPECT_EQ(rb["materials"]["source"], "reference");
  EXPECT_EQ(rb["materials"]["parts"], Json::array());
  EXPECT_EQ(rb["style"], J(R"({"text": "Ref style", "source": "reference"})"));
  EXPECT_EQ(rb["building"], J(R"({"text": "", "source": ""})"));

  // A camera without room kinds skips nothing.
  Json unknown = resolve_base();
  unknown["spaces"]["11111111"]["name"] = "Tầng 2";
  unknown["cameras"]["c1"]["name"] = "View 3";
  EXPECT_EQ(resolve_desc(unknown, "c1")["materials"]["skipped"], Json::array());
}

TEST(DescResolution, EndStopAndSnapshots) {
  const std::vector<std::pair<Json, std::string>> stops = {
      {Json(""), ""}, {Json("Oak floor;"), "Oak floor."}, {Json("Is it?"), "Is it?"}, {Json("  a , "), "a."},
      {Json(nullptr), ""}, {Json("a  b"), "a  b."}};
  for (const auto& [in, out] : stops) EXPECT_EQ(_end_stop(in), out) << in;

  Json data = resolve_base();
  data["cameras"]["c1"]["desc"]["light"] = "v00000001";
  const Json snap = desc_snapshot(data, "c1");
  EXPECT_EQ(snap["light"], "v00000001");
  EXPECT_EQ(snap["light_text"], "Night lamps.");
  EXPECT_EQ(snap["materials"], "White walls. grey concrete floor.");
  const Json rendered = desc_snapshot(data, "c1", true);
  EXPECT_EQ(rendered["light"], "render");
  EXPECT_EQ(rendered["light_text"], "");
  data["cameras"]["c1"]["desc"]["light"] = "";
  data["spaces"]["11111111"]["light"] = "";
  EXPECT_EQ(desc_snapshot(data, "c1")["light"], "");  // a reference light stores no id

  // Samples and images made from samples.
  Json s = J(R"({"spaces": {"11111111": {"sky": "Evening sky", "sky_anchor": "aaaaaaaaaaaaaaaa:2"}},
      "cameras": {"aaaaaaaaaaaaaaaa": {"room": "11111111", "anchor": 2},
        "s1": {"sample": "x.jpg", "sample_of": "aaaaaaaaaaaaaaaa"}, "s2": {"sample": "y.jpg"}}})");
  const Json base = J(R"({"light": "golden", "light_text": "Sun", "style": "", "materials": ""})");
  EXPECT_EQ(sample_desc(s, "s1", nullptr, base)["light"], "render");
  EXPECT_EQ(sample_desc(s, "s2", nullptr, base)["light"], "sample");
  EXPECT_EQ(sample_desc(s, "s2", nullptr, base)["light_text"], "");
  const Json from_sample = sample_desc(s, kCamA, J(R"([{"cam": "x"}, {"cam": "s2", "v": 1}])"), base);
  EXPECT_EQ(from_sample["light"], "sample");
  EXPECT_EQ(from_sample["light_text"], "Evening sky");
  EXPECT_EQ(sample_desc(s, kCamA, J(R"([{"cam": "x"}])"), base), base);
  EXPECT_TRUE(sample_desc(s, kCamA, nullptr, nullptr).is_null());
}

TEST(MaterialsReplacement, Outcomes) {
  struct Case {
    std::string current, words;
    long long limit;
    std::string text, word;
    std::vector<std::string> dropped;
  };
  const std::string long_text(395, 'x');
  const Case cases[] = {
      {"Oak  floor", " ;,. ", 400, "Oak floor", "already", {}},
      {"", "grey concrete floor", 400, "grey concrete floor", "added", {}},
      {"", "a long words text here", 10, "", "full", {}},
      {"sàn gỗ sồi, tường trắng", "Sàn gỗ sồi", 400, "sàn gỗ sồi, tường trắng", "already", {}},
      {"Oak floor", "warm tones", 400, "Oak floor; warm tones", "added", {}},
      {"Oak floor, white walls", "grey concrete floor", 400, "Grey concrete floor, white walls", "replaced", {"Oak floor"}},
      {"Oak floor. White walls", "grey concrete floor", 400, "Grey concrete floor, White walls", "replaced", {"Oak floor"}},
      {"Oak floor, white walls; parquet floor", "grey concrete floor", 400, "Grey concrete floor, white walls", "replaced",
       {"Oak floor", "parquet floor"}},
      {long_text, "warm tones", 400, long_text, "full", {}},
      {long_text, "abc", 400, long_text + "; abc", "added", {}},
  };
  for (const Case& c : cases) {
    const auto [text, word, dropped] = replace_materials(Json(c.current), Json(c.words), c.limit);
    EXPECT_EQ(text, c.text) << c.current << " + " << c.words;
    EXPECT_EQ(word, c.word) << c.current << " + " << c.words;
    EXPECT_EQ(dropped, Json(c.dropped)) << c.current << " + " << c.words;
  }
  const std::string nfd_words =
      QString::fromStdString("Sàn gỗ sồi").normalized(QString::NormalizationForm_D).toStdString();
  EXPECT_EQ(std::get<1>(replace_materials(Json("sàn gỗ sồi, tường trắng"), Json(nfd_words))), "already");
  EXPECT_EQ(std::get<1>(replace_materials(nullptr, nullptr)), "already");
}

TEST(MaterialsReplacement, MarksAndClauseKey) {
  // A lead group (no element of its own first, no material) gives way as a whole.
  const std::vector<MaterialMark> marks = _replace_marks(Json("Oak floor, honey tone; white walls"), {"floor"});
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_TRUE(marks[0].marked);
  EXPECT_TRUE(marks[1].marked);  // continues the floor clause, names no material
  EXPECT_FALSE(marks[2].marked);
  EXPECT_THAT(_clause_key(Json("Oak floor, white walls"), {}), ElementsAre("oak floor", "white walls"));
  EXPECT_THAT(_clause_key(Json("Oak floor, white walls"), {"floor"}), ElementsAre("white walls"));
  EXPECT_THAT(_clause_key(Json("Oak floor, white walls"), {"floor"}, {"oak floor"}), ElementsAre("oak floor", "white walls"));
}

struct RatioCase {
  std::string a, b;
  double ratio;
};

// The ratios of Python's difflib.SequenceMatcher(None, a, b).ratio(), computed once and kept.
std::vector<RatioCase> ratio_table() {
  std::vector<RatioCase> out;
  for (const Json& row : orx::loads(orx_test::read_all(orx_test::source_path("ai_project/tests/data/difflib_ratios.json"))))
    out.push_back({row["a"], row["b"], std::stod(row["ratio"].get<std::string>())});
  return out;
}

TEST(LightVariants, RatioMatchesDifflib) {
  const std::vector<RatioCase> table = ratio_table();
  ASSERT_FALSE(table.empty());
  for (const RatioCase& c : table)
    EXPECT_DOUBLE_EQ(_ratio(code_points(c.a), code_points(c.b)), c.ratio) << c.a << " | " << c.b;
}

TEST(LightVariants, SimilarVariant) {
  Json data = J(R"({"aspects": {"light": {"variants": [
      {"id": "a", "name": "A", "text": "Ánh sáng vàng ấm buổi chiều."},
      {"id": "b", "name": "B", "text": "soft grey overcast"},
      {"id": "c", "name": "C", "text": "warm sunset glow"},
      {"id": "d", "name": "D", "text": "warm sunset glow"},
      {"id": "e", "name": "E", "text": "", "seed": "night"}]}}})");
  auto id_of = [&](const std::string& text) {
    const std::optional<Json> v = similar_variant(data, Json(text));
    return v ? (*v)["id"].get<std::string>() : std::string("-");
  };
  EXPECT_EQ(id_of("Đỏ."), "-");
  EXPECT_EQ(id_of("abc."), "-");
  EXPECT_EQ(id_of("anh sang vang AM buoi chieu"), "a");  // equal once normalised
  EXPECT_EQ(id_of("very soft grey overcast day"), "b");  // holds a whole text of 18 characters
  EXPECT_EQ(id_of("warm sunset glaw"), "c");             // equal ratios: the earlier one
  EXPECT_EQ(id_of("completely different"), "-");
  // With 11 characters, containment is not enough: the ratio decides.
  data["aspects"]["light"]["variants"] = J(R"([{"id": "y", "name": "y", "text": "cold bright"}])");
  EXPECT_EQ(id_of("very cold bright morning"), "-");
  // Exactly 0.85 counts: 17 matches of 20 characters.
  data["aspects"]["light"]["variants"] = J(R"([{"id": "x", "name": "x", "text": "abcdefghijklmnopqrst"}])");
  EXPECT_DOUBLE_EQ(_ratio(U"abcdefghijklmnopqrst", U"abcdefghijklmnopq!!!"), 0.85);
  EXPECT_EQ(id_of("abcdefghijklmnopq!!!"), "x");
}

TEST(LightVariants, Writers) {
  FixtureStore store;
  const std::string f = store.folder();
  EXPECT_EQ(add_light_variant(f, Json("   "), Json("x")).error, "empty");
  EXPECT_EQ(add_light_variant(f, Json("x"), Json("\n\n")).error, "empty");
  const WriteResult<std::string> added = add_light_variant(f, Json(std::string(39, 'n') + "   x"), Json(std::string(350, 't')));
  ASSERT_EQ(added.error, "");
  EXPECT_EQ(added.made.size(), 9u);
  EXPECT_EQ(added.made[0], 'v');
  EXPECT_TRUE(HEX_(added.made.substr(1)));
  const Json v = (*added.record)["aspects"]["light"]["variants"].back();
  EXPECT_EQ(v["name"], std::string(39, 'n') + " ");  // the cut keeps the blank (a later read trims it)
  EXPECT_EQ(orx::cp_len(v["text"].get<std::string>()), 300u);
  // 28 variants take one more; 29 are full and keep their revision.
  Json d = *store.get();
  Json list = Json::array();
  for (int i = 0; i < 28; ++i) list.push_back(Json{{"id", "v" + std::to_string(10000000 + i)}, {"name", "n"}, {"text", "t"}});
  d["aspects"]["light"]["variants"] = list;
  store.put(d);
  EXPECT_EQ(add_light_variant(f, Json("n"), Json("t")).error, "");
  const long long rev = store.rev();
  const WriteResult<std::string> full = add_light_variant(f, Json("n"), Json("t"));
  EXPECT_EQ(full.error, "full");
  EXPECT_TRUE(full.record);
  EXPECT_EQ(full.made, "");
  EXPECT_EQ(store.rev(), rev);
}

TEST(CameraDescriptions, Writers) {
  FixtureStore store;
  const std::string f = store.folder();
  FixedClock clock(1700000500.9);
  EXPECT_EQ(set_camera_desc(f, kCamA, Json("render"), Json("  oak \n floor "), Json("note")).error, "");
  Json desc = store.data()["cameras"][kCamA]["desc"];
  EXPECT_EQ(aiproject_test::ordered(desc), R"({"light": "render", "materials": "oak floor", "notes": "note", "at": 1700000500})");
  const long long rev = store.rev();
  set_camera_desc(f, kCamA, Json("render"), Json("oak floor"));
  set_camera_desc(f, kCamA, Json("vnosuch"), Json("changed"));  // an unknown light stores nothing at all
  set_camera_desc(f, "nosuchcamera0000", Json(""));
  EXPECT_EQ(store.rev(), rev);
  EXPECT_EQ(store.data()["cameras"][kCamA]["desc"]["materials"], "oak floor");
  set_camera_desc(f, kCamA, Json(""));
  EXPECT_EQ(store.data()["cameras"][kCamA]["desc"]["light"], "");
  EXPECT_EQ(store.data()["cameras"][kCamA]["desc"]["materials"], "oak floor");

  EXPECT_TRUE(set_lights(f, {kCamA}, Json("render")).made.empty());
  set_camera_desc(f, kCamB, Json("golden"));
  const WriteResult<std::vector<std::string>> lit = set_lights(f, {kCamA, kCamB, "gone", kCamA}, Json("golden"));
  EXPECT_THAT(lit.made, ElementsAre(kCamA));
  EXPECT_EQ(store.data()["cameras"][kCamA]["desc"]["light"], "golden");
}

}  // namespace
