// Render AI prompt composition, project context and camera hints, suggestion asks and the
// set request split.
#include "ai_services/orvex_aibrief.h"
#include "ai_services/orvex_ai.h"
#include "test_json.h"

#include "core/orx_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using orvex_aibrief::Json;
using ::testing::ElementsAre;

namespace {

using orx_test::obj;

constexpr const char* kCam = "aaaaaaaaaaaaaaaa";

// A cleaned project with one living-room camera in a set, a modern tropical style, materials and
// an avoid text.
Json living_project(const Json& camera_desc = Json::object(), const char* mode = "keep") {
  Json raw = obj({{"schema", 2}, {"id", std::string(32, 'a')}, {"name", "Villa"}});
  raw["brief"] = obj({{"inputs", obj({{"style", "modern tropical"}, {"materials", "oak floor, white walls"},
                                      {"avoid", "people"}})}});
  raw["settings"] = obj({{"context_mode", mode}});
  raw["spaces"] = obj({{"11111111", obj({{"name", "Phòng khách"}, {"context_mode", mode}})}});
  Json cam = obj({{"name", "Cam 03"}, {"folder", "cam03"}, {"room", "11111111"}});
  if (!camera_desc.empty()) cam["desc"] = camera_desc;
  raw["cameras"] = obj({{kCam, cam}});
  return *orvex_aiproject::clean_project(raw);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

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

TEST(BriefComposeFor, WorkedExampleLineByLine) {
  // en, viewport source, interior view, no anchor, context mode keep, the notes "sunset light, add a rug".
  const Json data = living_project(obj({{"light", ""}, {"materials", ""}, {"notes", "sunset light, add a rug"}}));
  const Json record = obj({{"schema", 2}, {"source", "viewport"}, {"option", ""}, {"ratio", "16:9"}});
  const std::vector<std::string> lines =
      lines_of(orvex_aibrief::compose_for(data, kCam, nullptr, record, "a living room with a sofa and a window"));
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], orvex_ai::task_line("viewport", "en"));
  EXPECT_EQ(lines[1], orvex_ai::quality_line("viewport", "en"));
  EXPECT_EQ(lines[2], "In frame: a living room with a sofa and a window.");
  EXPECT_EQ(lines[3], "Style: modern tropical.");
  EXPECT_EQ(lines[4].rfind("Materials: ", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5], "Lighting: sunset light.");
  EXPECT_EQ(lines[6], orvex_aibrief::LAYER_WORDS().at("en").at("keep_viewport"));
  EXPECT_EQ(lines[7], "Request for this view: add a rug.");
  EXPECT_EQ(lines[8], "Do not add: people.");
  EXPECT_EQ(lines.back(), "Return one image with the same crop as image 1, ratio 16:9.");
}

TEST(BriefComposeV2, EdgeCases) {
  const Json data = living_project(obj({{"light", ""}, {"materials", ""}, {"notes", ""}}));
  auto light_line = [](const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
      if (l.rfind("Lighting: ", 0) == 0) return l;
    return std::string();
  };
  // A sky wins over the camera's own light; a sky of spaces only is no sky.
  const std::string sky(350, 's');
  const auto with_sky = lines_of(orvex_aibrief::compose_v2(data, kCam, "a hall", "viewport", "", "", "en", "", false, "",
                                                           "", "", false, true, sky, std::string(500, 'q')));
  EXPECT_EQ(light_line(with_sky), "Lighting: " + std::string(300, 's') + ".");
  bool shared = false;
  for (const std::string& l : with_sky)
    if (l.rfind("Request for every view of this set: ", 0) == 0) {
      shared = true;
      EXPECT_EQ(l, "Request for every view of this set: " + std::string(400, 'q') + ".");
    }
  EXPECT_TRUE(shared);
  const auto no_sky = lines_of(orvex_aibrief::compose_v2(data, kCam, "a hall", "viewport", "", "", "en", "", false, "",
                                                         "", "", false, false, "   "));
  EXPECT_EQ(no_sky, lines_of(orvex_aibrief::compose_v2(data, kCam, "a hall", "viewport", "", "", "en", "", false, "", "",
                                                       "", false, false, "")));
  // An empty ratio: the end line without a ratio. The camera text loses its sunlight clauses.
  EXPECT_EQ(no_sky.back(), orvex_ai::end_line("", "en"));
  EXPECT_EQ(lines_of(orvex_aibrief::compose_v2(data, kCam, "a hall with stairs, soft sunlight", "viewport", "", ""))[2],
            "In frame: a hall with stairs.");
  // A faithful render whose own light is the render's keeps its light: no surroundings, no keep line.
  const Json render = living_project(obj({{"light", "render"}, {"materials", ""}, {"notes", ""}}), "add");
  const std::string kept = orvex_aibrief::compose_v2(render, kCam, "a hall", "render", "artistic", "", "en", "", false,
                                                     "", "", "", false, true);
  const auto kept_lines = lines_of(kept);
  EXPECT_EQ(kept_lines[0], orvex_ai::task_line("render", "en", false, false, true));
  EXPECT_EQ(kept_lines[1], orvex_ai::quality_line("render", "en", true));
  EXPECT_EQ(kept.find(orvex_aibrief::LAYER_WORDS().at("en").at("keep_viewport")), std::string::npos);
}

TEST(BriefProjectContextV2, RuleAndLimits) {
  const std::string& add_rule = orvex_aibrief::_CONTEXT_LEVEL_RULE("add");
  Json bare = living_project(Json::object(), "sideways");
  bare["brief"]["inputs"] = Json::object();
  EXPECT_EQ(orvex_aibrief::project_context_v2(bare, kCam), add_rule);  // an unknown mode reads as add
  const Json data = living_project(obj({{"light", ""}, {"materials", "grey concrete floor"}, {"notes", ""}}));
  const std::string viewport = orvex_aibrief::project_context_v2(data, kCam);
  EXPECT_NE(viewport.find("modern tropical"), std::string::npos);
  EXPECT_NE(viewport.find("grey concrete floor"), std::string::npos);  // the room line
  EXPECT_NE(viewport.find("people"), std::string::npos);
  EXPECT_TRUE(viewport.ends_with(orvex_aibrief::_CONTEXT_LEVEL_RULE("keep")));
  const std::string render = orvex_aibrief::project_context_v2(data, kCam, "en", "render");
  EXPECT_NE(render.find("modern tropical"), std::string::npos);
  EXPECT_EQ(render.find("grey concrete floor"), std::string::npos);
  EXPECT_NE(render.find("people"), std::string::npos);
  // A long project text is cut at a sentence end to leave room for the rule.
  Json big = living_project(Json::object(), "add");
  std::string style;
  while (orx::cp_len(style) < 700) style += "Tropical modern villa with deep eaves and timber screens. ";
  big["brief"]["inputs"]["style"] = style;
  const std::string cut = orvex_aibrief::project_context_v2(big, kCam);
  EXPECT_LE(orx::cp_len(cut), orvex_ai::PROJECT_CONTEXT_MAX);
  EXPECT_TRUE(cut.ends_with(". " + add_rule)) << cut;
  EXPECT_LE(orx::cp_len(cut) - orx::cp_len(add_rule) - 1, 608u);
}

TEST(BriefRoomHint, KindsAndNames) {
  auto hint = [](const char* set_name, const char* cam_name, const Json& names = nullptr, bool in_set = true) {
    Json raw = obj({{"schema", 2}, {"id", std::string(32, 'a')}, {"name", "Villa"}});
    raw["spaces"] = obj({{"11111111", obj({{"name", set_name}})}});
    raw["cameras"] = obj({{kCam, obj({{"name", cam_name}, {"folder", "c"}, {"room", in_set ? "11111111" : ""}})}});
    return orvex_aibrief::room_hint(*orvex_aiproject::clean_project(raw), kCam, names);
  };
  EXPECT_EQ(hint("Phòng khách + Bếp", "Cam 03"), "Phòng khách + Bếp (living room + kitchen); camera: Cam 03");
  EXPECT_EQ(hint("Khu A", "Cam 03"), "Khu A; camera: Cam 03");
  EXPECT_EQ(hint("", "Cam 03"), "");  // no stored name, no room word
  EXPECT_EQ(hint("Bếp + Bếp nhỏ", "Cam 03"), "Bếp + Bếp nhỏ (kitchen); camera: Cam 03");
  EXPECT_EQ(hint("Khu A", "Phòng ngủ 2"), "Khu A (bedroom); camera: Phòng ngủ 2");
  EXPECT_EQ(hint("Khu A", "Cam 03", obj({{kCam, ""}})), "Khu A; camera: Cam 03");
  EXPECT_EQ(hint("Khu A", "Cam 03", obj({{kCam, "Scene cam"}})), "Khu A; camera: Scene cam");
  EXPECT_EQ(hint("Khu A", "Cam 03", nullptr, false), "");  // a camera in no set
  const std::string long_hint = hint("Khu A", std::string(120, 'c').c_str());
  EXPECT_EQ(long_hint, "Khu A; camera: " + std::string(80, 'c'));
  EXPECT_LE(orx::cp_len(hint(std::string(80, 'k').c_str(), std::string(120, 'c').c_str())), 200u);
  EXPECT_EQ(orvex_aibrief::room_hint(Json(), kCam), "");
}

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
