// Render AI prompt composition, project context and camera hints, suggestion asks and the
// set request split.
#include "ai_services/orvex_aibrief.h"
#include "test_json.h"

#include "core/orx_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using orvex_aibrief::Json;
using ::testing::ElementsAre;

namespace {

using orx_test::obj;

// The resolved description, the view kind, the room kinds and the displayed image sets come
// from the AI project's description resolver and image sets, which are not on this branch.
constexpr const char* kNeedsResolver =
    "needs resolve_desc / view_kind / room_kind / spaces of the AI project, not merged yet";

// ---- Render AI prompt -------------------------------------------------------------------------

TEST(BriefComposeFor, OlderRecordsGetTheLayeredForm) {
  Json data = Json::object();
  data["brief"] = obj({{"inputs", obj({{"building", "Villa"}, {"avoid", "cars"}})}});
  const std::string layered = orvex_aibrief::compose3(data, nullptr, "A hall", "Anchor", true, "vi");
  for (const Json& record : {Json(), Json::object(), obj({{"schema", 1}, {"source", "render"}}), obj({{"schema", "2"}})})
    EXPECT_EQ(orvex_aibrief::compose_for(data, "cam", nullptr, record, "A hall", "Anchor", true, "vi", true, "sky",
                                         "shared"),
              layered)
        << record.dump();
  EXPECT_EQ(layered, "Công trình: Villa.\nKhớp phong cách, vật liệu và ánh sáng của ảnh neo đính kèm (Anchor); chỗ nào "
                     "khác dòng đầu (mô tả dự án) thì theo dòng đầu.\nA hall\nTránh: cars.");
}

TEST(BriefComposeFor, CurrentRecordsNeedTheResolvedDescription) {
  // The second form starts from the camera's resolved description.
  EXPECT_THROW(orvex_aibrief::compose_for(Json::object(), "cam", nullptr, obj({{"schema", 2}}), "x"), orx::RuntimeError);
}

TEST(BriefComposeFor, WorkedExampleLineByLine) { GTEST_SKIP() << kNeedsResolver; }
TEST(BriefComposeV2, EdgeCases) { GTEST_SKIP() << kNeedsResolver; }
TEST(BriefProjectContextV2, RuleAndLimits) { GTEST_SKIP() << kNeedsResolver; }
TEST(BriefRoomHint, KindsAndNames) { GTEST_SKIP() << kNeedsResolver; }

TEST(BriefComposeTables, FrameKeysRulesAndRoomWords) {
  EXPECT_THAT(orvex_aibrief::FRAME_KEYS("none"), ElementsAre("style"));
  EXPECT_THAT(orvex_aibrief::FRAME_KEYS("part"), ElementsAre("building", "style", "materials"));
  EXPECT_EQ(orvex_aibrief::_CONTEXT_LEVEL_RULE("keep").rfind("Context level: keep.", 0), 0u);
  EXPECT_EQ(orvex_aibrief::_CONTEXT_LEVEL_RULE("add").rfind("Context level: add.", 0), 0u);
  EXPECT_EQ(orx::cp_len(orvex_aibrief::_CONTEXT_LEVEL_RULE("keep")), 189u);  // 610 left for the project text
  EXPECT_EQ(orx::cp_len(orvex_aibrief::_CONTEXT_LEVEL_RULE("add")), 191u);   // 608 left
  EXPECT_EQ(orvex_aibrief::ROOM_KIND_EN("work"), "study / office");
  EXPECT_EQ(orvex_aibrief::ROOM_KIND_EN("attic"), "attic");
}

// ---- Suggestion asks -----------------------------------------------------------------------------

TEST(BriefSuggest, SystemText) {
  const std::string s = orvex_aibrief::suggest_system("space_materials", "vi", "en");
  EXPECT_THAT(s, ::testing::HasSubstr("ONE axis only (finish / colour / texture / material family)"));
  EXPECT_THAT(s, ::testing::HasSubstr("at most 110 characters, in Vietnamese with full diacritics."));
  EXPECT_THAT(s, ::testing::HasSubstr("label: at most 4 words, in English. why: one short line, in English,"));
  EXPECT_THAT(orvex_aibrief::suggest_system("weather"), ::testing::HasSubstr("(time of day / weather / warm-cool / soft-hard)"));
}

TEST(BriefSuggest, UserText) {
  EXPECT_EQ(orvex_aibrief::suggest_text("other"),
            "Aspect asked: the LIGHT (time of day, sun / sky, artificial light, colour temperature, shadows).");
  EXPECT_EQ(orvex_aibrief::suggest_text("light", "Phòng khách (living room); camera: Cam 03",
                                        obj({{"style", "modern tropical"}, {"materials", "  "}}), {}, {"soft morning light"},
                                        "", {}, true),
            "Aspect asked: the LIGHT (time of day, sun / sky, artificial light, colour temperature, shadows).\n"
            "Image 1 is a small view of this camera (read the room from it, not its light).\n"
            "Room: Phòng khách (living room); camera: Cam 03.\n"
            "Project style (context, do not write it): modern tropical\n"
            "Neighbouring cameras:\n"
            "- soft morning light");
  std::vector<std::string> shown{"  ", ""};
  for (int i = 0; i < 20; ++i) shown.push_back("idea " + std::to_string(i));
  const std::string t = orvex_aibrief::suggest_text("materials", "", nullptr, {"  "}, {}, "warm  sun", shown, false, "   ",
                                                    "low western sun");
  EXPECT_THAT(t, ::testing::HasSubstr("- idea 11\nThe anchor image's light: warm sun"));
  EXPECT_THAT(t, ::testing::Not(::testing::HasSubstr("idea 12")));
  EXPECT_THAT(t, ::testing::Not(::testing::HasSubstr("Project light options")));
  EXPECT_THAT(t, ::testing::Not(::testing::HasSubstr("own materials")));
  EXPECT_THAT(t, ::testing::HasSubstr("\nThe light this room gets (context, do not write it): low western sun\n"));
  EXPECT_THAT(orvex_aibrief::suggest_text("space_materials", "", nullptr, {}, {}, "", {}, false, "oak floor"),
              ::testing::HasSubstr("keep ideas consistent with them): oak floor\nNever propose removing"));
}

TEST(BriefSuggest, ApplySuggest) {
  auto item = [](const char* text, const char* label = "L") { return obj({{"label", label}, {"text", text}, {"why", "w"}}); };
  Json answer = obj({{"items", Json::array({item("warm sunset glow"), item("Soft daylight"), item("soft daylight"),
                                            Json("not an item"), item("   "), item("Blue hour"), item("Overcast noon"),
                                            item("Night lamps")})}});
  auto kept = orvex_aibrief::apply_suggest(answer, {"Warm  Sunset glow"});
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0]["text"], "Soft daylight");
  EXPECT_EQ(kept[1]["text"], "Blue hour");
  EXPECT_EQ(kept[2]["text"], "Overcast noon");
  for (const Json& r : {Json(), Json::array(), Json("x"), Json::object(), obj({{"items", "x"}})})
    EXPECT_TRUE(orvex_aibrief::apply_suggest(r).empty());
  EXPECT_EQ(orx::dumps(orvex_aibrief::_SCHEMA_SUGGEST()),
            "{\"items\": [{\"label\": \"STRING\", \"text\": \"STRING\", \"why\": \"STRING\"}]}");
}

TEST(SuggestItem, CleaningAndFolding) {
  auto cleaned = orvex_aiproject::_clean_suggest_item(
      obj({{"text", "Warm oak, warmer than the current floor, matt finish."},
           {"label", "A very long label that will not fit in forty characters"},
           {"why", std::string(300, 'w')}}));
  ASSERT_TRUE(cleaned);
  EXPECT_EQ((*cleaned)["text"], "Warm oak, matt finish.");
  EXPECT_EQ((*cleaned)["label"], "A very long label that will not fit in…");
  EXPECT_EQ((*cleaned)["why"], std::string(140, 'w'));
  EXPECT_FALSE(orvex_aiproject::_clean_suggest_item(obj({{"text", ""}})));
  EXPECT_FALSE(orvex_aiproject::_clean_suggest_item(Json("x")));
  EXPECT_EQ(orvex_aiproject::_fold("Đà_Lạt (Nắng) CHIỀU"), "da lat nang chieu");
}

// ---- Set request split -------------------------------------------------------------------------------

TEST(BriefSplitRequest, Table) {
  struct Case {
    const char* text;
    std::vector<std::string> light, context, other;
  };
  const Case cases[] = {
      {"Morning sun on the terrace; keep the grey sofa\n- a forest around the house -", {"Morning sun on the terrace"},
       {"a forest around the house"}, {"keep the grey sofa"}},
      {"sunset over a lake", {}, {"sunset over a lake"}, {}},
      {"NẮNG CHIỀU vàng, thêm thảm", {"NẮNG CHIỀU vàng"}, {}, {"thêm thảm"}},
      {"Hồ nước phía trước. Ánh sáng dịu", {"Ánh sáng dịu"}, {"Hồ nước phía trước"}, {}},
      {"table 2.5 m long", {}, {}, {"table 2", "5 m long"}},
      {" ;,. \n ", {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Json r = orvex_aibrief::split_request(c.text);
    EXPECT_EQ(r["light"], Json(c.light));
    EXPECT_EQ(r["context"], Json(c.context));
    EXPECT_EQ(r["other"], Json(c.other));
  }
  EXPECT_EQ(orx::dumps(orvex_aibrief::split_request(nullptr)), "{\"light\": [], \"context\": [], \"other\": []}");
}

}  // namespace
