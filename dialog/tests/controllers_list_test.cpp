#include "dialog/orvex_controllers.h"

#include <gtest/gtest.h>

namespace {

using orvex_controllers::CameraListController;
using orvex_controllers::Json;

Json cam(const std::string& name, const std::string& group = "", Json extra = Json::object()) {
  Json c = extra;
  c["name"] = name;
  if (!group.empty()) c["group"] = group;
  return c;
}

std::vector<std::string> names(const std::vector<Json>& cams) {
  std::vector<std::string> out;
  for (const auto& c : cams) out.push_back(c.value("name", ""));
  return out;
}

TEST(CameraListFilter, ModesGroupAndSearchInOrder) {
  CameraListController ctl;
  const Json plain = cam("kitchen_01");
  const Json unchecked = cam("Bath", "", {{"checked", false}});
  const Json in_group = cam("View", "Kitchen");
  const Json lower_group = cam("View2", "kitchen");
  const Json noted = cam("Hall", "", {{"note", "next to the KITCHEN door"}});
  const Json strasse = cam("Straße");
  const Json recipe_missing = cam("R", "", {{"_appdata", {{"_vis_missing", {"Layer 1"}}}}});
  const Json with_handle = cam("H", "", {{"handle", 7}});

  struct Case {
    const char* what;
    const Json& camera;
    std::string query;
    Json mode;
    std::optional<std::string> group;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"true means batch", unchecked, "", true, std::nullopt, false},
      {"missing checked passes batch", plain, "", "batch", std::nullopt, true},
      {"false means all", unchecked, "", false, std::nullopt, true},
      {"unknown word filters nothing", unchecked, "", "scene", std::nullopt, true},
      {"blank query shows all", unchecked, " \t ", Json(), std::nullopt, true},
      {"query folds name", plain, "KITCHEN", "all", std::nullopt, true},
      {"query folds group", in_group, "KITCHEN", "all", std::nullopt, true},
      {"query folds note", noted, "kitchen", "all", std::nullopt, true},
      {"full folding", strasse, "STRASSE", "all", std::nullopt, true},
      {"no match", noted, "garage", "all", std::nullopt, false},
      {"group filter is exact", lower_group, "kitchen", "all", std::string("Kitchen"), false},
      {"group filter keeps its group", in_group, "", "all", std::string("Kitchen"), true},
      {"empty group filter keeps ungrouped", plain, "", "all", std::string(""), true},
      {"empty group filter hides grouped", in_group, "", "all", std::string(""), false},
      {"recipe from a missing item", recipe_missing, "", "recipe", std::nullopt, true},
      {"recipe without appdata", plain, "", "recipe", std::nullopt, false},
      {"redo before the hub set it", with_handle, "", "redo", std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ctl.should_show(c.camera, c.query, c.mode, c.group), c.shown) << c.what;
  }
  ctl.redo_handles = std::set<orvex_controllers::Handle>{7};
  EXPECT_TRUE(ctl.should_show(with_handle, "", "redo"));
  EXPECT_FALSE(ctl.should_show(plain, "", "redo"));
}

TEST(CameraListFilter, CountsAndRecipes) {
  const std::vector<Json> cams = {cam("a"), cam("b", "", {{"checked", false}}), cam("c", "", {{"checked", true}})};
  EXPECT_EQ(CameraListController::checked_count(cams), 2);
  EXPECT_EQ(CameraListController::checked_count({}), 0);
  EXPECT_FALSE(CameraListController::has_recipe(cam("x", "", {{"_appdata", {{"env_override", false}}}})));
  EXPECT_TRUE(CameraListController::has_recipe(cam("x", "", {{"_appdata", {{"lm_override", {{"on", 1}}}}}})));
  EXPECT_FALSE(CameraListController::has_recipe(cam("x", "", {{"_appdata", nullptr}})));
}

TEST(CameraListOrder, NaturalNameKeys) {
  const auto key = CameraListController::name_sort_key;
  EXPECT_LT(key("Cam2"), key("Cam10"));
  EXPECT_LT(key("Cam"), key("Cam1"));
  EXPECT_EQ(key("Cam007"), key("cam7"));
  EXPECT_LT(key("9"), key("10"));
  EXPECT_LT(key("10"), key("a"));
  // Digit runs longer than any machine integer still compare by value.
  EXPECT_LT(key("v99999999999999999999999"), key("v100000000000000000000000"));
  EXPECT_EQ(key("v000000000000000000000000012"), key("v12"));
  // Any Unicode decimal digit counts as its value (Arabic-Indic three, fullwidth one and two).
  EXPECT_EQ(key("cam\u0663"), key("cam3"));
  EXPECT_LT(key("cam\u0663"), key("cam\uFF11\uFF12"));
  EXPECT_EQ(key("STRASSE 2"), key("straße 2"));
}

TEST(CameraListOrder, GroupsThenNamesBothWays) {
  const std::vector<Json> scene = {cam("Cam 10"), cam("b2", "beta"), cam("Cam 1"),  cam("a1", "Alpha"),
                                   cam("cam 1"),  cam("b1", "Beta"), cam("Cam 2"), cam("a10", "Alpha")};
  EXPECT_EQ(names(CameraListController::by_name(scene, "scene")), names(scene));
  EXPECT_EQ(names(CameraListController::by_name(scene, "nonsense")), names(scene));
  EXPECT_EQ(names(CameraListController::ordered(scene)),
            (std::vector<std::string>{"a1", "a10", "b2", "b1", "Cam 10", "Cam 1", "cam 1", "Cam 2"}));
  EXPECT_EQ(names(CameraListController::by_name(scene, "az")),
            (std::vector<std::string>{"a1", "a10", "b1", "b2", "Cam 1", "cam 1", "Cam 2", "Cam 10"}));
  // Descending inside each group, groups still A to Z, equal keys in scene order.
  EXPECT_EQ(names(CameraListController::by_name(scene, "za")),
            (std::vector<std::string>{"a10", "a1", "b2", "b1", "Cam 10", "Cam 2", "Cam 1", "cam 1"}));
}

TEST(CameraListGroups, PrefixesAndProposals) {
  const std::vector<std::pair<std::string, std::string>> prefixes = {
      {"LR_01", "LR"},      {"Kitchen 2", "Kitchen"}, {"View-1-2", "View-1"}, {"Cam 01 02", "Cam 01"},
      {"_Bath.03 ", "Bath"}, {"Hall", "Hall"},        {"12", ""},             {"Büro\u0661", "Büro"}};
  for (const auto& [name, prefix] : prefixes) EXPECT_EQ(CameraListController::name_prefix(name), prefix) << name;

  const std::vector<Json> cams = {cam("LR_01"), cam("LR_02"), cam("lr_03"), cam("Hall_1"),
                                  cam("LR_04", "Living"), cam("01"), cam("02")};
  const auto groups = CameraListController::name_groups(cams);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].first, "LR");
  EXPECT_EQ(names(groups[0].second), (std::vector<std::string>{"LR_01", "LR_02", "lr_03"}));
}

TEST(CameraListGroups, DistinctGroupNames) {
  const std::vector<Json> cams = {cam("a", "kitchen"), cam("b"), cam("c", "Bath"), cam("d", "Kitchen"),
                                  cam("e", "kitchen")};
  EXPECT_EQ(CameraListController::group_names(cams), (std::vector<std::string>{"Bath", "kitchen", "Kitchen"}));
}

TEST(CameraListGroups, ActiveHandleWithoutHost) { EXPECT_EQ(CameraListController().active_handle(), std::nullopt); }

}  // namespace
