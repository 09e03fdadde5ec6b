// The camera editor's value rules, the hide-list detail texts and the card's context entries:
// pure tables, no dialog.
#include "dialog/orvex_controllers.h"
#include "i18n/orvex_i18n.h"

#include <gtest/gtest.h>

namespace {

using orvex_controllers::CameraEditorController;
using orvex_controllers::Json;
using orvex_controllers::VisibilityController;
using Res = std::optional<orvex_controllers::Resolution>;

class EditValues : public ::testing::Test {
 protected:
  void SetUp() override { orvex_i18n::set_lang("en"); }
};

TEST_F(EditValues, ResolutionTextsParseOnlyAsTwoPositiveWholeNumbers) {
  const std::vector<std::pair<Json, Res>> cases{
      {"1920\u00d71080", Res({1920, 1080})},
      {"1920 x 1080", Res({1920, 1080})},
      {"1920x 1080", Res({1920, 1080})},
      {"+1920\u00d71080", Res({1920, 1080})},
      {"1920X1080", std::nullopt},
      {"1920\u00d71080\u00d72", std::nullopt},
      {"0\u00d71080", std::nullopt},
      {"-5\u00d71080", std::nullopt},
      {"1920.5\u00d71080", std::nullopt},
      {"99999999999\u00d71080", std::nullopt},  // beyond an int: no size, never a wrapped one
      {"", std::nullopt},
  };
  for (const auto& [text, want] : cases)
    EXPECT_EQ(CameraEditorController::_parse_resolution(Json{{"resolution", text}}), want) << text;
  EXPECT_EQ(CameraEditorController::_parse_resolution(Json::object()), std::nullopt);
  EXPECT_EQ(CameraEditorController::_parse_resolution(nullptr), std::nullopt);
}

TEST_F(EditValues, AspectLabelsTakeTheFirstRowWithinOneHundredth) {
  using R = CameraEditorController::Ratio;
  const std::vector<R> presets{R{"4:3", 4, 3}, R{"16:9", 16, 9}, R{"HD", 16, 9}, R{"bad", 1, 0}};
  EXPECT_EQ(CameraEditorController::aspect_label(1920, 1080, presets), "16:9");
  EXPECT_EQ(CameraEditorController::aspect_label(1000, 1000, {}), "1000 x 1000");
  EXPECT_EQ(CameraEditorController::aspect_label(1920, 0, presets), "1920 x 0");
  // 1.5 against 1.49 differs by exactly 0.01 (in binary a hair more): no match.
  EXPECT_EQ(CameraEditorController::aspect_label(150, 100, {R{"near", 149, 100}}), "150 x 100");
  EXPECT_EQ(CameraEditorController::aspect_label(1501, 1000, {R{"3:2", 3, 2}}), "3:2");
}

TEST_F(EditValues, HudTextAndSummaryPrintValuesInTheirPlainForm) {
  const Json cam{{"name", "Cam01"}, {"aspect", "16:9"}, {"class", "VRayPhysicalCamera"}, {"focal_length", 35.0}};
  EXPECT_EQ(CameraEditorController::hud_text(cam), "Cam01 | 16:9 | V-Ray | 35.0 mm");
  const std::vector<std::pair<Json, std::string>> kinds{
      {"Physical", "Physical"}, {"CoronaCam", "Corona"},      {"Targetcamera", "Targetcamera"},
      {"FreeCamera", "Free"},   {"CameraCamera", "Standard"},
  };
  for (const auto& [cls, kind] : kinds)
    EXPECT_EQ(CameraEditorController::hud_text(Json{{"name", "C"}, {"class", cls}}), "C |  | " + kind + " |  mm");
  EXPECT_EQ(CameraEditorController::hud_text(Json{{"name", "C"}}), "C |  | Standard |  mm");
  EXPECT_EQ(CameraEditorController::hud_text(nullptr), "");

  const Json full{{"name", "Cam01"},
                  {"class", "Physical"},
                  {"focal_length", 35.0},
                  {"resolution", "1920\u00d71080"},
                  {"aspect", "16:9"}};
  EXPECT_EQ(CameraEditorController::summary(full),
            (Json{{"name", "Cam01"}, {"meta", "Physical \u00b7 35.0 mm \u00b7 1920\u00d71080 \u00b7 16:9"}}));
  EXPECT_EQ(CameraEditorController::summary(Json{{"name", "A"}, {"focal_length", 0}, {"class", "Physical"}})["meta"],
            "Physical");
  EXPECT_EQ(CameraEditorController::summary(Json{{"name", "A"}})["meta"], "");
  EXPECT_EQ(CameraEditorController::summary(nullptr), (Json{{"name", ""}, {"meta", ""}}));
}

TEST_F(EditValues, HideRowDetailsFollowTheFirstRuleThatHolds) {
  const std::vector<std::pair<Json, std::string>> cases{
      {{{"kind", "layer"}, {"missing", true}, {"lights", 2}}, "missing from the scene"},
      {{{"kind", "node"}, {"missing", true}, {"light", true}}, "missing from the scene"},
      {{{"kind", "layer"}, {"lights", 2}}, "layer · 2 light(s) off when applied"},
      {{{"kind", "layer"}, {"lights", 0}}, "layer"},
      {{{"kind", "node"}, {"light", true}, {"via_layer", "Lights"}, {"layer", "Lights"}},
       "already hidden by layer Lights"},
      {{{"kind", "node"}, {"light", true}, {"layer", "L"}}, "light · off when applied"},
      {{{"kind", "node"}, {"layer", "Furniture"}}, "object · layer Furniture"},
      {{{"kind", "node"}}, "object"},
  };
  for (const auto& [item, want] : cases)
    EXPECT_EQ(VisibilityController::_detail(item).toStdString(), want) << item.dump();
}

std::vector<std::string> kinds_of(const VisibilityController::ContextEntries& c) {
  std::vector<std::string> out;
  for (const auto& e : c.entries) out.push_back(e.key.is_null() ? "info:" + e.label.toStdString() : e.key.get<std::string>());
  return out;
}

TEST_F(EditValues, CardContextEntriesShowTheCardsStateAndCount) {
  const auto on = VisibilityController::context_entries(
      Json{{"handle", 1}, {"_appdata", {{"vis_override", true}, {"hidden_layers", {"a", "b", "c"}}}}});
  EXPECT_TRUE(on.on);
  EXPECT_EQ(on.title.toStdString(), "Visibility · on");
  EXPECT_EQ(kinds_of(on), (std::vector<std::string>{"toggle", "-", "info:3 item(s) listed", "hide_sel", "unhide_sel",
                                                    "edit", "-", "more"}));
  EXPECT_FALSE(orx::truthy(on.entries[2].flag));

  const auto zero = VisibilityController::context_entries(
      Json{{"handle", 1}, {"_appdata", {{"_vis_count", 0}, {"hidden_layers", {"a"}}}}});
  EXPECT_FALSE(zero.on);
  EXPECT_EQ(zero.title.toStdString(), "Visibility · off");
  EXPECT_EQ(kinds_of(zero), (std::vector<std::string>{"toggle", "-", "hide_sel", "unhide_sel", "edit", "-", "more"}));
  EXPECT_EQ(kinds_of(VisibilityController::context_entries(Json{{"handle", 1}})).size(), 7u);
}

}  // namespace
