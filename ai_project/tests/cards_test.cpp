// Reference name cards, floor kinds, room material fit, suggestion cards and the cache.
#include "sets_fixture.h"

#include "core/orx_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace orvex_aiproject;
using namespace aiproject_test;
using ::testing::ElementsAre;

TEST(RefNameCards, FileNames) {
  struct Case {
    std::string file, vi, en;
  };
  const Case cases[] = {
      {"go-soi-xam-nhat.jpg", "Gỗ sồi xám nhạt", "Pale grey oak wood"},
      {"nang-chieu-huong-tay.png", "Nắng chiều hướng Tây", "Afternoon sun from the west"},
      {"2024-05-01 go oc cho.jpg", "Gỗ óc chó", "Walnut wood"},
      {"C:\\refs\\dong-thau-xuoc.webp", "Đồng thau xước", "Brushed brass"},
      {"IMG_1234.jpg", "", ""},
      {"holiday_2019.jpg", "", ""},
      {"DSC_0042 oak floor.jpg", "", ""},
      {"xam-nhat-go-soi.jpg", "", ""},
      {"marble-tiles.jpg", "", ""},
      {"Walnut_Veneer_01.jpg", "Walnut Veneer", "Walnut Veneer"},
      {"Phòng khách sáng.png", "Phòng khách sáng", "Phòng khách sáng"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ref_name_card(Json(c.file), "vi"), c.vi) << c.file;
    EXPECT_EQ(ref_name_card(Json(c.file), "en"), c.en) << c.file;
  }
  EXPECT_EQ(ref_name_words(Json("..hidden name.png")), "Hidden name");
  EXPECT_EQ(ref_name_words(Json("a/b/oak_floor 2.jpg")), "Oak floor");
  const auto [row, n] = _longest({"go", "soi", "xam"}, NAME_BASES);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->key, "go soi");
  EXPECT_EQ(n, 2u);
  EXPECT_FALSE(_longest({"x"}, NAME_QUALIFIERS).first);
}

TEST(RefNameCards, References) {
  const Json data = J(R"({"refs": [
      {"group": "material", "scope": "project", "text": "Oak", "text_vi": "", "file": "a.jpg"},
      {"group": "material", "text": "", "text_vi": "Gỗ", "file": "go-soi.jpg"},
      {"group": "material", "scope": "cccccccccccccccc", "text": "Own", "file": "c.jpg"},
      {"group": "material", "scope": "bbbbbbbbbbbbbbbb", "text": "Other", "file": "b.jpg"},
      {"group": "light", "text": "Sun", "file": "l.jpg"},
      {"group": "material", "text": "", "file": "IMG_1.jpg"}]})");
  EXPECT_EQ(_ref_cards(data, "material", "vi", kCamC), J(R"([{"kind": "ref", "file": "a.jpg", "text": "Oak"},
      {"kind": "ref", "file": "go-soi.jpg", "text": "Gỗ"}, {"kind": "ref", "file": "c.jpg", "text": "Own"}])"));
  EXPECT_EQ(_ref_cards(data, "material", "en"), J(R"([{"kind": "ref", "file": "a.jpg", "text": "Oak"},
      {"kind": "ref", "file": "go-soi.jpg", "text": "Oak wood", "from_name": true}])"));
  EXPECT_EQ(_ref_cards(Json(), "material", "en"), Json::array());
}

TEST(FloorKinds, KindsAndConflicts) {
  const std::vector<std::tuple<std::string, bool, std::vector<std::string>>> kinds = {
      {"oak floor", false, {"wood"}},
      {"sàn đá marble và gỗ sồi", false, {"stone", "wood"}},
      {"oak, wool carpet", true, {"carpet", "wood"}},
      {"oak, wool carpet", false, {"carpet"}},  // "oak" speaks of no element: loose only
      {"oak, marble", false, {}},
      {"oak wall", true, {}},
      {"oakwood floor, tiles2 floor", false, {}},
      {"wooden floorboards, carpeted floor, rugs", false, {"carpet", "wood"}},
      {"SÀN GỖ, Oak floor", false, {"wood"}},
      {"san go soi", true, {}},
      {"", true, {}},
  };
  for (const auto& [text, loose, want] : kinds) {
    const KeySet got = floor_kinds(Json(text), loose);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), want) << text;
  }
  const std::vector<std::tuple<std::string, std::string, bool>> conflicts = {
      {"wool carpet floor", "oak floor", true},   {"oak floor", "marble and oak floor", false},
      {"marble, granite", "oak floor", true},     {"oak wall panels", "marble floor", false},
      {"marble floor", "white walls", false},     {"", "", false},
  };
  for (const auto& [card, room, want] : conflicts) EXPECT_EQ(floor_conflict(Json(card), Json(room)), want) << card;
}

TEST(RoomMaterialFit, KeepsAndFits) {
  struct Case {
    std::string text, room;
    bool keeps, fits;
  };
  const Case cases[] = {
      {"walnut floor", "", true, true},
      {"walnut", "", true, false},
      {"warm mood", "", true, true},
      {"walnut floor", "oak floor", false, false},
      {"wool carpet floor", "oak floor", false, false},
      {"oak floor, matte finish", "oak plank floor", true, true},
      {"plaster ceiling", "oak floor", true, true},
      {"marble worktop", "granite worktop", true, true},
      {"walnut", "walnut table, oak floor", true, true},
      {"walnut", "oak floor, marble", true, false},
      {"oak floor", "sàn gỗ sồi", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keeps_room_materials(Json(c.text), Json(c.room)), c.keeps) << c.text << " / " << c.room;
    EXPECT_EQ(fits_room_materials(Json(c.text), Json(c.room)), c.fits) << c.text << " / " << c.room;
  }
  const Json items = J(R"([{"text": "walnut floor"}, {"text": "oak floor, satin"}, {"label": "no text"}])");
  EXPECT_EQ(room_respecting(items, Json("oak floor")), J(R"([{"text": "oak floor, satin"}, {"label": "no text"}])"));
  const Json breaking = J(R"([{"text": "walnut floor"}])");
  EXPECT_EQ(room_respecting(breaking, Json("oak floor")), breaking);
  EXPECT_EQ(room_respecting(Json::array(), Json("oak floor")), Json::array());
  EXPECT_THAT(_material_marks(material_clauses(Json("wool carpet floor")), "floor"), ElementsAre("carpet", "wool"));
}

TEST(RoomMaterialFit, StripComparison) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"lighter than before", "lighter than before"},
      {"Oak floor, lighter than before.", "Oak floor."},
      {"Oak floor; walls lighter than the current ones!", "Oak floor"},
      {"Oak, so với hiện tại sáng hơn; white walls", "Oak, white walls"},
      {"currently oak, white walls", "currently oak, white walls"},
      {"instead of oak, compared to now", "instead of oak, compared to now"},
      {"  a ,  b  ", "a , b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(strip_comparison(Json(in)), out) << in;
}

Json cards_project() {
  Json data = *clean_project(fixture_project());
  data["refs"] = J(R"([{"group": "light", "text": "Ref sun", "file": "l.jpg"},
      {"group": "material", "text": "wool carpet floor", "file": "m1.jpg"},
      {"group": "material", "text": "marble worktop", "file": "m2.jpg"}])");
  data["relations"] = J(R"({"pairs": {"aaaaaaaaaaaaaaaa|bbbbbbbbbbbbbbbb": 0.5, "aaaaaaaaaaaaaaaa|cccccccccccccccc": 0.2}})");
  data["cameras"][kCamB]["desc"]["light"] = "golden";
  data["cameras"][kCamC]["desc"] = J(R"({"light": "", "materials": "Oak  floor", "notes": "", "at": 0})");
  data["cameras"][kCamA]["desc"]["materials"] = "oak floor";
  return data;
}

std::vector<std::string> texts(const Json& cards) {
  std::vector<std::string> out;
  for (const Json& c : cards) out.push_back(c["kind"].get<std::string>() + ":" + c["text"].get<std::string>());
  return out;
}

TEST(SuggestionCards, Light) {
  const Json data = cards_project();
  const Json cards = suggestion_cards(data, "light", kCamA, "", "en");
  // Library cards, then related cameras, then sun directions (the project has no default light).
  // C resolves to the reference light: its camera card takes that text before the reference.
  std::vector<std::string> kinds;
  for (const Json& c : cards)
    if (kinds.empty() || kinds.back() != c["kind"]) kinds.push_back(c["kind"]);
  EXPECT_THAT(kinds, ElementsAre("library", "camera", "seed"));
  const auto cam = std::find_if(cards.begin(), cards.end(), [](const Json& c) { return c["kind"] == "camera"; });
  EXPECT_EQ(aiproject_test::ordered(*cam),
            R"({"kind": "camera", "cam": "cccccccccccccccc", "name": "Kitchen", "level": "near", "text": "Ref sun"})");
  const auto golden = std::find_if(cards.begin(), cards.end(), [](const Json& c) { return c["id"] == "golden"; });
  ASSERT_NE(golden, cards.end());
  EXPECT_EQ((*golden)["like"], Json::array({"Bedroom 2"}));  // B's light is this library variant
  std::set<std::string> keys;
  for (const Json& c : cards) EXPECT_TRUE(keys.insert(orx::py_casefold(c["text"].get<std::string>())).second);

  Json with_default = data;
  with_default["aspects"]["light"]["default"] = "golden";
  for (const Json& c : suggestion_cards(with_default, "light", kCamA)) EXPECT_NE(c["kind"], "seed");
  // C's own light is a text of no library variant: a camera card; with an empty names map, none.
  with_default["cameras"][kCamC]["desc"]["light"] = "render";
  with_default["aspects"]["light"]["variants"].push_back(J(R"({"id": "vcccccccc", "name": "C", "text": "Cold", "seed": ""})"));
  with_default["cameras"][kCamB]["desc"]["light"] = "vcccccccc";
  with_default["aspects"]["light"]["variants"].back()["text"] = "Warm low sun.";  // repeats golden: no library card
  const Json repeated = suggestion_cards(with_default, "light", kCamA);
  const auto cam_card = std::find_if(repeated.begin(), repeated.end(), [](const Json& c) { return c["kind"] == "camera"; });
  EXPECT_EQ(cam_card, repeated.end());  // the repeated text was offered already
  for (const Json& c : suggestion_cards(data, "light", kCamA, "", "en", Json::object()))
    if (c.contains("like")) EXPECT_EQ(c["like"], Json::array());
  EXPECT_THAT(directions_for("exterior"), ElementsAre("morning", "day", "golden", "sunset", "night", "rain", "mist", "overcast"));
  EXPECT_THAT(directions_for("aerial"), ElementsAre("morning", "day", "golden", "sunset", "night", "mist", "overcast"));
  const Json empty = suggestion_cards(Json(), "light");
  ASSERT_EQ(empty.size(), directions_for("interior").size());
  EXPECT_EQ(empty[0]["seed"], "day");
  EXPECT_TRUE(suggestion_cards(data, "style", kCamA).empty());
}

TEST(SuggestionCards, MaterialsAndSets) {
  Json data = cards_project();
  // A's room floor is oak: the carpet reference conflicts; B has no materials of its own.
  EXPECT_THAT(texts(suggestion_cards(data, "materials", kCamA)), ElementsAre("camera:Oak floor", "ref:marble worktop"));
  EXPECT_THAT(texts(suggestion_cards(data, "materials", kCamA, "", "en", Json::object())), ElementsAre("ref:marble worktop"));

  // The bedroom set: another bedroom set first (rank 0), references, the cards that fit its oak
  // floor first; the adjacent kitchen set speaks of a worktop, foreign to a bedroom: last.
  data["refs"].push_back(J(R"({"group": "material", "text": "oak floor, matte", "file": "m3.jpg"})"));
  data["spaces"][kSet1]["materials"] = "oak floor";
  data["spaces"][kSet2]["materials"] = "granite worktop";
  data["spaces"]["33333333"] = J(R"({"name": "", "lead": "", "by": "auto", "materials": "walnut floor"})");
  data["cameras"][kCamD]["room"] = "33333333";
  data["cameras"][kCamD]["name"] = "Bedroom 3";
  EXPECT_THAT(texts(suggestion_cards(data, "space_materials", "", kSet1)),
              ElementsAre("ref:marble worktop", "ref:oak floor, matte", "space:walnut floor", "space:granite worktop"));
  // Without own materials: no fit sort.
  data["spaces"][kSet1]["materials"] = "";
  EXPECT_THAT(texts(suggestion_cards(data, "space_materials", "", kSet1)),
              ElementsAre("space:walnut floor", "ref:wool carpet floor", "ref:marble worktop", "ref:oak floor, matte",
                          "space:granite worktop"));
}

TEST(SuggestionCache, ItemsAndEntries) {
  auto text_of = [](const Json& raw) {
    const std::optional<Json> item = _clean_suggest_item(raw);
    return item ? (*item)["text"].get<std::string>() : std::string("-");
  };
  const std::string w110 = std::string(109, 'a') + "b";
  EXPECT_EQ(text_of(Json{{"text", w110}}), w110);
  EXPECT_EQ(text_of(Json{{"text", w110 + " more"}}), w110);
  EXPECT_EQ(text_of(Json{{"text", std::string(107, 'a') + ",;: tail"}}), std::string(107, 'a'));
  EXPECT_EQ(text_of(Json{{"text", std::string(300, 'a')}}), std::string(110, 'a'));
  EXPECT_EQ(text_of(Json{{"text", " \n "}}), "-");
  EXPECT_EQ(text_of(Json("x")), "-");
  const Json item = *_clean_suggest_item(Json{{"text", "t"}, {"label", std::string(36, 'l') + " word"}, {"why", std::string(200, 'w')}});
  EXPECT_TRUE(item["label"].get<std::string>().ends_with("…"));
  EXPECT_LE(orx::cp_len(item["label"].get<std::string>()), 40u);
  EXPECT_EQ(orx::cp_len(item["why"].get<std::string>()), 140u);

  Json stored = Json::array();
  for (int i = 0; i < 120; ++i)
    stored.push_back(Json{{"owner", "o"}, {"aspect", "light"}, {"key", "k" + std::to_string(i)},
                          {"items", Json::array({Json{{"text", "t"}}})}, {"at", i == 119 ? Json("17") : Json(12.7)}});
  stored[110]["aspect"] = "style";
  stored[111]["key"] = "";
  stored[112]["items"] = "x";
  const Json clean = _clean_suggest(stored);
  EXPECT_EQ(clean.size(), 50u);
  EXPECT_EQ(clean.back()["at"], 17);
  EXPECT_EQ(clean.front()["at"], 12);
  EXPECT_EQ(_clean_suggest(Json::object()), Json::array());
  Json fifteen = stored[0];
  fifteen["items"] = Json::array();
  for (int i = 0; i < 15; ++i) fifteen["items"].push_back(Json{{"text", "t" + std::to_string(i)}});
  fifteen["at"] = -5;
  const Json kept = _clean_suggest(Json::array({fifteen}));
  EXPECT_EQ(kept[0]["items"].size(), 12u);
  EXPECT_EQ(kept[0]["at"], 0);
}

TEST(SuggestionCache, Keys) {
  const std::string a = suggest_key("light", Json("src.jpg"), J(R"(["Oak  floor", "Warm"])"), "vi", Json("m1"));
  EXPECT_EQ(a, suggest_key("light", Json("src.jpg"), J(R"(["warm", " oak floor ", "", "  "])"), "vi", Json("m1")));
  EXPECT_NE(a, suggest_key("light", Json("src.jpg"), J(R"(["warm", "warm", "oak floor"])"), "vi", Json("m1")));
  EXPECT_EQ(suggest_key("materials", nullptr, nullptr, "fr", Json("")),
            "materials|-|e3b0c44298fc|en|");  // the digest of empty input
  EXPECT_TRUE(a.starts_with("light|src.jpg|"));
  EXPECT_TRUE(a.ends_with("|vi|m1"));
}

TEST(SuggestionCache, StoreAndLookUp) {
  FixtureStore store;
  const std::string f = store.folder();
  const std::string key = suggest_key("light", Json("s"), J(R"(["a"])"), "en", Json("m"));
  EXPECT_EQ(put_suggestions(f, "o", "style", key, J(R"([{"text": "x"}])")).error, "empty");
  EXPECT_EQ(put_suggestions(f, "o", "light", key, J(R"([{"text": " "}, 3])")).error, "empty");
  put_suggestions(f, "o", "light", key, J(R"([{"text": "Warm"}, {"text": "warm"}, {"text": "Cool"}])"));
  put_suggestions(f, "o2", "light", key, J(R"([{"text": "Other"}])"));
  put_suggestions(f, "o", "light", key, J(R"([{"text": "WARM"}, {"text": "Dusk"}])"), true);
  Json data = store.data();
  EXPECT_EQ(data["suggest"].size(), 2u);
  EXPECT_EQ(data["suggest"].back()["owner"], "o");  // stored again: newest
  std::optional<Json> items = cached_suggestions(data, "o", "light", key);
  ASSERT_TRUE(items);
  EXPECT_EQ(texts(Json::array()), std::vector<std::string>{});
  std::vector<std::string> got;
  for (const Json& i : *items) got.push_back(i["text"]);
  EXPECT_THAT(got, ElementsAre("Warm", "Cool", "Dusk"));
  (*items)[0]["text"] = "changed";
  EXPECT_EQ((*cached_suggestions(data, "o", "light", key))[0]["text"], "Warm");
  const std::string other = suggest_key("light", Json("s"), J(R"(["b"])"), "en", Json("m"));
  EXPECT_FALSE(cached_suggestions(data, "o", "light", other));
  EXPECT_EQ((*latest_suggestions(data, "o", "light", other)).size(), 3u);
  EXPECT_FALSE(latest_suggestions(data, "o", "light", suggest_key("light", Json("s"), J(R"(["b"])"), "en", Json("m2"))));
  put_suggestions(f, "o", "light", key, J(R"([{"text": "Only"}])"));
  EXPECT_EQ((*cached_suggestions(store.data(), "o", "light", key)).size(), 1u);
  // Adding keeps the newest 12 items; two new items of one text keep the first.
  Json more = J(R"([{"text": "Twin", "label": "first"}, {"text": "twin", "label": "second"}])");
  for (int i = 0; i < 11; ++i) more.push_back(Json{{"text", "Idea " + std::to_string(i)}});  // 13 with "Only"
  put_suggestions(f, "o", "light", key, more, true);
  const Json grown = *cached_suggestions(store.data(), "o", "light", key);
  ASSERT_EQ(grown.size(), SUGGEST_ITEMS_MAX);
  EXPECT_EQ(grown[0]["text"], "Twin");
  EXPECT_EQ(grown[0]["label"], "first");
  EXPECT_EQ(grown.back()["text"], "Idea 10");
  // The 51st distinct entry pushes the oldest out.
  for (int i = 0; i < 50; ++i) put_suggestions(f, "o" + std::to_string(i), "materials", "k", J(R"([{"text": "t"}])"));
  data = store.data();
  EXPECT_EQ(data["suggest"].size(), SUGGEST_CACHE_MAX);
  EXPECT_FALSE(cached_suggestions(data, "o2", "light", key));
}

}  // namespace
