// View kinds, light variant sentences, brief values and echoed labels; material joining.
#include "ai_project/tests/aiproject_test_util.h"
#include "core/orx_text.h"

#include <gtest/gtest.h>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;
using aiproject_test::kCamA;
using P = std::pair<std::string, std::string>;

Json with_camera(const Json& cam, const Json& space = nullptr) {
  Json data = J(R"({"cameras": {}, "spaces": {}})");
  data["cameras"][kCamA] = cam;
  if (!space.is_null()) data["spaces"]["s1"] = space;
  return data;
}

TEST(ViewKinds, SourcesInTheirOrder) {
  struct Case {
    const char* cam;
    const char* space;
    P chosen, guess;
  };
  const Case cases[] = {
      {R"({"kind": "aerial", "geo": {"label": "interior"}})", nullptr, {"aerial", "chosen"}, {"interior", "label"}},
      {R"({"geo": {"kind": "exterior", "label": "interior"}})", nullptr, {"interior", "label"}, {"interior", "label"}},
      {R"({"place": "exterior"})", nullptr, {"exterior", "ai"}, {"exterior", "ai"}},
      {R"({"place": "aerial", "geo": {"lean": "aerial"}})", nullptr, {"aerial", "lean"}, {"aerial", "lean"}},
      {R"({"place": "aerial"})", nullptr, {"interior", "default"}, {"interior", "default"}},
      // the set's name outweighs the camera's own
      {R"({"room": "s1", "name": "Bedroom 2"})", R"({"name": "Garden"})", {"exterior", "name"}, {"exterior", "name"}},
      {R"({"room": "s1", "name": "Mặt tiền"})", R"({"name": ""})", {"exterior", "name"}, {"exterior", "name"}},
      {R"({"name": "Phòng ngủ"})", nullptr, {"interior", "name"}, {"interior", "name"}},
  };
  for (const Case& c : cases) {
    const Json data = with_camera(J(c.cam), c.space ? J(c.space) : Json());
    EXPECT_EQ(view_kind_source(data, kCamA), c.chosen) << c.cam;
    EXPECT_EQ(view_kind_source(data, kCamA, false), c.guess) << c.cam;
    EXPECT_EQ(view_kind_guess(data, kCamA), c.guess.first) << c.cam;
  }
  EXPECT_EQ(view_kind_source(Json::object(), "nobody"), (P{"interior", "default"}));
  EXPECT_FALSE(_is_exterior(Json::object(), "nobody"));
  EXPECT_TRUE(_is_exterior(with_camera(J(R"({"kind": "aerial"})")), kCamA));
  EXPECT_EQ(view_geo(with_camera(J(R"({"geo": {"h": 1.5}})")), kCamA), J(R"({"h": 1.5})"));
  EXPECT_EQ(view_geo(nullptr, kCamA), Json::object());
}

TEST(ViewKinds, VariantSentences) {
  const Json ext = with_camera(J(R"({"kind": "exterior"})"));
  EXPECT_EQ(variant_text(ext, J(R"({"text": "Own words", "seed": "rain"})"), "vi", kCamA), "Own words");
  EXPECT_EQ(variant_text(ext, J(R"({"seed": "rain"})"), "en", kCamA), DIRECTION_TEXT[6].second[1]);
  // rain has no interior sentence: the overcast one stands in; an unknown camera is interior
  EXPECT_EQ(variant_text(ext, J(R"({"seed": "rain"})"), "vi", "nobody"), DIRECTION_TEXT_VI[8].second[0]);
  EXPECT_EQ(variant_text(ext, J(R"({"seed": "lamps"})"), "en", kCamA), DIRECTION_TEXT[1].second[1]);
  EXPECT_EQ(variant_text(ext, J(R"({"seed": "thunder"})"), "en", kCamA), "");
  EXPECT_EQ(variant_text(ext, nullptr), "");
}

TEST(BriefValues, InputsWinOverACurrentSummary) {
  Json data = J(R"({"brief": {"inputs": {}, "summary": {"en": "x"}, "summary_at": 5, "inputs_at": 5,
                             "fields": {"site": {"vi": "Đồi  thông", "en": "Pine hill"},
                                        "style": {"en": "Style: Japandi"}}}})");
  EXPECT_EQ(_brief_value(data, "building", "vi"), "Đồi thông");
  EXPECT_EQ(_brief_value(data, "style", "vi"), "Japandi");  // falls back to "en", label stripped
  data["brief"]["inputs"] = J(R"({"style": "Phong cách: hiện đại"})");
  EXPECT_EQ(_brief_value(data, "building", "vi"), "");  // any input: the summary is not read
  EXPECT_EQ(_brief_value(data, "style", "en"), "hiện đại");
  data["brief"]["inputs"] = Json::object();
  data["brief"]["inputs_at"] = 6;  // summary older than the inputs
  EXPECT_EQ(_brief_value(data, "building", "vi"), "");
}

TEST(BriefValues, LabelEcho) {
  struct Case {
    const char* key;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"style", "Phong cách: hiện đại", "hiện đại"},
      {"style", "phong cách hiện đại", "hiện đại"},
      {"style", "Phong cách", "Phong cách"},
      {"style", "Style — Japandi", "Japandi"},
      {"style", "Stylearch modern", "Stylearch modern"},
      {"style", "STYLE:  warm\tminimal", "warm minimal"},
      // decomposed letters match the composed label
      {"style", "Phong ca\xcc\x81" "ch: mộc", "mộc"},
      {"avoid", "Cần tránh: đèn vàng, tránh - rèm đỏ; Avoid: clutter", "đèn vàng, rèm đỏ; clutter"},
      {"avoid", "tránh xe ,  avoid: cây", "xe , cây"},
      {"site", "Phong cách: x", "Phong cách: x"},
  };
  for (const Case& c : cases) EXPECT_EQ(strip_label_echo(c.in, c.key), c.out) << c.in;
  // A letter whose folded form is longer than itself: the cut stays on the original text.
  EXPECT_EQ(strip_label_echo("\xc4\xb0 style", "style"), "\xc4\xb0 style");
  EXPECT_EQ(strip_label_echo("Main materials: Straße-Stein", "materials"), "Straße-Stein");
}

TEST(BriefValues, ReferenceFill) {
  const Json data = J(R"({"refs": [{"group": "tone", "scope": "cam1", "text": "cam only"},
                                  {"group": "tone", "text": "", "text_vi": ""},
                                  {"group": "tone", "scope": "project", "text": "warm  tones", "text_vi": ""},
                                  {"group": "style", "text": "en text", "text_vi": "vi text"}]})");
  EXPECT_EQ(_ref_fill(data, "tone", "vi"), "warm tones");
  EXPECT_EQ(_ref_fill(data, "style", "vi"), "vi text");
  EXPECT_EQ(_ref_fill(data, "style", "en"), "en text");
  EXPECT_EQ(_ref_fill(data, "light", "en"), "");
}

TEST(SummaryFresh, TextAndTimes) {
  EXPECT_FALSE(summary_fresh(Json::object()));
  EXPECT_FALSE(summary_fresh(J(R"({"brief": {"summary": {"en": ""}, "summary_at": 9}})")));
  EXPECT_TRUE(summary_fresh(J(R"({"brief": {"summary": {"vi": "x"}, "summary_at": 5, "inputs_at": 5}})")));
  EXPECT_TRUE(summary_fresh(J(R"({"brief": {"summary": {"vi": "x"}}})")));
  EXPECT_FALSE(summary_fresh(J(R"({"brief": {"summary": {"en": "x"}, "summary_at": 4, "inputs_at": "5"}})")));
}

// ---- material joining -----------------------------------------------------------------------

TEST(MaterialJoin, Outcomes) {
  struct Case {
    const char* current;
    const char* words;
    P out;
  };
  const std::string long_text(420, 'x');
  const Case cases[] = {
      {"Oak  floor", " ;,. ", {"Oak floor", "already"}},
      {"Sàn gỗ sồi, màu sáng", "SAN GO-SOI", {"Sàn gỗ sồi, màu sáng", "already"}},
      {"Oak floor", "()/", {"Oak floor", "already"}},
      {"", "()/", {"()/", "added"}},
      {"Oak floor. White plaster walls", "Oak floor, honey tone, matte finish; white plaster walls",
       {"Oak floor, honey tone, matte finish. White plaster walls", "added"}},
      {"Oak floor", "oak floor, white walls. Pine ceiling", {"Oak floor; white walls, Pine ceiling", "added"}},
      {"Oak floor.", "White walls. Pine ceiling", {"Oak floor; White walls. Pine ceiling", "added"}},
      {"Oak floor", "oak floor, walnut inlay, honey tone", {"Oak floor; walnut inlay, honey tone", "added"}},
      {"Oak floor.", "oak floor, honey tone", {"Oak floor, honey tone.", "added"}},
      {"Oak floor; white walls", "white walls, oak floor", {"Oak floor; white walls", "already"}},
  };
  for (const Case& c : cases) EXPECT_EQ(join_materials(c.current, c.words), c.out) << c.current << " + " << c.words;
  EXPECT_EQ(join_materials(long_text, "Pine ceiling").second, "full");
  EXPECT_EQ(join_materials("", std::string(20, 'y'), "add", 10), (P{"", "full"}));
  EXPECT_EQ(join_materials("Oak floor, white walls", "grey concrete floor", "replace"),
            (P{"Grey concrete floor, white walls", "replaced"}));
  // joining the same card again says nothing new
  const P first = join_materials("Oak floor. White plaster walls", "Oak floor, honey tone; pine ceiling");
  EXPECT_EQ(join_materials(first.first, "Oak floor, honey tone; pine ceiling"), (P{first.first, "already"}));
}

TEST(MaterialJoin, LimitsAndFitting) {
  std::string card;
  for (int i = 0; i < 50; ++i) card += "clause " + std::to_string(i) + ", ";
  const P r = join_materials("", card, "add", 400);
  EXPECT_EQ(r.second, "added");
  EXPECT_LE(orx::cp_len(r.first), 400u);
  EXPECT_TRUE(r.first.ends_with(", clause 36"));  // cut at the last clause end within 400
  // insertions that pass the limit fall back to appending, fitted
  const P full = join_materials("Oak floor. White walls", "oak floor, honey tone, satin sheen, wide planks", "add", 40);
  EXPECT_EQ(full, (P{"Oak floor. White walls; honey tone", "added"}));
  EXPECT_EQ(_fit_words("alpha, beta gamma delta", 12), "alpha");
  EXPECT_EQ(_fit_words("alphabetagamma delta epsilon", 12), cut_words("alphabetagamma delta epsilon", 12));
  EXPECT_EQ(_fit_words("alpha beta gamma", 11), "");
  EXPECT_EQ(_fit_words(" ;alpha. ;", 11), "alpha.");
}

TEST(MaterialJoin, FoldedPositionsMapBack) {
  // "STRASSE" folds like "straße", which is one letter shorter: the insertion lands after the clause.
  EXPECT_EQ(join_materials("Straße stone floor, white walls", "STRASSE STONE FLOOR, honey tone"),
            (P{"Straße stone floor, honey tone, white walls", "added"}));
}

TEST(MaterialJoin, CardJoinAndReports) {
  EXPECT_EQ(_join_with_card({"Oak floor", "Walls in lime plaster. Ceiling in pine.", "matte"}, 1,
                            "Walls in lime plaster. Ceiling in pine."),
            "Oak floor; Walls in lime plaster. Ceiling in pine; matte");
  EXPECT_EQ(_join_with_card({"Oak floor", "lime walls", "matte"}, 1, "lime walls"), "Oak floor, lime walls, matte");
  EXPECT_TRUE(_many_sentences("a. b"));
  EXPECT_FALSE(_many_sentences("a.b"));
  EXPECT_TRUE(dropped_clauses("Oak floor, white walls", "WHITE WALLS; oak floor").empty());
  EXPECT_EQ(dropped_clauses("Oak floor, white walls", "oak floor"), std::vector<std::string>{"white walls"});
  EXPECT_TRUE(same_element_clauses("Oak floor", "honey tone").empty());
  EXPECT_EQ(same_element_clauses("Oak floor, floor and wall tiles, white walls", "pine floor"),
            std::vector<std::string>{"Oak floor"});
  EXPECT_EQ(same_element_clauses("floor and wall tiles", "pine floor; lime walls"),
            std::vector<std::string>{"floor and wall tiles"});
}

}  // namespace
