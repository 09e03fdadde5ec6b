// The recipe store over the stand-in: what each writer puts into the camera's record, and the
// copy between cameras.
#include "scene/orvex_recipe.h"
#include "standin/tests/visibility_fixture.h"

namespace standin_test {
namespace {

namespace recipe = orvex_recipe;

class RecipeStore : public VisibilityRoom {
 protected:
  void SetUp() override {
    VisibilityRoom::SetUp();
    other = scene().create_node("Physical", "Other");
  }
  Json data_of(const std::shared_ptr<standin::Node>& n) { return orvex_appdata::_get_app_data(v(n)); }
  void corrupt(const std::shared_ptr<standin::Node>& n) {
    rt.call("setAppData", v(n), orvex_appdata::APP_DATA_CHUNK, "{broken");
  }
  std::shared_ptr<standin::Node> other;
};

TEST_F(RecipeStore, EnvConfigDerivesTheFileNameOnlyWhenMissing) {
  struct Case {
    Json config;
    std::string filename;
  } cases[] = {
      {{{"env_hdri_path", "C:\\maps\\sky.hdr"}}, "sky.hdr"},
      {{{"env_hdri_path", "/maps/hdr/sky.hdr"}}, "sky.hdr"},
      {{{"env_hdri_path", "D:sky.hdr"}}, "sky.hdr"},
      {{{"env_hdri_path", "C:\\maps\\sky.hdr"}, {"env_hdri_filename", "kept.exr"}}, "kept.exr"},
      {{{"env_hdri_path", "C:\\maps\\sky.hdr"}, {"env_hdri_filename", ""}}, "sky.hdr"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(recipe::save_env_config(h(cam), c.config), true) << c.config;
    EXPECT_EQ(data()["env_hdri_filename"], c.filename) << c.config;
  }
  // Value boxes leave the file alone; other keys of the record keep their values.
  ASSERT_TRUE(record({{"note", "keep me"}}));
  ASSERT_EQ(recipe::save_env_config(h(cam), {{"env_rotation", 90.0}, {"env_intensity", 2.0}}), true);
  const Json d = data();
  EXPECT_EQ(d["env_hdri_path"], "C:\\maps\\sky.hdr");
  EXPECT_EQ(d["env_hdri_filename"], "sky.hdr");
  EXPECT_EQ(d["env_rotation"], 90.0);
  EXPECT_EQ(d["note"], "keep me");
  EXPECT_EQ(d["schema_version"], 2);
}

TEST_F(RecipeStore, VisConfigWritesSwitchNamesAndIdsTogether) {
  struct Case {
    Json names;
    std::optional<bool> override_;
    bool on;
  } cases[] = {
      {Json::array(), std::nullopt, false},
      {{"A"}, std::nullopt, true},
      {{"A"}, false, false},
      {Json::array(), true, true},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(recipe::save_vis_config(h(cam), c.names, c.override_), true);
    EXPECT_EQ(data()["vis_override"], c.on) << c.names;
    EXPECT_EQ(data()["hidden_layers"], c.names);
  }
  ASSERT_EQ(recipe::save_vis_config(h(cam), {"C", "Nope"}), true);
  const Json d = data();
  EXPECT_EQ(d["hidden_layers"], Json({"C", "Nope"}));
  ASSERT_EQ(d["hide_layer_ids"].size(), 2u);
  EXPECT_EQ(d["hide_layer_ids"][0], vis::layer_ids_for({"C"})[0]);
  EXPECT_EQ(d["hide_layer_ids"][1], "");
  // A value that is no list is a failure, logged, and nothing is written.
  EXPECT_EQ(recipe::save_vis_config(h(cam), Json(5)), false);
  EXPECT_EQ(logged("save_vis_config failed: "), 1u);
  EXPECT_EQ(data()["hidden_layers"], Json({"C", "Nope"}));
}

TEST_F(RecipeStore, LmAndPostConfigs) {
  ASSERT_EQ(recipe::save_lm_config(h(cam), "C:\\presets\\evening.lightmix"), true);
  EXPECT_EQ(data()["lm_override"], true);
  EXPECT_EQ(data()["lm_preset_filename"], "evening.lightmix");
  for (const Json& empty : {Json(""), Json()}) {
    ASSERT_EQ(recipe::save_lm_config(h(cam), empty), true);
    EXPECT_EQ(data()["lm_override"], false);
    EXPECT_EQ(data()["lm_preset_path"], "");
    EXPECT_EQ(data()["lm_preset_filename"], "");
  }

  ASSERT_EQ(recipe::save_post_config(h(cam), {{"post_name", "a.conf"}, {"lm_name", "x"}}), true);
  EXPECT_EQ(data()["post_name"], "a.conf");
  EXPECT_FALSE(data().contains("lm_name"));
  const Json before = data();
  EXPECT_EQ(recipe::save_post_config(h(cam), Json()), true);  // nothing new, still written
  EXPECT_EQ(data(), before);
}

TEST_F(RecipeStore, WritersRefuseMissingCamerasAndCorruptRecords) {
  const std::int64_t gone = h(other);
  scene().delete_node(other);
  EXPECT_EQ(recipe::save_env_config(gone, {{"env_override", true}}), false);
  EXPECT_EQ(recipe::save_vis_config(gone, {"A"}), false);
  EXPECT_EQ(recipe::save_lm_config(gone, "x.lightmix"), false);
  EXPECT_EQ(recipe::save_post_config(gone, {{"post_name", "x"}}), false);
  EXPECT_EQ(recipe::copy_recipe(h(cam), gone), false);
  EXPECT_EQ(recipe::copy_recipe(gone, h(cam)), false);
  EXPECT_EQ(recipe::get_camera_appdata(gone), Json::object());
  EXPECT_EQ(recipe::get_camera_appdata(999999), Json::object());
  EXPECT_EQ(logged("failed: "), 0u);  // a missing camera is no error

  corrupt(cam);
  EXPECT_EQ(recipe::save_env_config(h(cam), {{"env_override", true}}), false);
  EXPECT_EQ(recipe::save_post_config(h(cam), {{"post_name", "x"}}), false);
  EXPECT_GE(logged("ORX-DAT-001 Refusing to overwrite corrupt camera AppData"), 2u);
  EXPECT_EQ(rt.call("getAppData", v(cam), orvex_appdata::APP_DATA_CHUNK), "{broken");
  EXPECT_EQ(recipe::save_env_config(h(cam), Json("not a record")), false);
  EXPECT_EQ(logged("save_env_config failed: "), 1u);
}

TEST_F(RecipeStore, CopyWritesEveryRecipeKeyAndTheHideReferences) {
  ASSERT_TRUE(record({{"env_override", true}, {"env_hdri_path", "C:\\sky.hdr"}, {"hidden_layers", {"B"}},
                      {"post_data", "x = 1"}, {"note", "source note"}}));
  ASSERT_TRUE(list_objects({box}));
  ASSERT_TRUE(orvex_appdata::_set_app_data(v(other), {{"note", "mine"}, {"env_rotation", 45.0}, {"ai_id", "k"}}));

  ASSERT_TRUE(recipe::copy_recipe(h(cam), h(other)));
  const Json d = data_of(other);
  EXPECT_EQ(recipe::_normalized_recipe(d), recipe::_normalized_recipe(data()));
  EXPECT_EQ(d["env_rotation"], 0.0);  // the source's default, not the destination's value
  EXPECT_EQ(d["note"], "mine");       // not a recipe key
  EXPECT_EQ(d["ai_id"], "k");
  ASSERT_TRUE(other->hide_refs.has_value());
  EXPECT_EQ(other->hide_refs->names, std::vector<std::string>{"Box01"});

  // A source without recipe keys resets the destination's recipe to the defaults.
  auto bare = scene().create_node("Physical", "Bare");
  ASSERT_TRUE(recipe::copy_recipe(h(bare), h(other)));
  EXPECT_EQ(recipe::_normalized_recipe(data_of(other)), recipe::RECIPE_DEFAULTS_());
  EXPECT_TRUE(other->hide_refs->names.empty());
}

TEST_F(RecipeStore, CopyFromOrOntoACorruptRecordChangesNothing) {
  ASSERT_TRUE(orvex_appdata::_set_app_data(v(other), {{"env_override", true}, {"hidden_layers", {"A"}}}));
  ASSERT_TRUE(list_objects({box}));
  const Json before = data_of(other);
  corrupt(cam);
  EXPECT_FALSE(recipe::copy_recipe(h(cam), h(other)));
  EXPECT_EQ(logged("ORX-DAT-001 Refusing to copy a recipe from corrupt camera AppData"), 1u);
  EXPECT_EQ(data_of(other), before);

  corrupt(other);
  rt.call("setAppData", v(cam), orvex_appdata::APP_DATA_CHUNK, "{}");
  EXPECT_FALSE(recipe::copy_recipe(h(cam), h(other)));
  EXPECT_EQ(rt.call("getAppData", v(other), orvex_appdata::APP_DATA_CHUNK), "{broken");
  EXPECT_FALSE(other->hide_refs.has_value());  // the references did not follow either
}

}  // namespace
}  // namespace standin_test
