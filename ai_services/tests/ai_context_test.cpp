#include "ai_services/orvex_ai.h"
#include "core/orx_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace orvex_ai;

TEST(AiContext, CleanersFoldAndCap) {
  EXPECT_EQ(clean_project("A\tvilla\n\nby  the sea"), "A villa by the sea");
  EXPECT_EQ(clean_project(""), "");
  const std::string words800 = std::string(399, 'a') + " " + std::string(400, 'b');
  EXPECT_EQ(clean_project(words800), words800);
  EXPECT_LE(orx::cp_len(clean_project(words800 + "c")), 800u);
  EXPECT_EQ(orx::cp_len(clean_project(std::string(801, 'z'))), 801u);  // one word: limit + "."
  const std::string words300 = std::string(149, 'a') + " " + std::string(150, 'b');
  EXPECT_EQ(clean_light(words300), words300);
  EXPECT_LE(orx::cp_len(clean_light(words300 + "c")), 300u);
  const std::string room = std::string(199, 'r') + " " + std::string(50, 's');
  EXPECT_EQ(clean_room(room), std::string(199, 'r'));
}

TEST(AiContext, SaysSun) {
  for (const char* yes : {"sunlight", "Sunny terrace", "SUNSET", "golden hour", "golden-hour", "nắng sớm", "hoàng hôn",
                          "NẮNG chiều", "the morning view", "ban ngày"})
    EXPECT_TRUE(says_sun(yes)) << yes;
  for (const char* no : {"sunshade", "sun screen", "sun-louvres", "sunroof", "sun protection", "goldenhour",
                         "afternoons", "tắm nắng", "kính chắn nắng", "pin mặt trời", "a plain room"})
    EXPECT_FALSE(says_sun(no)) << no;
}

TEST(AiContext, SplitProjectAndRoom) {
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(split_project("Modern villa. Context level: keep. Nothing is added."),
            P("Modern villa.", "Context level: keep. Nothing is added."));
  EXPECT_EQ(split_project("  Modern villa.  "), P("Modern villa.", ""));
  EXPECT_EQ(split_project("Villa. context level: keep"), P("Villa. context level: keep", ""));
  EXPECT_EQ(split_project("Context level: add."), P("", "Context level: add."));
  EXPECT_TRUE(room_is_interior("Living room (living room)"));
  EXPECT_FALSE(room_is_interior("Garden (exterior view)"));
  EXPECT_FALSE(room_is_interior("Living room"));
  EXPECT_FALSE(room_is_interior(""));
}

TEST(AiContext, DropLightRepeats) {
  const struct {
    const char *text, *project;
    bool always;
    const char* want;
  } cases[] = {
      {"Modern living room, warm morning sun on the floor, oak parquet. Evenly lit space.", "Villa in the morning sun",
       false, "Modern living room, oak parquet."},
      {"Golden hour light, a wooden deck, large windows.", "", true, "A wooden deck, large windows."},
      {"Oak floor, white walls, soft morning light.", "", true, "Oak floor, white walls."},
      {"A bright room.  Sunlight falls on the floor.", "", false, "A bright room. Sunlight falls on the floor."},
      {"A bright room, evenly lit.", "", false, "A bright room, evenly lit."},
      {"Long shadows on the terrace, stone paving.", "", false, "Long shadows on the terrace, stone paving."},
      {"Long shadows on the terrace, stone paving.", "", true, "Stone paving."},
      {"Large sunshade, stone paving, morning light.", "", true, "Large sunshade, stone paving."},
      {"Morning sun. Golden hour.", "", true, "Morning sun. Golden hour."},
      {"nắng chiều chiếu đều, phòng khách, sàn gỗ.", "", true, "Phòng khách, sàn gỗ."},
  };
  for (const auto& c : cases) EXPECT_EQ(drop_light_repeats(c.text, c.project, c.always), c.want) << c.text;
}

TEST(AiContext, DropEmptyItems) {
  EXPECT_EQ(drop_empty_items("A villa, the sky, green lawn. Ground.", "the sky; Ground,"), "A villa, green lawn.");
  EXPECT_EQ(drop_empty_items("A villa, a clear sky, lawn.", "sky"), "A villa, a clear sky, lawn.");
  EXPECT_EQ(drop_empty_items("A  villa,\n the sky.", ""), "A villa, the sky.");
  EXPECT_EQ(drop_empty_items("A  villa,\n the sky.", ";,"), "A villa, the sky.");
  EXPECT_EQ(_item_key("  The   Sky. "), "sky");
  EXPECT_EQ(_item_key("the a sky"), "a sky");
  EXPECT_EQ(_item_key("những cây xanh"), "cây xanh");
}

}  // namespace
