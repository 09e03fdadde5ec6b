#include "ai_project/orvex_aiexamples.h"

#include "i18n/orvex_i18n.h"

#include <gtest/gtest.h>

namespace {

using namespace orvex_aiexamples;

std::string en(const char* key) { return _lookup(key, "en"); }

TEST(ExampleTexts, KeyOrder) {
  EXPECT_EQ(keys("light", "interior", "keep", "render"),
            (std::vector<std::string>{"ex_light_interior_keep_render", "ex_light_interior_keep", "ex_light_interior_render",
                                      "ex_light_keep_render", "ex_light_interior", "ex_light_keep", "ex_light_render",
                                      "ex_light"}));
  EXPECT_EQ(keys("cam_materials", "exterior", "", "viewport"),
            (std::vector<std::string>{"ex_cam_materials_exterior_viewport", "ex_cam_materials_exterior",
                                      "ex_cam_materials_viewport", "ex_cam_materials"}));
  EXPECT_EQ(keys("start", "garden", "x", "y", "exh"), std::vector<std::string>{"exh_start"});
}

TEST(ExampleTexts, MostSpecificTextWins) {
  struct Case {
    const char *field, *kind, *mode, *source, *key;
  };
  const Case cases[] = {
      {"cam_materials", "exterior", "", "viewport", "ex_cam_materials_exterior"},
      {"cam_materials", "interior", "", "viewport", "ex_cam_materials_viewport"},
      {"cam_materials", "garden", "", "render", "ai_pl_materials"},
      {"start", "exterior", "keep", "", "ex_start_exterior_keep"},
      {"start", "", "add", "", "ex_start_add"},
      {"start", "", "", "", "hub_start_ph"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(en(c.key).empty()) << c.key;
    EXPECT_EQ(example(c.field, c.kind, c.mode, c.source, "en"), en(c.key)) << c.key;
  }
  EXPECT_EQ(example("title"), "");
  EXPECT_EQ(hint("title"), "");
  EXPECT_EQ(hint("style"), "");
  EXPECT_EQ(hint("light", "aerial", "", "", "en"), en("hub_hint_light"));

  const std::string before = orvex_i18n::get_lang();
  orvex_i18n::set_lang("vi");
  EXPECT_EQ(example("avoid", "aerial"), _lookup("ex_avoid_aerial", "vi"));
  EXPECT_NE(_lookup("ex_avoid_aerial", "vi"), en("ex_avoid_aerial"));
  EXPECT_EQ(example("avoid", "aerial", "", "", "fr"), en("ex_avoid_aerial"));
  orvex_i18n::set_lang(before);
  EXPECT_EQ(_lookup("no_such_key", "en"), "");
}

TEST(ViewKinds, FromNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"Orvex_Overview_Alt_003", "interior"},  // the kept tag, though overview is an aerial word
      {"Orvex_View34_001", ""},
      {"Orvex Street", "exterior"},
      {"orvex aerial \u0663", "aerial"},  // any decimal digit
      {"Phối cảnh trên cao", "aerial"},
      {"Birdseye 2", "aerial"},
      {"Kitchen overview", "aerial"},
      {"Balcony 01", "exterior"},
      {"Bedroom 2", "interior"},
      {"Cam001", ""},
      {"", ""},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(kind_of_name(name), want) << name;
  EXPECT_EQ(kind_of_name(nullptr), "");
  EXPECT_EQ(kept_tag("ORVEX  closeup alt 7"), "closeup");
  EXPECT_EQ(kept_tag("orvex closeups"), "");
}

TEST(ViewKinds, FromSeveralFacts) {
  EXPECT_EQ(kind_of("Bedroom", Json::array(), nullptr, true), "exterior");
  EXPECT_EQ(kind_of("Balcony", Json::array(), nullptr, false), "interior");
  EXPECT_EQ(kind_of("Bedroom", Json::array(), nullptr, 1), "interior");  // only a boolean counts
  EXPECT_EQ(kind_of("", Json::array({"Cam001", "Drone 1"})), "aerial");
  const std::pair<Json, const char*> frames[] = {
      {Json{{"a", "whole"}, {"b", "Whole"}}, "exterior"},
      {Json{{"a", "whole"}, {"b", "part"}}, ""},
      {Json{{"a", "none"}, {"b", "None"}}, "interior"},
      {Json::object(), ""},
  };
  for (const auto& [in_frame, want] : frames) EXPECT_EQ(kind_of("", Json::array(), in_frame), want) << in_frame.dump();

  const Json data = Json{{"cameras", Json{{"c1", Json{{"name", "Drone view"}, {"room", "r1"}}},
                                          {"c2", Json{{"name", "Drone 01"}}}}},
                         {"spaces", Json{{"r1", Json{{"name", "Living room"}}}}}};
  EXPECT_EQ(kind_of_camera(data, "c1"), "interior");
  EXPECT_EQ(kind_of_camera(data, "c2"), "aerial");
  EXPECT_EQ(kind_of_camera(data, "c2", Json{{"c2", "Bedroom"}}), "interior");
  EXPECT_EQ(kind_of_camera(data, "missing"), "");
  EXPECT_EQ(kind_of_camera(nullptr, "c1"), "");
}

}  // namespace
