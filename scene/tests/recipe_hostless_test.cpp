// The recipe record without the host: normalisation, and the writers' host-less answers.
#include "scene/orvex_recipe.h"

#include "core/orx_loader.h"
#include "scene/orvex_core_scene.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

namespace recipe = orvex_recipe;
using orx::Json;

// The facade's preview tables are the recipe service's own, shared and never replaced.
static_assert(&orvex_core::PREVIEW_STATE_ == &recipe::PREVIEW_STATE_);
static_assert(&orvex_core::PREVIEW_LAST_RESTORE_ == &recipe::PREVIEW_LAST_RESTORE_);
static_assert(&orvex_core::RECIPE_DEFAULTS_ == &recipe::RECIPE_DEFAULTS_);
static_assert(!std::is_copy_assignable_v<orvex_core::PreviewState>);
static_assert(std::is_same_v<decltype(orvex_core::PREVIEW_LAST_RESTORE_()), Json&>);

class RecipeHostless : public ::testing::Test {
 protected:
  void SetUp() override { orx::loader::reset_for_tests(); }
};

TEST_F(RecipeHostless, DefaultsHoldTheNineteenKeysInOrder) {
  EXPECT_EQ(orx::dumps(recipe::RECIPE_DEFAULTS_()),
            R"({"env_override": false, "env_hdri_path": "", "env_hdri_filename": "", "env_rotation": 0.0, )"
            R"("env_intensity": 1.0, "sun_enabled": false, "sun_intensity": 1.0, "vis_override": false, )"
            R"("hidden_layers": [], "hide_layer_ids": [], "lm_override": false, "lm_preset_path": "", )"
            R"("lm_preset_filename": "", "post_override": false, "post_renderer": "", "post_name": "", )"
            R"("post_data": "", "post_lm_name": "", "post_lm_data": ""})");
}

TEST_F(RecipeHostless, NormalisationKeepsStoredValuesAndRepairsOnlyTheLayerLists) {
  const Json& defaults = recipe::RECIPE_DEFAULTS_();
  EXPECT_EQ(recipe::_normalized_recipe(Json()), defaults);
  EXPECT_EQ(recipe::_normalized_recipe(Json::object()), defaults);
  EXPECT_EQ(recipe::_normalized_recipe(Json("not a record")), defaults);

  Json expected = defaults;
  expected["env_override"] = true;
  EXPECT_EQ(recipe::_normalized_recipe({{"env_override", true}, {"note", "x"}}), expected);

  const Json stored = {{"hidden_layers", nullptr}, {"hide_layer_ids", ""}, {"env_rotation", nullptr},
                       {"post_name", 7}};
  const Json n = recipe::_normalized_recipe(stored);
  EXPECT_EQ(n["hidden_layers"], Json::array());
  EXPECT_EQ(n["hide_layer_ids"], Json::array());
  EXPECT_TRUE(n["env_rotation"].is_null());  // taken as stored
  EXPECT_EQ(n["post_name"], 7);

  // The lists are fresh copies: changing the result changes neither the input nor the defaults.
  Json in = {{"hidden_layers", {"A"}}};
  Json out = recipe::_normalized_recipe(in);
  out["hidden_layers"].push_back("B");
  EXPECT_EQ(in["hidden_layers"], Json({"A"}));
  EXPECT_EQ(defaults["hidden_layers"], Json::array());
}

TEST_F(RecipeHostless, WritersAnswerNoValueAndTheCopyFalse) {
  ASSERT_FALSE(orvex_runtime::HAS_MAX());
  EXPECT_EQ(recipe::save_env_config(5, {{"env_override", true}}), std::nullopt);
  EXPECT_EQ(recipe::save_vis_config(5, {"A"}), std::nullopt);
  EXPECT_EQ(recipe::save_lm_config(5, "x.lightmix"), std::nullopt);
  EXPECT_EQ(recipe::save_post_config(5, Json()), std::nullopt);
  EXPECT_FALSE(recipe::copy_recipe(5, 6));
  EXPECT_EQ(recipe::get_camera_appdata(5), Json::object());
}

}  // namespace
