#include "ai_services/orvex_ai.h"
#include "core/orx_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace orvex_ai;
using orx::Json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(AiCompose, AspectRatioLabels) {
  struct Case {
    Json w, h;
    const char* want;
  } cases[] = {
      {1920, 1080, "16:9"}, {1000, 1000, "1:1"}, {1080, 1920, "9:16"}, {1800, 1000, "16:9"},
      {1810, 1000, ""},     {3000, 2000, ""},    {1000, 800, ""},      {1000, 0, ""},
      {nullptr, 1000, ""},  {"abc", 1000, ""},   {"1600", "1200", "4:3"}, {750, 1000, "3:4"},
      {true, 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(aspect_ratio(c.w, c.h), c.want) << c.w << "x" << c.h;
}

TEST(AiCompose, NormalisersFallBackToDefaults) {
  EXPECT_EQ(normalize_choice("render", "none"), std::make_pair(std::string("render"), std::string("faithful")));
  EXPECT_EQ(normalize_choice("photo", "golden"), std::make_pair(std::string("viewport"), std::string("golden")));
  EXPECT_EQ(normalize_choice("viewport", "artistic"), std::make_pair(std::string("viewport"), std::string("none")));
  EXPECT_EQ(normalize_choice("Render", "artistic").first, "viewport");  // exact comparison
  EXPECT_EQ(normalize_lang("vi"), "vi");
  EXPECT_EQ(normalize_lang("VI"), "en");
  EXPECT_EQ(view_kind("aerial"), "aerial");
  EXPECT_EQ(view_kind("roof"), "interior");
  EXPECT_EQ(VIEWPORT_DIRECTIONS.size(), 10u);
  EXPECT_EQ(VIEWPORT_DIRECTIONS[0], "none");
}

TEST(AiCompose, DirectionSentencesAndReplacements) {
  struct Case {
    const char *key, *kind, *lang, *from_key, *from_kind;
  } cases[] = {
      {"sunset", "interior", "en", "golden", "interior"}, {"lamps", "exterior", "en", "day", "exterior"},
      {"lamps", "aerial", "en", "day", "aerial"},         {"rain", "interior", "en", "overcast", "interior"},
      {"rain", "aerial", "en", "overcast", "aerial"},     {"mist", "interior", "en", "morning", "interior"},
      {"night", "garage", "en", "night", "interior"},     {"morning", "exterior", "vi", "morning", "exterior"},
  };
  for (const auto& c : cases) {
    const auto& table = std::string(c.lang) == "vi" ? DIRECTION_TEXT_VI : DIRECTION_TEXT;
    const auto i = std::string(c.from_kind) == "interior" ? 0 : std::string(c.from_kind) == "exterior" ? 1 : 2;
    EXPECT_EQ(direction_sentence(c.key, c.kind, c.lang), table.at(c.from_key)[i]) << c.key << "/" << c.kind;
  }
  EXPECT_EQ(direction_sentence("thunder", "interior", "en"), "");
  EXPECT_EQ(direction_sentence("day", "interior", "VI"), DIRECTION_TEXT.at("day")[0]);
  EXPECT_THAT(direction_kinds("lamps"), ElementsAre("interior"));
  EXPECT_THAT(direction_kinds("rain"), ElementsAre("exterior"));
  EXPECT_TRUE(direction_kinds("none").empty());
  EXPECT_THAT(directions_for("interior"), ElementsAre("day", "morning", "golden", "lamps", "night", "overcast"));
  EXPECT_THAT(directions_for("exterior"),
              ElementsAre("morning", "day", "golden", "sunset", "night", "rain", "mist", "overcast"));
  EXPECT_THAT(directions_for("aerial"), ElementsAre("morning", "day", "golden", "sunset", "night", "mist", "overcast"));
}

TEST(AiCompose, ExtraAndSentence) {
  EXPECT_EQ(orx::cp_len(clean_extra(std::string(500, 'x'))), 400u);
  EXPECT_EQ(clean_extra("more  sky\n\nplease\t now "), "more sky please now");
  EXPECT_EQ(clean_extra(std::string(399, 'a') + " b"), std::string(399, 'a'));  // blank at the cut goes
  EXPECT_EQ(_sentence("Wow!"), "Wow!");
  EXPECT_EQ(_sentence("  add trees  "), "add trees.");
  EXPECT_EQ(_sentence(""), "");
}

TEST(AiCompose, LayersAndComposition) {
  EXPECT_THAT(task_line("viewport", "vi", true), HasSubstr("tỉ lệ, số tầng, vị trí"));
  EXPECT_THAT(task_line("viewport", "en"), HasSubstr("Keep its massing, proportions, the position"));
  EXPECT_EQ(task_line("render", "fr"), LAYER_TASK.at("en").at("render"));
  EXPECT_EQ(task_line("render", "en", false, false, true), LAYER_TASK.at("en").at("render_keep"));
  EXPECT_EQ(task_line("viewport", "en", true, true), LAYER_TASK.at("en").at("bare"));
  EXPECT_EQ(quality_line("render", "vi", true), LAYER_QUALITY.at("vi").at("render_keep"));
  EXPECT_EQ(end_line("", "en"), "Return one image with the same crop and ratio as image 1.");
  EXPECT_EQ(end_line("16:9", "en"), "Return one image with the same crop as image 1, ratio 16:9.");

  const std::string task = task_line("viewport"), quality = quality_line("viewport");
  EXPECT_EQ(compose("", "", "viewport", "none", "", "en"), task + " " + quality + " " + end_line(""));
  EXPECT_EQ(compose("A villa\n with  a pool", "add palm trees", "viewport", "golden", "4:3", "en"),
            task + " " + quality + " A villa with a pool. Request for this view: add palm trees. " + end_line("4:3"));
  // The option never changes the text: a render always takes the plain render layers.
  EXPECT_EQ(compose("x", "", "render", "artistic", "", "vi"), compose("x", "", "render", "faithful", "", "vi"));
  EXPECT_EQ(compose("x", "", "render", "artistic", "", "vi").find('\n'), std::string::npos);
}

}  // namespace
