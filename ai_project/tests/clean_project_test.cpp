// A new project record and the whole-project cleaner.
#include "ai_project/tests/aiproject_test_util.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;
using aiproject_test::kCamA;
using aiproject_test::kCamB;
using aiproject_test::kCamC;
using aiproject_test::kProjectId;
using aiproject_test::ordered;
using aiproject_test::stored_project;
using aiproject_test::version;

Json clean(const Json& extra) {
  std::optional<Json> r = clean_project(stored_project(extra));
  EXPECT_TRUE(r);
  return r ? *r : Json();
}

std::vector<std::string> keys_of(const Json& map) {
  std::vector<std::string> k;
  for (const auto& [key, v] : map.items()) k.push_back(key);
  return k;
}

TEST(AiProjectRecord, EmptyProject) {
  const long long before = std::time(nullptr);
  const Json a = empty_project();
  const Json b = empty_project(nullptr, "");
  EXPECT_EQ(a["name"], "");
  EXPECT_TRUE(HEX_(a["id"].get<std::string>()) && a["id"].get<std::string>().size() == 32);
  EXPECT_NE(a["id"], b["id"]);
  EXPECT_GE(a["created"].get<long long>(), before);
  EXPECT_LE(a["created"].get<long long>(), static_cast<long long>(std::time(nullptr)));
  EXPECT_EQ(a["rev"], 0);
  EXPECT_EQ(empty_project(" My\n  villa \t", kProjectId)["name"], "My villa");
  EXPECT_EQ(empty_project(std::string(100, 'n'))["name"].get<std::string>().size(), 80u);
  EXPECT_EQ(empty_project("x", kProjectId)["id"], kProjectId);
  EXPECT_EQ(keys_of(a), (std::vector<std::string>{"schema", "id", "name", "created", "rev", "brief", "refs", "cameras",
                                                   "spaces", "relations", "rays", "aspects", "suggest", "settings"}));
  const Json& light = a["aspects"]["light"];
  EXPECT_EQ(light["variants"].size(), 9u);
  EXPECT_EQ(light["variants"][8]["id"], "overcast");
  EXPECT_EQ(light["default"], "");
  EXPECT_EQ(light["chosen"], false);
  EXPECT_FALSE(a["settings"].contains("export_ascii"));
  EXPECT_FALSE(a.contains("spaces_at") || a.contains("join_skip"));
  Json c = empty_project();
  c["settings"]["relate"]["same"] = 0.9;
  EXPECT_EQ(empty_project()["settings"]["relate"]["same"], RELATE_DEFAULT.same);
  Json d1 = empty_desc(), d2 = empty_desc();
  d1["light"] = "day";
  EXPECT_EQ(d2["light"], "");

  // Cleaning a new record adds only export_ascii.
  Json expected = a;
  expected["settings"]["export_ascii"] = false;
  EXPECT_EQ(*clean_project(a), expected);
}

TEST(AiProjectRecord, StoredFormCarriesTheSetOrder) {
  const Json raw = stored_project(J(R"({"spaces": {"aaaaaaa2": {"name": "two", "pos": 2},
      "aaaaaaa0": {"name": "zero", "pos": 0}, "aaaaaaa1": {"name": "one", "pos": 1}}})"));
  const Json rec = *clean_project(raw);
  EXPECT_EQ(keys_of(rec["spaces"]), (std::vector<std::string>{"aaaaaaa0", "aaaaaaa1", "aaaaaaa2"}));
  for (const auto& [id, set] : rec["spaces"].items()) EXPECT_FALSE(set.contains("pos")) << id;
  Json disk = for_disk(rec);
  EXPECT_EQ(disk["spaces"]["aaaaaaa1"]["pos"], 1);
  EXPECT_FALSE(rec["spaces"]["aaaaaaa1"].contains("pos"));  // for_disk leaves the record as it was
  // The text made in place is the same, and the record comes back member for member.
  Json same = rec;
  same["spaces"]["aaaaaaa0"]["pos"] = 9;
  const std::string before = aiproject_test::ordered(same);
  disk = for_disk(same);
  EXPECT_EQ(disk_text(same), json_file_text(disk));
  EXPECT_EQ(aiproject_test::ordered(same), before);
}

TEST(AiProjectClean, Gate) {
  for (Json raw : {Json::array(), Json("x"), Json(2), Json(nullptr)}) EXPECT_FALSE(clean_project(raw)) << raw;
  for (std::string bad : {R"({"schema": 0})", R"({"schema": "two"})", R"({"schema": null})", R"({"id": "abc"})"}) {
    Json raw = stored_project(J(bad));
    if (J(bad).contains("schema") && J(bad)["schema"].is_null()) raw.erase("schema");
    EXPECT_FALSE(clean_project(raw)) << bad;
  }
  EXPECT_FALSE(clean_project(stored_project(Json{{"id", kProjectId.substr(1)}})));
  const Json three = clean(J(R"({"schema": 3, "id": " 0123456789ABCDEF0123456789ABCDEF "})"));
  EXPECT_EQ(three["schema"], 2);
  EXPECT_EQ(three["id"], kProjectId);
  EXPECT_EQ(stored_schema(stored_project(J(R"({"schema": 3})"))), 3);
  EXPECT_EQ(stored_schema(stored_project(J(R"({"schema": "2"})"))), 2);
  EXPECT_EQ(stored_schema(J(R"({"schema": 0})")), std::nullopt);
  const Json top = clean(J(R"({"created": -5, "rev": "7", "extra": 1, "spaces_at": 0})"));
  EXPECT_EQ(top["created"], 0);
  EXPECT_EQ(top["rev"], 7);
  EXPECT_FALSE(top.contains("extra") || top.contains("spaces_at"));
  EXPECT_EQ(clean(J(R"({"spaces_at": 9})"))["spaces_at"], 9);
}

TEST(AiProjectClean, Brief) {
  const Json def = clean(J(R"({"brief": "text"})"))["brief"];
  EXPECT_EQ(ordered(def), R"({"raw": "", "fields": {}, "inputs": {}, "summary": {"vi": "", "en": ""}, "attachments": [], )"
                          R"("inputs_at": 0, "summary_at": 0, "look_at": 0, "moves": [], "moves_kept": []})");
  Json attachments = J(R"(["C:\\docs\\plan.pdf", "scans/site.jpg", "   ", null, "a/ ", "x/"])");
  for (int i = 0; i < 60; ++i) attachments.push_back("f" + std::to_string(i) + ".pdf");
  const Json b = clean(Json{{"brief", Json{
      {"raw", "r\r\n"}, {"fields", J(R"({"site": {"en": "e", "vi": "v", "locked": "yes"}, "style": "text", "other": {}})")},
      {"inputs", J(R"({"building": "", "style": 0, "materials": "   ", "light": "warm", "extra": "e", "x": "y"})")},
      {"summary", J(R"({"vi": "s", "en": 5})")}, {"attachments", attachments}, {"look_at", 9},
      {"ai_base", J(R"({"light": "base", "avoid": ""})")}}}})["brief"];
  EXPECT_EQ(b["raw"], "r");
  EXPECT_EQ(ordered(b["fields"]), R"({"site": {"en": "e", "vi": "v", "locked": true}})");
  // An input of blanks only comes out empty and is left out like an empty one.
  EXPECT_EQ(ordered(b["inputs"]), R"({"light": "warm", "extra": "e"})");
  EXPECT_EQ(ordered(b["summary"]), R"({"vi": "s", "en": "5"})");
  ASSERT_EQ(b["attachments"].size(), 50u);
  EXPECT_EQ(b["attachments"][0], "plan.pdf");
  EXPECT_EQ(b["attachments"][1], "site.jpg");
  EXPECT_EQ(b["attachments"][2], "f0.pdf");
  EXPECT_EQ(b["look_at"], 9);
  EXPECT_EQ(ordered(b["ai_base"]), R"({"light": "base"})");
}

TEST(AiProjectClean, RoomMovesAndKeptIds) {
  Json moves = Json::array();
  for (int i = 0; i < 30; ++i) moves.push_back(Json{{"room", "room " + std::to_string(i)}, {"light", "l"}});
  moves[1] = Json{{"id", (*_clean_move(moves[0]))["id"]}, {"room", "dup"}, {"light", "l"}};
  const Json kept = clean(Json{{"brief", Json{{"moves", moves}}}})["brief"]["moves"];
  ASSERT_EQ(kept.size(), 12u);
  EXPECT_EQ(kept[0]["room"], "room 0");
  EXPECT_EQ(kept[1]["room"], "room 2");
  Json ids = Json::array();
  for (int i = 0; i < 60; ++i) ids.push_back(std::string(8, '0') + (i < 10 ? "0" : "") + std::to_string(i));
  ids.push_back("00000000AB");
  ids.push_back("00000000abc");
  ids.push_back(ids[59]);
  const Json k = clean(Json{{"brief", Json{{"moves_kept", ids}}}})["brief"]["moves_kept"];
  ASSERT_EQ(k.size(), 50u);
  EXPECT_EQ(k[0], ids[11]);
  EXPECT_EQ(k[49], ids[59]);  // repeats stay
}

TEST(AiProjectClean, CamerasAndSets) {
  const Json rec = clean(Json{
      {"cameras", Json{{"AAAAAAAAAAAAAAAA", Json{{"name", "first"}}}, {" " + kCamA + " ", Json{{"name", "later"}, {"room", "5e7a0002"}}},
                       {kCamB, Json{{"room", "5e7a0009"}, {"versions", Json::array({version(1)})}, {"desc", Json{{"light", "render"}}}}},
                       {"short", Json::object()}, {kCamC, "not a record"}}},
      {"spaces", Json{{"5e7a0001", Json{{"name", "A"}, {"pos", 2}, {"by", "User"}, {"lead", kCamB}, {"light", "render"}}},
                      {"5e7a0002", Json{{"name", "B"}, {"lead", "dddddddddddddddd"}, {"light", "golden"}, {"by", "user"},
                                        {"sky", "blue"}, {"sky_anchor", kCamA + ":1"}, {"request", "  "},
                                        {"light_at", -1}, {"context_style", "dalat"}, {"massing", "Keep"}}},
                      {"5E7A0003", Json{{"name", "C"}, {"pos", 0}, {"sky", " "}, {"sky_anchor", kCamA + ":1"},
                                        {"request", "more light"}, {"extra", 1}}},
                      {"bad", Json::object()}, {"5e7a0004", "x"}}}});
  EXPECT_EQ(keys_of(rec["cameras"]), (std::vector<std::string>{kCamA, kCamB}));
  EXPECT_EQ(rec["cameras"][kCamA]["name"], "later");
  EXPECT_EQ(rec["cameras"][kCamA]["room"], "5e7a0002");
  EXPECT_EQ(rec["cameras"][kCamB]["room"], "");  // no such set
  EXPECT_EQ(rec["cameras"][kCamB]["desc"]["light"], "render");
  // Positions: A 2, B none (4 stored + 1 positioned = 5), C 0.
  EXPECT_EQ(keys_of(rec["spaces"]), (std::vector<std::string>{"5e7a0003", "5e7a0001", "5e7a0002"}));
  const Json& a = rec["spaces"]["5e7a0001"];
  EXPECT_EQ(a["by"], "auto");
  EXPECT_EQ(a["lead"], kCamB);
  EXPECT_EQ(a["light"], "");
  const Json& b = rec["spaces"]["5e7a0002"];
  EXPECT_EQ(ordered(b), R"({"name": "B", "lead": "", "by": "user", "materials": "", "light": "golden", "desc_at": 0, )"
                        R"("context_mode": "", "context": "", "context_by": "", "context_anchor": "", "context_style": "dalat", )"
                        R"("light_at": 0, "sky": "blue", "sky_anchor": "aaaaaaaaaaaaaaaa:1"})");
  const Json& c = rec["spaces"]["5e7a0003"];
  EXPECT_FALSE(c.contains("sky") || c.contains("sky_anchor") || c.contains("extra"));
  EXPECT_EQ(c["request"], "more light");
  // Equal positions keep the stored order; out-of-range positions count as missing.
  const Json tie = clean(J(R"({"spaces": {"00000002": {"pos": 1}, "00000001": {"pos": 1}, "00000003": {"pos": -1},
      "00000004": {"pos": 100001}, "00000005": {"pos": 0}}})"));
  EXPECT_EQ(keys_of(tie["spaces"]), (std::vector<std::string>{"00000005", "00000002", "00000001", "00000003", "00000004"}));
}

TEST(AiProjectClean, RelationsAndSkippedJoins) {
  const Json rel = clean(Json{{"relations", Json{{"at", 4}, {"pairs", Json{
      {kCamB + "|" + kCamA, 0.123456}, {kCamA + "|" + kCamC, "0.5"}, {kCamB + "|" + kCamC, 1.5},
      {kCamA + "|" + kCamA, 0.5}, {kCamC + "|dddddddddddddddd", -0.1}, {"eeeeeeeeeeeeeeee|ffffffffffffffff", Json::object()},
      {kCamA, 0.3}, {"EEEEEEEEEEEEEEEE|dddddddddddddddd", true}, {"dddddddddddddddd|eeeeeeeeeeeeeeee", 0.25},
      {"9999999999999999|0000000000000000", J("NaN")}}}}}})["relations"];
  EXPECT_EQ(rel["at"], 4);
  EXPECT_EQ(ordered(rel["pairs"]), "{\"" + kCamA + "|" + kCamB + "\": 0.1235, \"" + kCamA + "|" + kCamC +
                                       "\": 0.5, \"dddddddddddddddd|eeeeeeeeeeeeeeee\": 0.25}");
  const Json skip = clean(J(R"({"spaces": {"00000001": {}, "00000002": {}, "00000003": {}},
      "join_skip": ["00000002|00000001", "00000001|00000002", "00000001|00000009", "00000003|00000003",
                    "00000003|00000001|x", 7, "00000003|00000002"]})"))["join_skip"];
  EXPECT_EQ(skip, J(R"(["00000001|00000002", "00000002|00000003"])"));
  EXPECT_FALSE(clean(J(R"({"spaces": {"00000001": {}}, "join_skip": ["00000001|00000009"]})")).contains("join_skip"));
}

TEST(AiProjectClean, RelationScoresRoundLikePython) {
  // Each row is python3's round(x, 4), printed by
  //   python3 -c "for x in [...]: print('{%r, %r},' % (x, round(x, 4)))"
  // The rows from 0.53055 on are values where std::round(x * 1e4) / 1e4 gives another result.
  struct Case {
    double in, out;
  } cases[] = {
      {0.123456, 0.1235}, {5e-05, 0.0001},   {0.00015, 0.0001},  {0.00025, 0.0003}, {0.12345, 0.1235},
      {0.10005, 0.1001},  {0.3000499999999, 0.3}, {0.99995, 1.0}, {0.999951, 1.0},  {0.5, 0.5},
      {1.0, 1.0},         {0.0, 0.0},        {0.28065, 0.2807},  {0.67835, 0.6784}, {1e-300, 0.0},
      {0.45675, 0.4567},  {0.76545, 0.7654}, {0.00125, 0.0013},  {0.33335, 0.3333}, {0.87655, 0.8766},
      {0.53055, 0.5305},  {0.07915, 0.0791}, {0.15425, 0.1542},  {0.59915, 0.5991}, {0.95485, 0.9548},
      {0.09505, 0.095},   {0.06145, 0.0614}, {0.11445, 0.1144},  {0.39435, 0.3943}, {0.92645, 0.9264},
      {0.10135, 0.1013},  {0.47445, 0.4744},
  };
  for (const auto& c : cases) EXPECT_EQ(round4(c.in), c.out) << c.in;
}

TEST(AiProjectClean, AspectsFollowTheSchema) {
  const Json aspects = J(R"({"light": {"seeds": 2, "variants": [{"id": "mine", "name": "Mine", "text": "t"}]}})");
  const Json brief = J(R"({"inputs": {"light": "warm evening light"}, "look_at": 12})");
  const Json v2 = clean(Json{{"aspects", aspects}, {"brief", brief}});
  EXPECT_EQ(v2["aspects"]["light"]["variants"].size(), 1u);
  Json old = stored_project(Json{{"aspects", aspects}, {"brief", brief}});
  old["schema"] = 1;
  const Json v1 = *clean_project(old);
  EXPECT_EQ(v1["aspects"]["light"]["variants"][0]["id"], "project");
  EXPECT_EQ(v1["aspects"]["light"]["default"], "project");
  EXPECT_EQ(v1["aspects"]["at"]["light"], 12);
  EXPECT_EQ(v1["schema"], 2);
  // Light references that name no variant are emptied; a camera may keep "render".
  const Json refs = clean(Json{{"aspects", aspects},
                               {"cameras", Json{{kCamA, J(R"({"desc": {"light": "gone"}})")}, {kCamB, J(R"({"desc": {"light": "mine"}})")}}},
                               {"spaces", J(R"({"00000001": {"light": "gone"}, "00000002": {"light": "mine"}})")}});
  EXPECT_EQ(refs["cameras"][kCamA]["desc"]["light"], "");
  EXPECT_EQ(refs["cameras"][kCamB]["desc"]["light"], "mine");
  EXPECT_EQ(refs["spaces"]["00000001"]["light"], "");
  EXPECT_EQ(refs["spaces"]["00000002"]["light"], "mine");
}

TEST(AiProjectClean, Settings) {
  const auto relate = [](const std::string& r) { return clean(J(R"({"settings": {"relate": )" + r + "}}"))["settings"]["relate"]; };
  EXPECT_EQ(ordered(relate(R"({"same": 0.2, "near": 0.3})")), R"({"same": 0.35, "near": 0.1})");
  EXPECT_EQ(relate(R"({"same": 1})")["same"], 0.35);
  EXPECT_EQ(relate(R"({"same": "0.5"})")["same"], 0.5);
  EXPECT_EQ(relate(R"({"same": 0.6, "near": "x"})")["near"], 0.1);
  EXPECT_EQ(ordered(relate("[1, 2]")), R"({"same": 0.35, "near": 0.1})");
  const Json s = clean(J(R"({"settings": {"match_key": 0, "export_ascii": 1, "ai_refs_ok": 1, "sync_hint_off": true,
      "context_text": " far\n hills ", "context_v": 2, "context_mode": "keep", "other": 1}})"))["settings"];
  EXPECT_EQ(ordered(s), R"({"relate": {"same": 0.35, "near": 0.1}, "ai_refs_ok": true, "match_key": true, )"
                        R"("export_ascii": false, "sync_hint_off": true, "context_mode": "keep", "context_v": 2, )"
                        R"("try_lights": {}, "context_text": "far hills"})");
  EXPECT_EQ(clean(J(R"({"settings": {"match_key": false}})"))["settings"]["match_key"], false);
  EXPECT_EQ(clean(J(R"({"settings": {"export_ascii": true}})"))["settings"]["export_ascii"], true);
}

TEST(AiProjectClean, ContextModeUpgrade) {
  const auto run = [](const std::string& settings) {
    return clean(Json{{"settings", J(settings)},
                      {"cameras", Json{{kCamA, Json{{"room", "00000001"}, {"versions", Json::array({version(1)})}}},
                                       {kCamB, Json{{"room", "00000002"}}}}},
                      {"spaces", J(R"({"00000001": {}, "00000002": {}, "00000003": {"context_mode": "keep"}})")}});
  };
  const Json up = run(R"({"context_mode": "add", "context_v": 1})");
  EXPECT_EQ(up["spaces"]["00000001"]["context_mode"], "add");
  EXPECT_EQ(up["spaces"]["00000002"]["context_mode"], "");
  EXPECT_EQ(up["spaces"]["00000003"]["context_mode"], "keep");
  EXPECT_EQ(up["settings"]["context_mode"], "add");
  EXPECT_EQ(up["settings"]["context_v"], 2);
  const Json old = run(R"({})");
  EXPECT_EQ(old["spaces"]["00000001"]["context_mode"], "keep");
  EXPECT_EQ(old["settings"]["context_mode"], "add");
  EXPECT_EQ(run(R"({"context_mode": "keep", "context_v": 2})")["spaces"]["00000001"]["context_mode"], "");
}

TEST(AiProjectClean, LightsToTry) {
  const Json aspects = J(R"({"light": {"seeds": 2, "variants": [{"id": "day", "seed": "day"}, {"id": "night", "seed": "night"},
      {"id": "mist", "seed": "mist"}, {"id": "rain", "seed": "rain"}]}})");
  const Json t = clean(Json{{"aspects", aspects}, {"settings", J(R"({"try_lights": {"interior": ["day", "day", "render",
      "gone", "night", "mist", "rain"], "exterior": ["gone"], "aerial": "day", "garden": ["day"]}})")}})["settings"]["try_lights"];
  EXPECT_EQ(ordered(t), R"({"interior": ["day", "render", "night", "mist"]})");
}

TEST(AiProjectClean, MovesUpgrade) {
  const long long before = refresh_moves_calls();
  const Json upgraded = clean(J(R"({"brief": {"inputs": {"light": "warm"}}})"));
  EXPECT_EQ(refresh_moves_calls(), before + 1);
  EXPECT_EQ(upgraded["brief"]["moves"], Json::array());
  clean(J(R"({"brief": {"inputs": {"light": "warm"}, "moves": []}})"));
  clean(J(R"({"brief": {"moves": "x"}})"));  // no inputs: nothing to derive moves from
  EXPECT_EQ(refresh_moves_calls(), before + 1);
}

}  // namespace
