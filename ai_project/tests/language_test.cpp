// Folding, keys and anchor marks, room moves, the suggestion cache, light variants and
// light names.
#include "ai_project/tests/aiproject_test_util.h"

#include "ai_project/orvex_aiproject_p.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;
using aiproject_test::ordered;

// The code-point-at-a-time form must give what the whole-text form gives: for every code
// point of the planes in use (alone, after a base letter and before a mark), for random
// mixtures of Vietnamese, combining marks, case-folding expansions and Hangul, and for text
// that is not valid UTF-8.
TEST(AiProjectLanguage, MarksComeOffPerCodePointAsOnTheWholeText) {
  const auto utf8 = [](char32_t c) {
    std::string out;
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
      out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    else
      out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
              static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    return out;
  };
  const auto same = [](const std::string& text) {
    for (bool fold : {false, true})
      ASSERT_EQ(detail::without_marks(text, fold), detail::without_marks_whole(text, fold)) << text << " fold " << fold;
  };
  for (char32_t c = 1; c < 0x20000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    same(utf8(c));
    same("A" + utf8(c) + "\u0301");
  }
  const std::vector<std::string> pieces{"Đ", "đ", "Ơ", "ư", "ẫ", "e\u0323\u0302", "\u0301", "ß", "ﬃ", "İ", "Σ",
                                        "한", "ᄀ", "Å", "Ǆ", "ﬀ", "ǰ", "x", " ", "Z", "ΐ", "\u0345", "ＡＢ"};
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (int k = 0, n = 1 + static_cast<int>(rng() % 12); k < n; ++k) text += pieces[rng() % pieces.size()];
    same(text);
  }
  for (const std::string& bad : {std::string("a\xC3"), std::string("\xE1\xBA"), std::string("x\xFFy"),
                                std::string("\xED\xA0\x80z"), std::string("\xF4\x90\x80\x80")})
    same(bad);
}

TEST(AiProjectLanguage, FoldForMatching) {
  struct Case {
    Json in;
    std::string out;
  } cases[] = {
      {"Phòng  Ngủ", "phong ngu"},
      {"ĐƯỜNG Đá", "duong da"},
      {"Straße", "strasse"},
      {"go_oc-cho.(x)#y/z", "go oc cho x y z"},
      {"a--__b", "a b"},
      {"gỗ, đá + kính", "go, da + kinh"},
      {"\t ánh\nsáng ", "anh sang"},
      {nullptr, ""},
      {false, ""},
      {0, ""},
      {12, "12"},
  };
  for (const auto& c : cases) EXPECT_EQ(_fold(c.in), c.out) << c.in;
}

TEST(AiProjectLanguage, PairJoinKeysAndAnchors) {
  EXPECT_EQ(pair_key("bb", "aa"), "aa|bb");
  EXPECT_EQ(pair_key("aa", "bb"), "aa|bb");
  EXPECT_EQ(join_key(Json("12345678"), Json("0abcdef1")), "0abcdef1|12345678");
  EXPECT_EQ(join_key(Json(5), Json("4")), "4|5");
  const std::string cam = "0123456789abcdef";
  struct Case {
    Json in;
    std::string out;
  } cases[] = {
      {cam + ":1", cam + ":1"},     {" " + cam + ":42 ", cam + ":42"}, {cam + ":0", ""},
      {cam + ":012", ""},           {cam + ":", ""},                    {cam + ":1a", ""},
      {"0123456789ABCDEF:1", ""},   {cam.substr(1) + ":1", ""},         {cam + "1:1", ""},
      {nullptr, ""},                {cam + ":99999999999", cam + ":99999999999"},
  };
  for (const auto& c : cases) EXPECT_EQ(_context_anchor(c.in), c.out) << c.in;
}

TEST(AiProjectLanguage, RoomMoves) {
  // Content ids: SHA-1 of the folded texts joined by "|" (computed with python3's hashlib).
  EXPECT_EQ(_move_id("Phòng ngủ", "Thảm  len", "cảnh buổi tối"), "4baeaf09c0");
  EXPECT_EQ(_move_id("phong khach", "Sàn gỗ sồi", ""), "cca660cb1e");
  EXPECT_FALSE(_clean_move(J("[1]")));
  EXPECT_FALSE(_clean_move(J(R"({"room": " ", "materials": "x"})")));
  EXPECT_FALSE(_clean_move(J(R"({"room": "Bep", "materials": " ", "light": ""})")));
  const std::optional<Json> m = _clean_move(J(R"({"room": " Phòng\nngủ ", "materials": "Thảm  len",
      "light": "cảnh buổi tối", "src": "Light", "quote": "a\n b", "by": "Rule", "pending": "true", "x": 1})"));
  ASSERT_TRUE(m);
  EXPECT_EQ(ordered(*m), R"({"id": "4baeaf09c0", "room": "Phòng ngủ", "materials": "Thảm len", "light": "cảnh buổi tối", )"
                            R"("src": "ai", "quote": "a b", "by": "ai"})");
  const std::optional<Json> kept = _clean_move(J(R"({"id": "00000000aa", "room": "r", "light": "l", "src": "avoid",
      "by": "rule", "pending": true})"));
  EXPECT_EQ((*kept)["id"], "00000000aa");
  EXPECT_EQ((*kept)["src"], "avoid");
  EXPECT_EQ((*kept)["by"], "rule");
  EXPECT_EQ((*kept)["pending"], true);
  EXPECT_EQ((*_clean_move(J(R"({"id": "00000000AA", "room": "r", "light": "l"})")))["id"], _move_id("r", "", "l"));
  Json longer = Json{{"room", "r"}, {"materials", std::string(700, 'm')}, {"quote", std::string(1300, 'q')}};
  EXPECT_EQ((*_clean_move(longer))["materials"].get<std::string>().size(), 300u);
  EXPECT_EQ((*_clean_move(longer))["quote"].get<std::string>().size(), 600u);
}

TEST(AiProjectLanguage, SuggestionCache) {
  EXPECT_EQ(_clean_suggest(J(R"({"a": 1})")), Json::array());
  Json raw = Json::array();
  raw.push_back(J(R"({"aspect": "style", "key": "k", "items": [{}]})"));  // not a cached aspect
  raw.push_back(J(R"({"aspect": "light", "key": " ", "items": [{}]})"));
  raw.push_back(J(R"({"aspect": "light", "key": "k", "items": ["text", 1]})"));
  Json many = Json::array();
  for (int i = 0; i < 15; ++i) many.push_back(Json{{"text", "t" + std::to_string(i)}});
  raw.push_back(Json{{"owner", " cam\n1 "}, {"aspect", "materials"}, {"key", "a|b"}, {"items", many}, {"at", -4},
                     {"extra", 1}});
  const Json out = _clean_suggest(raw);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["owner"], "cam 1");
  EXPECT_EQ(out[0]["items"].size(), 12u);
  EXPECT_EQ(out[0]["at"], 0);
  EXPECT_FALSE(out[0].contains("extra"));
  // Only the last 100 are looked at, and the last 50 kept.
  Json lots = Json::array();
  for (int i = 0; i < 130; ++i)
    lots.push_back(Json{{"aspect", "light"}, {"key", "k" + std::to_string(i)}, {"items", J(R"([{"text": "x"}])")}, {"at", i}});
  const Json last = _clean_suggest(lots);
  ASSERT_EQ(last.size(), 50u);
  EXPECT_EQ(last[0]["at"], 80);
  EXPECT_EQ(last[49]["at"], 129);
}

TEST(AiProjectLights, VariantCleaner) {
  for (std::string raw : {R"({"id": "Day", "seed": "day"})", R"({"id": "render", "name": "R", "text": "t"})",
                          R"({"id": "", "seed": "day"})", R"({"id": "abcdefghijklmnopq", "seed": "day"})",
                          R"({"seed": "day"})", R"("day")"})
    EXPECT_FALSE(_clean_variant(J(raw))) << raw;
  EXPECT_EQ((*_clean_variant(J(R"({"id": 7, "name": "Seven", "text": "x"})")))["id"], "7");
  const Json mist = J(R"({"id": "mist", "name": "", "text": "", "seed": "mist"})");
  EXPECT_EQ(ordered(*_clean_variant(mist)), ordered(mist));
  // A seed light holding one of its own stock sentences, however spaced, gets an empty text.
  std::string stock(DIRECTION_TEXT[1].second[0]);
  stock.replace(stock.find(' '), 1, "  \n ");
  EXPECT_EQ((*_clean_variant(Json{{"id", "day"}, {"seed", "day"}, {"text", stock}}))["text"], "");
  std::string vi(DIRECTION_TEXT_VI[6].second[1]);  // rain, exterior
  EXPECT_EQ((*_clean_variant(Json{{"id", "rain"}, {"seed", "rain"}, {"text", vi}}))["text"], "");
  EXPECT_FALSE(_clean_variant(J(R"({"id": "dawn", "seed": "dawn", "text": "early"})")));
  const Json user = *_clean_variant(J(R"({"id": "dawn", "seed": "dawn", "name": "Dawn", "text": "early"})"));
  EXPECT_EQ(ordered(user), R"({"id": "dawn", "name": "Dawn", "text": "early", "seed": ""})");
  EXPECT_FALSE(_clean_variant(J(R"({"id": "u1", "name": "", "text": "warm"})")));
  EXPECT_FALSE(_clean_variant(J(R"({"id": "u1", "name": "Warm", "text": ""})")));
  EXPECT_EQ((*_clean_variant(J(R"({"id": "u1", "name": "W", "text": "t", "made": "move", "auto": true})"))),
            J(R"({"id": "u1", "name": "W", "text": "t", "seed": "", "made": "move"})"));
  EXPECT_FALSE((*_clean_variant(J(R"({"id": "u1", "name": "W", "text": "t", "made": "ai"})"))).contains("made"));
  EXPECT_EQ((*_clean_variant(J(R"({"id": "u1", "name": "W", "text": "t\n  u", "seed": "Day"})")))["text"], "t u");
}

TEST(AiProjectLights, ProjectLight) {
  const std::string text = "nắng chiều vàng ấm chiếu qua cửa sổ, bóng đổ dài";
  const Json named_old = *_clean_variant(Json{{"id", "project"}, {"name", "Dự án"}, {"text", text}, {"made", "move"}});
  EXPECT_EQ(ordered(named_old), ordered(Json{{"id", "project"}, {"name", "Nắng chiều vàng ấm"}, {"text", text},
                                                   {"seed", ""}, {"auto", true}}));
  const Json own = *_clean_variant(Json{{"id", "project"}, {"name", "Ánh sáng chiều"}, {"text", text}});
  EXPECT_EQ(own["name"], "Ánh sáng chiều");
  EXPECT_FALSE(own.contains("auto"));
  EXPECT_EQ((*_clean_variant(Json{{"id", "project"}, {"name", "Mine"}, {"text", text}, {"auto", 1}}))["name"],
            "Nắng chiều vàng ấm");
  EXPECT_EQ((*_clean_variant(Json{{"id", "project"}, {"text", text}}))["auto"], true);
  EXPECT_FALSE(_clean_variant(Json{{"id", "project"}, {"name", "Dự án"}, {"text", ""}}));
}

TEST(AiProjectLights, NamesFromFreeText) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"soft warm light from the big window", "Soft warm light"},
      {"buổi chiều nhiều ánh sáng ấm áp dịu dàng", "Buổi chiều nhiều ánh sáng"},
      {"(warm) light", "(warm) light"},
      {"one two three four five", "One two three four five"},
      {"one two three four five six", "One two three four"},
      {"sáng sớm; trời trong", "Sáng sớm"},
      {"warm and soft evening glow", "Warm"},
      {"ánh đèn – ấm", "Ánh đèn"},
      {"ßtraße light", "SStraße light"},
      {std::string(50, 'x'), "X" + std::string(38, 'x') + "\u2026"},
  };
  for (const auto& c : cases) EXPECT_EQ(light_name_from(Json(c.in)), c.out) << c.in;
  EXPECT_EQ(light_name_from(nullptr), "");
}

TEST(AiProjectLights, CutWordsAndCompounds) {
  struct Case {
    std::string in;
    std::size_t limit;
    std::string out;
  } cases[] = {
      {"abc def ghi", 8, "abc\u2026"},  {"abcdefghij", 5, "abcd\u2026"}, {"a, b, c, d", 6, "a\u2026"},
      {"abcdef", 6, "abcdef"},          {"  \n ", 3, ""},                {"x  y", 3, "x y"},
      {"abcdef", 1, "a\u2026"},
  };
  for (const auto& c : cases) EXPECT_EQ(cut_words(Json(c.in), c.limit), c.out) << c.in << " " << c.limit;
  EXPECT_EQ(name_cut_at({"nắng", "chiếu", "qua", "Cửa", "sổ", "lớn"}, 4), 5u);
  EXPECT_EQ(name_cut_at({"a", "b", "c", "d", "e", "f"}, 4), 4u);
  EXPECT_EQ(name_cut_at({"a", "b", "c"}, 4), 3u);
}

}  // namespace
