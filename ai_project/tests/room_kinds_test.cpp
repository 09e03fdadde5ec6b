// Room kinds of names, their labels, and light variant lookups.
#include "ai_project/tests/aiproject_test_util.h"

#include <gtest/gtest.h>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;

TEST(RoomKinds, FoldingAndKinds) {
  EXPECT_EQ(_fold("Phòng_Khách.001"), "phong khach 001");
  EXPECT_EQ(_fold("  Sảnh  (tầng 2) "), "sanh tang 2");
  EXPECT_EQ(_fold(nullptr), "");
  struct Case {
    const char* name;
    const char* kind;
  };
  for (const Case& c : {Case{"Phòng khách 1", "living"}, Case{"Bếp", "kitchen"}, Case{"WC_01", "bath"},
                        Case{"Sân thượng", "balcony"}, Case{"Mặt tiền", "exterior"}, Case{"Cầu thang", "hall"},
                        Case{"CAM-Bedroom 2", "bedroom"}, Case{"bedroom2", ""}, Case{"Bếp - Phòng ăn", "kitchen"},
                        Case{"bathtub", ""}, Case{"text", ""}, Case{"Camera 01", ""},
                        // decomposed input (NFD) reads as its composed form
                        Case{"Phon\xcc\x80ng khach", "living"}, Case{"BE\xcc\x82\xcc\x81P", "kitchen"}})
    EXPECT_EQ(room_kind(c.name), c.kind) << c.name;
}

TEST(RoomKinds, LabelsOfOneOrTwoKinds) {
  set_kind_labels(nullptr);
  const std::vector<std::string> names{"Phòng khách", "Bếp", "Khách 2"};
  EXPECT_EQ(kind_name(names), "");
  set_kind_labels(J(R"({"living": "Phòng khách", "kitchen": "Bếp", "bath": "Phòng tắm"})"));
  EXPECT_EQ(kind_name(names), "Phòng khách + Bếp");
  set_kind_labels(J(R"({"living": "Living room", "kitchen": "Kitchen"})"));
  EXPECT_EQ(kind_name(names), "Living room + Kitchen");
  EXPECT_EQ(kind_name({"Bếp", "WC", "Sảnh"}), "");
  EXPECT_EQ(kind_name({"WC"}), "");  // no label for the kind
  set_kind_labels(nullptr);
  EXPECT_TRUE(KIND_LABELS().empty());
}

TEST(RoomKinds, LightVariants) {
  EXPECT_EQ(light_variants(nullptr), Json::array());
  EXPECT_EQ(light_default(J("{}")), "");
  const Json data = J(R"({"aspects": {"light": {"variants": [{"id": "day"}, {"id": "night"}], "default": "night"}}})");
  EXPECT_EQ(light_variants(data).size(), 2u);
  EXPECT_EQ(light_default(data), "night");
  EXPECT_EQ(variant_of(data, "day"), J(R"({"id": "day"})"));
  EXPECT_FALSE(variant_of(data, "render"));
  EXPECT_FALSE(variant_of(data, "Day"));
}

}  // namespace
