// The aspects record, the description cleaners and the view-ray record.
#include "ai_project/tests/aiproject_test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;
using aiproject_test::ordered;

std::vector<std::string> ids_of(const Json& aspects) {
  std::vector<std::string> ids;
  for (const Json& v : aspects["light"]["variants"]) ids.push_back(v["id"].get<std::string>());
  return ids;
}

Json user(const std::string& id) { return Json{{"id", id}, {"name", "N " + id}, {"text", "t"}}; }
Json seed(const std::string& key) { return Json{{"id", key}, {"name", ""}, {"text", ""}, {"seed", key}}; }

const std::vector<std::string> kSeeds{"morning", "day", "golden", "sunset", "lamps", "night", "rain", "mist", "overcast"};

TEST(AiProjectAspects, BuiltFromTheBrief) {
  const Json fresh = _upgrade_aspects(nullptr, 0);
  EXPECT_EQ(ids_of(fresh), kSeeds);
  EXPECT_EQ(ordered(fresh["light"]["variants"][0]), R"({"id": "morning", "name": "", "text": "", "seed": "morning"})");
  EXPECT_EQ(fresh["light"]["default"], "");
  EXPECT_EQ(fresh["light"]["chosen"], false);
  EXPECT_EQ(fresh["light"]["seeds"], 2);
  EXPECT_EQ(ordered(fresh["at"]), R"({"light": 0, "style": 0, "materials": 0, "avoid": 0})");

  const Json brief = J(R"({"inputs": {"light": "soft warm light from the big window\n\nat dusk"}})");
  const Json up = _upgrade_aspects(brief, 1700000000);
  std::vector<std::string> expected{"project"};
  expected.insert(expected.end(), kSeeds.begin(), kSeeds.end());
  EXPECT_EQ(ids_of(up), expected);
  EXPECT_EQ(ordered(up["light"]["variants"][0]),
            R"({"id": "project", "name": "Soft warm light", "text": "soft warm light from the big window at dusk", )"
            R"("seed": "", "auto": true})");
  EXPECT_EQ(up["light"]["default"], "project");
  EXPECT_EQ(ordered(up["at"]), R"({"light": 1700000000, "style": 1700000000, "materials": 1700000000, "avoid": 0})");
  EXPECT_EQ(_upgrade_aspects(brief, -5)["at"]["light"], 0);
  // The project light's text is the first 300 characters, ending on no blank.
  const Json long_light = Json{{"inputs", Json{{"light", std::string(299, 'a') + " bbb"}}}};
  EXPECT_EQ(_upgrade_aspects(long_light, 0)["light"]["variants"][0]["text"], std::string(299, 'a'));
}

TEST(AiProjectAspects, NewSeedsJoinOlderLists) {
  Json v1 = Json::array({J(R"({"id": "project", "name": "P", "text": "warm"})"), seed("day"), seed("golden"),
                         seed("night"), seed("overcast"), user("mine")});
  const Json cleaned = _clean_aspects(Json{{"light", Json{{"variants", v1}, {"seeds", 1}}}});
  EXPECT_EQ(ids_of(cleaned), (std::vector<std::string>{"project", "day", "golden", "night", "overcast", "morning",
                                                        "sunset", "lamps", "rain", "mist", "mine"}));
  EXPECT_EQ(cleaned["light"]["seeds"], 2);

  // 29 variants without the new seeds grow to 34 and lose the last five.
  Json seeds_first = Json::array({seed("day"), seed("golden")});
  for (int i = 0; i < 27; ++i) seeds_first.push_back(user("u" + std::to_string(i)));
  const auto a = ids_of(_clean_aspects(Json{{"light", Json{{"variants", seeds_first}}}}));
  ASSERT_EQ(a.size(), 29u);
  EXPECT_EQ(a[2], "morning");
  EXPECT_EQ(a.back(), "u21");
  Json seed_last = Json::array();
  for (int i = 0; i < 28; ++i) seed_last.push_back(user("u" + std::to_string(i)));
  seed_last.push_back(seed("day"));
  const auto b = ids_of(_clean_aspects(Json{{"light", Json{{"variants", seed_last}}}}));
  ASSERT_EQ(b.size(), 29u);
  EXPECT_EQ(b.back(), "day");

  for (Json raw : {Json("x"), Json::object(), J(R"({"light": 5})")})
    EXPECT_EQ(ids_of(_clean_aspects(raw)), (std::vector<std::string>{"morning", "sunset", "lamps", "rain", "mist"}));
  for (int stored : {2, 3}) {
    const Json c = _clean_aspects(Json{{"light", Json{{"variants", Json::array({seed("day")})}, {"seeds", stored}}}});
    EXPECT_EQ(ids_of(c), std::vector<std::string>{"day"});
    EXPECT_EQ(c["light"]["seeds"], 2);
  }
  EXPECT_EQ(_add_new_seeds(Json::array({seed("morning"), seed("sunset"), seed("lamps"), seed("rain"), seed("mist")})),
            Json::array({seed("morning"), seed("sunset"), seed("lamps"), seed("rain"), seed("mist")}));
}

TEST(AiProjectAspects, VariantListDefaultsAndTimes) {
  Json list = Json::array({J(R"({"id": "a", "name": "First", "text": "t"})"), J(R"({"id": "a", "name": "Second", "text": "t"})")});
  for (int i = 0; i < 56; ++i) list.push_back(J(R"({"id": "bad id"})"));
  list.push_back(user("late"));  // the 59th entry is never looked at
  Json c = _clean_aspects(Json{{"light", Json{{"variants", list}, {"seeds", 2}}}});
  EXPECT_EQ(ids_of(c), std::vector<std::string>{"a"});
  EXPECT_EQ(c["light"]["variants"][0]["name"], "First");
  Json full = Json::array();
  for (int i = 0; i < 40; ++i) full.push_back(user("u" + std::to_string(i)));
  EXPECT_EQ(ids_of(_clean_aspects(Json{{"light", Json{{"variants", full}, {"seeds", 2}}}})).size(), 29u);

  const auto light = [](const std::string& extra) {
    return _clean_aspects(J(R"({"light": {"seeds": 2, "variants": [{"id": "day", "seed": "day"},
        {"id": "project", "name": "P", "text": "warm"}])" + extra + R"(}, "at": {"light": -3, "style": "x",
        "materials": 12, "avoid": "7", "other": 1}})"));
  };
  EXPECT_EQ(light(R"(, "default": "gone")")["light"]["default"], "");
  EXPECT_EQ(light(R"(, "default": "day")")["light"]["chosen"], true);
  EXPECT_EQ(light(R"(, "default": "project")")["light"]["chosen"], false);
  EXPECT_EQ(light(R"(, "default": "day", "chosen": false)")["light"]["chosen"], false);
  EXPECT_EQ(light(R"(, "chosen": "yes")")["light"]["chosen"], true);
  EXPECT_EQ(ordered(light("")["at"]), R"({"light": 0, "style": 0, "materials": 12, "avoid": 7})");
}

TEST(AiProjectAspects, DescriptionCleaners) {
  EXPECT_EQ(ordered(_clean_desc(nullptr)), R"({"light": "", "materials": "", "notes": "", "at": 0})");
  EXPECT_EQ(_clean_desc(J(R"({"light": "render"})"))["light"], "render");
  EXPECT_EQ(_clean_desc(J(R"({"light": "no_such_light"})"))["light"], "no_such_light");
  EXPECT_EQ(_clean_desc(J(R"({"light": "Golden"})"))["light"], "");
  EXPECT_EQ(_clean_desc(J(R"({"light": "abcdefghijklmnopq"})"))["light"], "");
  const Json d = _clean_desc(Json{{"materials", std::string(500, 'm')}, {"notes", "a\n\n b"}, {"at", 5}, {"x", 1}});
  EXPECT_EQ(d["materials"].get<std::string>().size(), 400u);
  EXPECT_EQ(d["notes"], "a b");
  EXPECT_EQ(d["at"], 5);
  EXPECT_FALSE(d.contains("x"));
  EXPECT_EQ(_clean_version_desc(Json::object()), Json::object());
  EXPECT_EQ(_clean_version_desc("style"), Json::object());
  EXPECT_EQ(ordered(_clean_version_desc(J(R"({"style": " modern\n loft "})"))),
            R"({"light": "", "light_text": "", "style": "modern loft", "materials": ""})");
  const Json v = _clean_version_desc(Json{{"light", "sample"}, {"materials", std::string(2000, 'm')},
                                          {"light_text", std::string(400, 'l')}});
  EXPECT_EQ(v["light"], "sample");
  EXPECT_EQ(v["materials"].get<std::string>().size(), 1400u);
  EXPECT_EQ(v["light_text"].get<std::string>().size(), 300u);
}

// ---- rays ----------------------------------------------------------------------------

std::string sig(int i, int width = 8) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%0*x", width, i);
  return buf;
}
Json sample(int total = 5) { return Json{{"hits", Json{{"1", 2}}}, {"total", total}, {"pos", Json::array({1.0, 2.0, 3.0})}}; }
Json rays_with(const Json& samples, const Json& sight = Json::object(), const Json& v = 1) {
  return Json{{"v", v}, {"samples", samples}, {"sight", sight}};
}

TEST(AiProjectRays, VersionGate) {
  const Json empty = _empty_rays();
  EXPECT_EQ(ordered(empty), R"({"v": 1, "samples": {}, "sight": {}})");
  const Json valid = Json{{sig(1), sample()}};
  for (Json raw : {Json(nullptr), Json::array(), Json("rays"), Json{{"samples", valid}}, rays_with(valid, {}, 2),
                   rays_with(valid, {}, "1")})
    EXPECT_EQ(_clean_rays(raw), empty) << raw;
  EXPECT_EQ(_clean_rays(rays_with(valid, {}, 1.0))["samples"].size(), 1u);
}

TEST(AiProjectRays, SamplesWithinTheirLimits) {
  Json many = Json::object();
  for (int i = 0; i < 2001; ++i) many[sig(i)] = sample();
  const Json first = _clean_rays(rays_with(many))["samples"];
  EXPECT_EQ(first.size(), 2000u);
  EXPECT_FALSE(first.contains(sig(2000)));
  Json mixed = Json::object();
  for (int i = 0; i < 5; ++i) mixed[sig(100000 + i)] = sample(0);
  for (int i = 0; i < 2000; ++i) mixed[sig(i)] = sample();
  EXPECT_EQ(_clean_rays(rays_with(mixed))["samples"].size(), 1995u);

  struct Case {
    std::string key;
    Json value;
    bool kept;
  } cases[] = {
      {"ABCDEF12", sample(), false},
      {sig(1, 7), sample(), false},
      {sig(1, 65), sample(), false},
      {sig(1, 64), sample(), true},
      {sig(1), sample(0), false},
      {sig(1), sample(-3), false},
      {sig(1), sample(10001), false},
      {sig(1), sample(10000), true},
      {sig(1), J(R"({"hits": {}, "total": "x", "pos": [1, 2, 3]})"), false},
      {sig(1), J(R"({"hits": {}, "total": 3, "pos": [1, 2]})"), false},
      {sig(1), J(R"({"hits": {}, "total": 3, "pos": [1, 2, 3, 4]})"), false},
      {sig(1), J(R"({"hits": {}, "total": 3, "pos": [1, NaN, 3]})"), false},
      {sig(1), J(R"({"hits": {}, "total": 3, "pos": [1, Infinity, 3]})"), false},
      {sig(1), J(R"({"hits": {}, "total": 3, "pos": [1, 2e12, 3]})"), false},
      {sig(1), J(R"({"hits": {}, "total": 3, "pos": [1, "abc", 3]})"), false},
      {sig(1), J(R"({"hits": {}, "total": 3, "pos": [1, 1e12, 3]})"), true},
      {sig(1), J(R"({"hits": [], "total": 3, "pos": [1, 2, 3]})"), false},
      {sig(1), J(R"({"total": 3, "pos": [1, 2, 3]})"), false},
      {sig(1), J(R"([1])"), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(_clean_rays(rays_with(Json{{c.key, c.value}}))["samples"].contains(c.key), c.kept) << c.key << " " << c.value;

  const Json s = _clean_rays(rays_with(Json{{sig(9), J(R"({"hits": {"1": 5, "2": 6, "3": 0, "1.5": 1, "a1": 1, "-4": 2,
      "7": 1, "07": 3, " 8 ": 2}, "total": 5, "pos": ["1.5", 2, -3], "x": 1})")}}))["samples"][sig(9)];
  EXPECT_EQ(ordered(s), R"({"hits": {"1": 5, "-4": 2, "7": 3, "8": 2}, "total": 5, "pos": [1.5, 2.0, -3.0]})");
  EXPECT_EQ(_clean_rays(rays_with(Json{{sig(9), J(R"({"hits": {}, "total": 2, "pos": [0, 0, 0]})")}}))["samples"][sig(9)]["hits"],
            Json::object());
}

// Hits that need no change are taken over from a handed-over record; any other is rebuilt.
// Both ways, and the record given by reference, must give the same samples.
TEST(AiProjectRays, HitsTakenOverOnlyWhenUnchanged) {
  struct Case {
    const char* hits;
    const char* cleaned;
  } cases[] = {
      {R"({"3": 2, "-4": 1, "0": 5, "120": 5})", R"({"3": 2, "-4": 1, "0": 5, "120": 5})"},
      {R"({"03": 2})", R"({"3": 2})"},
      {R"({"-0": 2})", R"({"0": 2})"},
      {R"({"+3": 2})", R"({"3": 2})"},
      {R"({"3": 2.0})", R"({"3": 2})"},
      {R"({"3": true})", R"({"3": 1})"},
      {R"({"3": 0, "4": 1})", R"({"4": 1})"},
      {R"({"3": 6, "4": 5})", R"({"4": 5})"},
      {R"({"3": 18446744073709551615})", R"({})"},
      {R"({"1234567890123456789": 1})", R"({"1234567890123456789": 1})"},
  };
  for (const auto& c : cases) {
    const Json stored = rays_with(Json{{sig(1), Json{{"hits", J(c.hits)}, {"total", 5}, {"pos", Json::array({1, 2, 3})}}},
                                       {sig(2), sample()}});
    const Json expected = J(c.cleaned);
    EXPECT_EQ(ordered(_clean_rays(stored)["samples"][sig(1)]["hits"]), ordered(expected)) << c.hits;
    EXPECT_EQ(ordered(_clean_rays(Json(stored))["samples"][sig(1)]["hits"]), ordered(expected)) << c.hits;
    // A later sample that does not stand sends every sample through the one-by-one cleaning,
    // which must still find the first one's hits in the stored record.
    Json broken = stored;
    broken["samples"]["nothex!!"] = sample();
    const Json moved = _clean_rays(std::move(broken));
    EXPECT_EQ(ordered(moved["samples"][sig(1)]["hits"]), ordered(expected)) << c.hits;
    EXPECT_EQ(ordered(moved["samples"][sig(2)]), ordered(_clean_rays(stored)["samples"][sig(2)]));
  }
}

TEST(AiProjectRays, SightPairs) {
  const std::string a = sig(1), b = sig(2), c = sig(3);
  Json sight = Json{{a + "|" + b, true}, {b + "|" + c, false}, {a + "|" + c, 1}, {a, true}, {a + "|", true},
                    {a + "|" + b + "|" + c, true}, {"ABCDEF12|" + a, true}, {sig(1, 64) + "|" + sig(2, 8), true},
                    {sig(1, 7) + "|" + b, true}, {a + "|" + sig(2, 65), true}, {"|" + a, true}, {a + "|0000000g", true}};
  const Json kept = _clean_rays(rays_with(Json::object(), sight))["sight"];
  EXPECT_EQ(ordered(kept), ordered(Json{{a + "|" + b, true}, {b + "|" + c, false}, {sig(1, 64) + "|" + sig(2, 8), true}}));
  // The first 50,000 entries are looked at, valid or not.
  Json big = Json::object();
  for (int i = 0; i < 50001; ++i) big[sig(i) + "|" + sig(i + 1)] = i % 2 == 0;
  const Json cleaned = _clean_rays(rays_with(Json::object(), big));
  EXPECT_EQ(cleaned["sight"].size(), 50000u);
  EXPECT_EQ(_clean_rays(cleaned), cleaned);
}

}  // namespace
