#include "ai_project/orvex_aiedit.h"

#include "ai_project/orvex_aiproject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace orvex_aiedit;

TEST(EditRequest, CleaningPromptAndChips) {
  EXPECT_EQ(clean_request("  remove\tthe   car \n"), "remove the car");
  EXPECT_EQ(clean_request(nullptr), "");
  EXPECT_EQ(clean_request(false), "");
  const std::string long_text = std::string(300, 'a') + "   " + std::string(300, 'b');
  EXPECT_EQ(clean_request(long_text), std::string(300, 'a') + " " + std::string(199, 'b'));
  EXPECT_EQ(clean_request("\u00e9" + std::string(600, 'x')).size(), 2u + 499u);  // characters, not bytes

  EXPECT_EQ(prompt("   "), "");
  EXPECT_EQ(prompt("remove the car"),
            "Use the first image (source.png) as the source to edit.\n\n"
            "Edit this source according to the user request: \"remove the car\".\n\n"
            "Make only the changes needed for this request. Keep unrelated content unchanged.\n\n"
            "Return one complete edited source image with the same framing.");
  const std::string kept = prompt(" remove  the car ", true);
  EXPECT_NE(kept.find("unchanged.\n\n" + std::string(KEEP_LINE) + "\n\nReturn one"), std::string::npos);

  EXPECT_EQ(chips("aerial"), chips("exterior"));
  EXPECT_EQ(chips("living"), chips(""));
  EXPECT_EQ(chips("interior")[0], (std::pair<std::string, std::string>{"edit_chip_clutter", "edit_chip_clutter_text"}));
  EXPECT_EQ(chips("")[2].first, "edit_chip_material");
}

TEST(EditRequest, AddingChipWords) {
  struct Case {
    Json current, words;
    std::string want;
  };
  const Case cases[] = {
      {"Remove the car.", "add low shrubs in the foreground", "Remove the car. add low shrubs in the foreground"},
      {"remove the car", "add low shrubs", "remove the car; add low shrubs"},
      {"Add low shrubs in the foreground now", "add low shrubs in the foreground.", "Add low shrubs in the foreground now"},
      {"", "  x  ", "x"},
      {"keep this  ", "   ", "keep this"},
      {nullptr, "y", "y"},
  };
  for (const Case& c : cases) EXPECT_EQ(add_words(c.current, c.words), c.want) << c.current.dump();
  EXPECT_EQ(add_words(std::string(495, 'a'), "more words").size(), 500u);
}

TEST(EditRequest, ShapeCheck) {
  EXPECT_TRUE(shape_ok(1600, 900, 1600, 900));
  EXPECT_FALSE(shape_ok(1600, 900, 1000, 1000));
  EXPECT_FALSE(shape_ok(1600, 900, 1690, 900));
  EXPECT_TRUE(shape_ok(1600, 900, 1690, 900, 0.06));
  EXPECT_TRUE(shape_ok("1600", " 900 ", 1600.0, 900));
  for (const Json& h : {Json(0), Json(nullptr), Json("x"), Json(-900), Json(NAN)}) EXPECT_FALSE(shape_ok(1600, 900, 1600, h)) << h.dump();
}

TEST(EditRecord, VersionNumbers) {
  const std::pair<Json, long long> cases[] = {
      {7, 7},       {"7", 7},        {7.9, 7},    {" -3 ", 0},  {"+12", 12},     {"7.0", 0},
      {0, 0},       {1000, 0},       {"abc", 0},  {nullptr, 0}, {false, 0},      {"", 0},
      {NAN, 0},     {INFINITY, 0},   {-INFINITY, 0}, {"99999999999999999999999", 0}, {1e300, 0},
  };
  for (const auto& [v, want] : cases) EXPECT_EQ(_v(v), want) << v.dump();
}

TEST(EditRecord, Cleaning) {
  EXPECT_EQ(clean(Json::array()), Json::object());
  for (const Json& of_value : {Json(0), Json(1000), Json("abc"), Json("7.0")})
    EXPECT_EQ(clean(Json{{"of", of_value}, {"kind", "full"}}), Json::object());
  EXPECT_EQ(clean(Json{{"of", 3}, {"kind", "crop"}}), Json::object());

  const Json full = clean(Json{{"kind", "full"}, {"of", 7.9}, {"request", " a  b "}, {"matched", 1}, {"keep", true}});
  EXPECT_EQ(full.dump(), R"({"of":7,"kind":"full","request":"a b","matched":false,"keep":true})");
  EXPECT_FALSE(clean(Json{{"of", 2}, {"kind", "full"}, {"matched", "yes"}})["matched"].get<bool>());

  const Json adjust = clean(Json{{"of", "2"}, {"kind", "adjust"}, {"request", "x"}, {"keep", true},
                                 {"adjust", Json{{"brightness", 10}, {"lut", "C:\\luts\\warm.cube"}}}});
  EXPECT_EQ(adjust["request"], "");
  EXPECT_FALSE(adjust.contains("keep"));
  EXPECT_EQ(adjust["adjust"]["brightness"], 10);
  EXPECT_EQ(adjust["adjust"]["lut"], "warm.cube");
  EXPECT_EQ(clean(Json{{"of", 2}, {"kind", "adjust"}}), Json::object());
  EXPECT_EQ(clean(Json{{"of", 2}, {"kind", "adjust"}, {"adjust", Json{{"brightness", 0}}}}), Json::object());

  struct Mask {
    Json stored;
    std::optional<std::string> kept;
  };
  const Mask masks[] = {
      {"C:\\jobs\\a\\m.PNG", "m.PNG"},
      {"/jobs/a/mask_01.png", "mask_01.png"},
      {"m.jpg", std::nullopt},
      {".png", std::nullopt},
      {std::string(157, 'm') + ".png", std::nullopt},  // cut to 160 characters, losing ".png"
      {std::string("m\0.png", 6), std::nullopt},
      {"m\x1b.png", std::nullopt},
      {"m\u0085.png", std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const Mask& m : masks) {
    const Json rec = clean(Json{{"of", 1}, {"kind", "region"}, {"mask", m.stored}});
    ASSERT_FALSE(rec.empty()) << m.stored.dump();  // a dropped mask leaves the edit valid
    EXPECT_EQ(rec.contains("mask") ? std::optional<std::string>(rec["mask"]) : std::nullopt, m.kept) << m.stored.dump();
  }
  EXPECT_EQ(clean(Json{{"of", 1}, {"kind", "region"}, {"mask", std::string(156, 'm') + ".png"}})["mask"],
            std::string(156, 'm') + ".png");
}

Json version(long long v, const Json& of_value = nullptr) {
  Json ver = Json{{"v", v}, {"file", "img.png"}};
  if (!of_value.is_null()) ver["edit"] = Json{{"of", of_value}, {"kind", "full"}, {"request", "r"}};
  return ver;
}

TEST(EditRecord, Chains) {
  const Json line = Json::array({version(1), version(2, 1), version(3, 2)});
  auto numbers = [](const std::vector<std::pair<long long, Json>>& c) {
    std::vector<long long> out;
    for (const auto& [n, v] : c) out.push_back(n);
    return out;
  };
  EXPECT_EQ(numbers(chain(line, 3)), (std::vector<long long>{3, 2, 1}));
  EXPECT_EQ(chain(line, 3)[1].second, version(2, 1));
  const auto gap = chain(Json::array({version(1), version(3, 2)}), "3");
  EXPECT_EQ(numbers(gap), (std::vector<long long>{3, 2}));
  EXPECT_TRUE(gap[1].second.is_null());
  EXPECT_EQ(numbers(chain(Json::array({version(4, 5), version(5, 4)}), 4)), (std::vector<long long>{4, 5}));
  Json twenty = Json::array({version(1)});
  for (int v = 2; v <= 20; ++v) twenty.push_back(version(v, v - 1));
  EXPECT_EQ(chain(twenty, 20).size(), CHAIN_MAX);
  EXPECT_TRUE(chain(line, 0).empty());
  EXPECT_TRUE(chain(nullptr, 3).size() == 1 && chain(nullptr, 3)[0].second.is_null());
  EXPECT_EQ(of(version(3, 2)), 2);
  EXPECT_FALSE(is_edit(version(1)));
  EXPECT_FALSE(is_edit(nullptr));
}

TEST(EditRecord, LoadInstallsTheProjectCleaner) {
  load();
  EXPECT_EQ(orvex_aiproject::clean_edit(Json{{"of", "4"}, {"kind", "region"}, {"mask", "/x/m.png"}}),
            (Json{{"of", 4}, {"kind", "region"}, {"request", ""}, {"matched", false}, {"mask", "m.png"}}));
  EXPECT_EQ(orvex_aiproject::clean_edit(Json{{"of", 0}, {"kind", "full"}}), Json::object());
  orvex_aiproject::set_edit_cleaner(nullptr);
}

}  // namespace
