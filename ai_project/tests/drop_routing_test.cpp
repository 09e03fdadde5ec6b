// Routing dropped image files to cameras by the camera names in their file names.
#include "aiproject_test_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace orvex_aiproject;
using namespace aiproject_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Ids = std::vector<std::string>;

TEST(RouteTokens, FoldsAndDropsVersionWords) {
  const std::pair<Json, Ids> cases[] = {
      {"IMG_Cam-01_v2_final", {"img", "cam", "1"}},
      {"Phòng Ngủ 02 (copy)", {"phong", "ngu", "2"}},
      {"cam01v2", {"cam", "1", "v", "2"}},
      {"Đèn", {"den"}},
      {"cam1 v2", {"cam", "1"}},
      {"flow v12 ver 3 ban 2 version7 hall", {"hall"}},
      {"Straße 000", {"strasse", "0"}},
      {"Søren 客厅", {"s", "ren"}},
      {"final", {}},
      {nullptr, {}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(_route_tokens(text), want) << text;
}

TEST(RouteFiles, NamesAndKinds) {
  const Json names = J(R"({"c1": "Cam 1", "c1b": "Cam 1 B", "c2": "Cam 2", "c10": "Cam 10", "c01": "Cam 01x",
                           "pk": "Phòng khách", "lr": "Living room", "none": "final", "dot": "..."})");
  const std::pair<std::string, Ids> found[] = {
      {"Cam 1 v3 final.jpg", {"c1"}},
      {"CAM-1-B.jpg", {"c1b"}},
      {"cam1.jpg", {"c1"}},
      {"cam10.jpg", {"c10"}},
      {"cam1_cam2.jpg", {"c1", "c2"}},
      {"cam1v2.jpg", {"c1"}},
      {"CAM_001.png", {"c1"}},
      {"phong_khach_v2.jpg", {"pk"}},
      {"PHÒNG KHÁCH.jpg", {"pk"}},
      {"livingroom_v3.png", {"lr"}},
      {"C:\\shots\\cam2.jpg", {"c2"}},
      {"shots/cam2.jpg", {"c2"}},
      {".cam2", {"c2"}},
      {"final.png", {}},
      {"render.png", {}},
  };
  for (const auto& [file, want] : found) EXPECT_EQ(_names_in(file, names), want) << file;
  EXPECT_THAT(_names_in("cam1.jpg", J(R"({"b": "Cam 1", "a": "CAM-01"})")), ElementsAre("a", "b"));

  const Json rows = route_files(Json::array({"Cam 1 v3 final.jpg", "C:\\shots\\cam2.jpg", "cam1_cam2.jpg", "render.png"}),
                                names, "c1");
  EXPECT_EQ(ordered(rows[0]), ordered(J(R"({"path":"Cam 1 v3 final.jpg","file":"Cam 1 v3 final.jpg","cam":"c1","kind":"match","found":["c1"]})")));
  EXPECT_EQ(ordered(rows[1]), ordered(J(R"({"path":"C:\\shots\\cam2.jpg","file":"cam2.jpg","cam":"c2","kind":"other","found":["c2"]})")));
  EXPECT_EQ(ordered(rows[2]), ordered(J(R"({"path":"cam1_cam2.jpg","file":"cam1_cam2.jpg","cam":"","kind":"ambiguous","found":["c1","c2"]})")));
  EXPECT_EQ(ordered(rows[3]), ordered(J(R"({"path":"render.png","file":"render.png","cam":"c1","kind":"default","found":[]})")));
  const Json lone = route_files(Json::array({"render.png"}), names);
  EXPECT_EQ(lone[0]["kind"], "none");
  EXPECT_EQ(lone[0]["cam"], "");
  EXPECT_THAT(route_files(nullptr, names), IsEmpty());

  EXPECT_TRUE(routes_need_asking(rows));
  EXPECT_FALSE(routes_need_asking(Json::array({rows[0], rows[3]})));
  EXPECT_TRUE(routes_need_asking(lone));
  EXPECT_FALSE(routes_need_asking(Json::array()));
  EXPECT_FALSE(routes_need_asking(nullptr));
}

TEST(RouteNames, GivenNamesWin) {
  const Json data = J(R"({"cameras": {"a": {"name": "Stored A"}, "b": {}}})");
  EXPECT_EQ(route_names(data, J(R"({"a": "", "b": "Scene B", "z": "New Z"})")),
            J(R"({"a": "Stored A", "b": "Scene B", "z": "New Z"})"));
  EXPECT_EQ(route_names(Json()), Json::object());
}

}  // namespace
