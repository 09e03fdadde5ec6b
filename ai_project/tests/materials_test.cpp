// Material texts split into clauses with their elements, covers, filtering and room checks.
#include "ai_project/tests/aiproject_test_util.h"

#include <gtest/gtest.h>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;
using aiproject_test::kCamA;
using aiproject_test::kCamB;

const char* kText = "Sàn gỗ sồi, màu sáng. Tường sơn trắng; rèm vải linen";

TEST(Materials, ClausesInheritElementsAcrossContinuations) {
  const std::vector<MaterialClause> c = material_clauses(kText);
  EXPECT_EQ(c, (std::vector<MaterialClause>{{"Sàn gỗ sồi", {"floor"}},
                                            {"màu sáng", {"floor"}},
                                            {"Tường sơn trắng", {"wall"}},
                                            {"rèm vải linen", {"curtain"}}}));
  EXPECT_EQ(material_elements(kText), (std::vector<std::string>{"floor", "wall", "curtain"}));
  EXPECT_EQ(material_clauses("Sàn gỗ. gỗ óc chó, màu tối"),
            (std::vector<MaterialClause>{{"Sàn gỗ", {"floor"}}, {"gỗ óc chó", {}}, {"màu tối", {}}}));
  EXPECT_TRUE(material_cover({}).empty());
  EXPECT_EQ(material_cover({"rèm", "tường"}), (KeySet{"curtain", "wall"}));
}

TEST(Materials, ElementsOfOneClause) {
  struct Case {
    const char* clause;
    KeySet elements;
  };
  for (const Case& c : {Case{"kệ sát tường", {"furniture"}}, Case{"ván gỗ sồi", {"floor"}}, Case{"ốp ván gỗ", {}},
                        Case{"cửa sổ nhôm", {"window", "metal"}}, Case{"kệ tivi gỗ", {"tv_wall"}},
                        Case{"thảm len", {"floor"}}, Case{"mặt bàn bếp đá", {"kitchen_top"}}, Case{"SÀN GỖ", {"floor"}},
                        // decomposed input reads as its composed letters
                        Case{"Sa\xcc\x80n go\xcc\x83", {"floor"}}, Case{"bedroom walls", {"wall"}},
                        Case{"ti vi", {}}, Case{nullptr, {}}})
    EXPECT_EQ(_elements_of(c.clause ? Json(c.clause) : Json()), c.elements) << (c.clause ? c.clause : "null");
  EXPECT_EQ(material_family("Đá marble"), "stone");
  EXPECT_EQ(material_family("gỗ"), "");
}

TEST(Materials, FilteringDropsOnlyClausesWhollyCovered) {
  auto [rest, dropped] = filter_materials(kText, {"floor"});
  EXPECT_EQ(rest, "Tường sơn trắng, rèm vải linen");
  EXPECT_EQ(dropped.size(), 2u);
  std::tie(rest, dropped) = filter_materials(kText, {"floor", "wall", "curtain"});
  EXPECT_EQ(rest, "");
  EXPECT_EQ(dropped.size(), 4u);
  for (const KeySet& cover : {KeySet{}, KeySet{"metal"}}) {
    std::tie(rest, dropped) = filter_materials(kText, cover);
    EXPECT_EQ(rest, kText);
    EXPECT_TRUE(dropped.empty());
  }
  EXPECT_EQ(filter_materials("sàn gỗ và tường trắng", {"floor"}).second.size(), 0u);
  EXPECT_EQ(filter_materials("sàn gỗ, đèn vàng, tường trắng", {"floor"}).first, "Tường trắng");
}

TEST(Materials, RoomKindsAndForeignElements) {
  const Json data = J(R"({"cameras": {
      "aaaaaaaaaaaaaaaa": {"name": "Cam 1", "room": "s1"},
      "bbbbbbbbbbbbbbbb": {"name": "Cam 2", "room": "s2"},
      "cccccccccccccccc": {"name": "Cam 3", "room": "s3"},
      "dddddddddddddddd": {"name": "Cam 4"},
      "eeeeeeeeeeeeeeee": {"name": "Bếp 2", "room": "s4"}},
    "spaces": {"s1": {"name": "Living room + Kitchen"}, "s2": {"name": "Sân vườn"}, "s3": {"name": "Ban công + Phòng khách"},
               "s4": {"name": "Set"}}})");
  EXPECT_EQ(camera_room_kinds(data, kCamA), (KeySet{"living", "kitchen"}));
  EXPECT_EQ(foreign_elements(data, kCamA), (KeySet{"bath"}));
  EXPECT_EQ(foreign_elements(data, kCamB),
            (KeySet{"floor", "furniture", "curtain", "ceiling", "kitchen_top", "tv_wall", "bath"}));
  EXPECT_EQ(foreign_elements(data, "cccccccccccccccc"), (KeySet{"kitchen_top", "bath"}));
  EXPECT_TRUE(foreign_elements(data, "dddddddddddddddd").empty());
  EXPECT_EQ(camera_room_kinds(data, "eeeeeeeeeeeeeeee"), (KeySet{"kitchen"}));  // from its set mates' names
}

}  // namespace
