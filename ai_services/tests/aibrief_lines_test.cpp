// Project, notes, avoid and reference layers, the layered prompt, and the lines of the second
// prompt form, tested with hand-made resolved descriptions.
#include "ai_services/orvex_aibrief.h"
#include "test_json.h"

#include "core/orx_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using orvex_aibrief::Json;
using ::testing::ElementsAre;

namespace {

using orx_test::obj;
Json pair(const char* en, const char* vi) { return obj({{"en", en}, {"vi", vi}}); }
Json ref(const char* group, const char* text, const char* text_vi = "", Json scope = nullptr) {
  Json r = obj({{"group", group}, {"text", text}, {"text_vi", text_vi}});
  if (!scope.is_null()) r["scope"] = scope;
  return r;
}

// The small fixture project: 3 cameras in 2 sets, a brief with typed lines and references in
// all five groups (one of them scoped to a camera).
Json fixture() {
  Json data = Json::object();
  data["brief"] = obj({{"summary", pair("", "")},
                       {"inputs", Json::object()},
                       {"fields", Json::object()},
                       {"raw", "Biệt thự 3 tầng ven biển,\n\nphong cách nhiệt đới hiện đại;"},
                       {"summary_at", 0},
                       {"inputs_at", 0}});
  data["refs"] = Json::array({
      ref("style", "Modern tropical villa with deep eaves", "Biệt thự nhiệt đới hiện đại, mái đua sâu"),
      ref("light", "Warm evening sun on the facade", "Nắng chiều ấm trên mặt tiền"),
      ref("material", "White plaster and teak louvres", "Tường vữa trắng, lam gỗ teak"),
      ref("tone", "Warm neutral tones", ""),
      ref("furniture", "Low rattan lounge chairs", "Ghế mây thấp"),
      ref("style", "Only for one camera", "", "cam000000000002"),
  });
  data["cameras"] = obj({{"cam000000000001", obj({{"room", "a1b2c3d4"}, {"anchor", 0}})},
                         {"cam000000000002", obj({{"room", "a1b2c3d4"}, {"anchor", 3}})},
                         {"cam000000000003", obj({{"room", "e5f6a7b8"}, {"anchor", 0}})}});
  data["spaces"] = obj({{"a1b2c3d4", obj({{"name", "Living"}, {"context", "a quiet street with shade trees"},
                                          {"context_mode", ""}})},
                        {"e5f6a7b8", obj({{"name", "Pool"}, {"context", ""}, {"context_mode", "keep"},
                                          {"massing", "keep"}, {"context_style", "sea"}})}});
  data["settings"] = obj({{"context_mode", "add"}, {"context_text", "coastal hills"}});
  return data;
}

// A hand-made resolved description.
Json desc(std::initializer_list<std::pair<const char*, Json>> aspects, Json parts = Json::array(),
          const char* materials_source = "") {
  Json d = Json::object();
  for (const char* k : {"light", "notes", "style", "building", "avoid"}) d[k] = obj({{"text", ""}, {"source", ""}});
  d["light"]["id"] = "render";
  d["materials"] = obj({{"text", ""}, {"source", materials_source}, {"parts", parts}});
  for (const auto& [k, v] : aspects) d[k] = v;
  return d;
}
Json aspect(const char* text, const char* source) { return obj({{"text", text}, {"source", source}}); }

// ---- Project, notes and avoid layers ------------------------------------------------------

TEST(BriefLayers, ProjectLineSources) {
  EXPECT_EQ(orvex_aibrief::_project_line(Json::object()), std::make_pair(std::string(), false));
  EXPECT_EQ(orvex_aibrief::notes_layer(Json()), "");
  EXPECT_EQ(orvex_aibrief::avoid_layer(Json()), "");

  Json data = fixture();
  data["brief"]["summary"] = pair("A seaside villa, as the client wants.", "");
  data["brief"]["summary_at"] = 5;
  data["brief"]["inputs_at"] = 5;
  EXPECT_EQ(orvex_aibrief::_project_line(data, "vi"), std::make_pair(std::string("A seaside villa."), false));
  data["brief"]["summary_at"] = 4;  // older than the inputs: the typed lines
  EXPECT_EQ(orvex_aibrief::project_layer(data, "vi"), "Biệt thự 3 tầng ven biển. phong cách nhiệt đới hiện đại.");

  data["brief"]["inputs"] = obj({{"building", "Villa"}, {"light", "soft dusk"}});
  EXPECT_EQ(orvex_aibrief::_project_line(data),
            std::make_pair(std::string("Building: Villa. Light: soft dusk."), true));
  data["brief"]["inputs"] = obj({{"style", "Phong cách: hiện đại"}});
  EXPECT_EQ(orvex_aibrief::project_layer(data, "vi"), "Phong cách: hiện đại.");
  data["brief"]["inputs"] = obj({{"style", std::string(200, 'x')}});
  EXPECT_EQ(orvex_aibrief::project_layer(data), "Style: " + std::string(70, 'x') + ".");
  data["brief"]["inputs"] = obj({{"avoid", "clutter"}, {"extra", "Keep the trees"}});
  EXPECT_EQ(orvex_aibrief::project_layer(data), "");  // inputs without the four fields: no raw lines
  EXPECT_EQ(orvex_aibrief::avoid_layer(data), "Avoid: clutter.");
  EXPECT_EQ(orvex_aibrief::notes_layer(data, "vi"), "Ghi chú: Keep the trees.");
}

TEST(BriefLayers, LongSummaryIsCutThenTrimmed) {
  Json data = fixture();
  std::string s;
  while (orx::cp_len(s) < 500) s += "Wide terraces open to the sea and garden. ";
  data["brief"]["summary"] = pair(s.c_str(), "");
  const std::string line = orvex_aibrief::project_layer(data);
  EXPECT_LE(orx::cp_len(line), 300u);
  EXPECT_EQ(line.back(), '.');
}

TEST(BriefLayers, AvoidLayer) {
  Json data = fixture();
  data["brief"]["summary"] = pair("S", "");
  data["brief"]["fields"] = obj({{"avoid", pair("people", "người")}});
  EXPECT_EQ(orvex_aibrief::avoid_layer(data, "vi", "no_add"), "Không thêm: người.");
  data["brief"]["inputs"] = obj({{"avoid", "Cần tránh: đèn vàng, tránh - rèm đỏ"}});
  EXPECT_EQ(orvex_aibrief::avoid_layer(data, "vi"), "Tránh: đèn vàng, rèm đỏ.");
  data["brief"]["inputs"] = obj({{"avoid", "avoid:"}});
  EXPECT_EQ(orvex_aibrief::avoid_layer(data), "Avoid: avoid:.");
}

// ---- References and the anchor sentence ---------------------------------------------------------

TEST(BriefLayers, ReferenceGroups) {
  Json data = fixture();
  auto groups = orvex_aibrief::_reference_groups(data, 2, "en");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], std::make_pair(std::string("style"), std::string("Modern tropical villa with deep eaves.")));
  EXPECT_EQ(groups[1].first, "light");
  auto vi = orvex_aibrief::_reference_groups(data, 5, "vi");
  EXPECT_EQ(vi[3], std::make_pair(std::string("tone"), std::string("Warm neutral tones.")));  // English when no vi text
  data["refs"].push_back(ref("furniture", "", "Chỉ tiếng Việt"));
  EXPECT_EQ(orvex_aibrief::_reference_groups(data, 5, "en")[4].second, "Low rattan lounge chairs.");

  // Only three per group; the budget skips a long text and keeps a later short one.
  Json many = Json::object();
  many["refs"] = Json::array();
  for (int i = 0; i < 4; ++i) many["refs"].push_back(ref("style", ("s" + std::to_string(i)).c_str()));
  EXPECT_EQ(orvex_aibrief::_reference_groups(many)[0].second, "s0. s1. s2.");
  Json budget = Json::object();
  budget["refs"] = Json::array();
  std::string long_text;
  while (orx::cp_len(long_text) < 300) long_text += "word ";
  for (const char* g : {"style", "light", "material", "tone"}) budget["refs"].push_back(ref(g, long_text.c_str()));
  budget["refs"].push_back(ref("furniture", long_text.c_str()));
  budget["refs"].push_back(ref("furniture", "chairs"));
  auto b = orvex_aibrief::_reference_groups(budget);
  ASSERT_EQ(b.size(), 5u);
  EXPECT_LE(orx::cp_len(b[0].second), 171u);
  EXPECT_EQ(b[4].second, "chairs.");
}

TEST(BriefLayers, SunLightLineAndAnchorSentence) {
  Json data = fixture();
  EXPECT_EQ(orvex_aibrief::prompt_reference_lines(data, "Villa in evening sun").size(), 4u);
  EXPECT_EQ(orvex_aibrief::prompt_reference_lines(data, "Villa by the sea").size(), 5u);

  EXPECT_EQ(orvex_aibrief::space_layer(nullptr, ""), "");
  EXPECT_EQ(orvex_aibrief::space_layer(nullptr, "Living 01"),
            "Match the attached anchor image (Living 01): same materials, colours and light.");
  EXPECT_THAT(orvex_aibrief::space_layer(nullptr, std::string(200, 'n'), true, "en", true),
              ::testing::HasSubstr("(" + std::string(160, 'n') + "); where it differs from the first line"));
  EXPECT_EQ(orvex_aibrief::space_layer(nullptr, "A", false, "vi", true),
            "Khớp với ảnh neo đính kèm (A): cùng vật liệu, màu sắc và ánh sáng.");
}

// ---- Layered prompt --------------------------------------------------------------------------------

TEST(BriefCompose3, FixtureInBothLanguages) {
  Json data = fixture();
  data["brief"]["inputs"] = obj({{"avoid", "people, cars"}, {"extra", "keep the palm"}});
  data["brief"]["inputs"]["building"] = "Seaside villa";
  EXPECT_EQ(orvex_aibrief::compose3(data, nullptr, "  Wide view\nof the pool  ", "Living 01", true, "en"),
            "Building: Seaside villa.\n"
            "Notes: keep the palm.\n"
            "Modern tropical villa with deep eaves.\n"
            "Warm evening sun on the facade.\n"
            "White plaster and teak louvres.\n"
            "Warm neutral tones.\n"
            "Low rattan lounge chairs.\n"
            "Match the style, materials and light of the attached anchor image (Living 01); where it differs from "
            "the first line (the project), follow the first line.\n"
            "Wide view\nof the pool\n"
            "Avoid: people, cars.");
  Json plain = fixture();
  EXPECT_EQ(orvex_aibrief::compose3(plain, nullptr, "", "Góc 1", false, "vi"),
            "Dự án: Biệt thự 3 tầng ven biển. phong cách nhiệt đới hiện đại.\n"
            "Biệt thự nhiệt đới hiện đại, mái đua sâu.\n"
            "Nắng chiều ấm trên mặt tiền.\n"
            "Tường vữa trắng, lam gỗ teak.\n"
            "Warm neutral tones.\n"
            "Ghế mây thấp.\n"
            "Khớp với ảnh neo đính kèm (Góc 1): cùng vật liệu, màu sắc và ánh sáng.");
  EXPECT_EQ(orvex_aibrief::compose3(Json::object(), nullptr, nullptr), "");
  EXPECT_EQ(orvex_aibrief::compose3(Json::object(), nullptr, "\n\n  a\n b \n"), "a\n b");
}

TEST(BriefCompose3, ProjectContext) {
  Json data = fixture();
  data["brief"]["inputs"] = obj({{"avoid", "people"}, {"extra", "notes stay out"}});
  EXPECT_EQ(orvex_aibrief::project_context(data), "Warm evening sun on the facade. Avoid: people.");
  data["brief"]["inputs"]["building"] = "Villa in the afternoon sun";
  EXPECT_EQ(orvex_aibrief::project_context(data), "Building: Villa in the afternoon sun. Avoid: people.");
}

// ---- Second-form lines -------------------------------------------------------------------------------

TEST(BriefLinesV2, ProjectLine) {
  Json parts = Json::array({Json::array({"project", "white plaster, teak"}), Json::array({"camera", "oak floor"}),
                            Json::array({"project", "second project pair"})});
  Json d = desc({{"building", aspect("A two-storey villa by the sea", "project")},
                 {"style", aspect("modern tropical", "project")}},
                parts);
  EXPECT_EQ(orvex_aibrief::project_line_v2(Json::object(), d),
            "Building: A two-storey villa by the sea. Style: modern tropical. Main materials: white plaster, teak.");
  Json d2 = desc({{"building", aspect("Villa", "project")}, {"style", aspect("Japandi", "reference")}},
                 Json::array({Json::array({"camera", "oak"})}));
  EXPECT_EQ(orvex_aibrief::project_line_v2(Json::object(), d2, "vi"), "Công trình: Villa.");
  Json d3 = desc({{"building", aspect(std::string(500, 'b').c_str(), "project")}});
  EXPECT_EQ(orvex_aibrief::project_line_v2(Json::object(), d3), "Building: " + std::string(100, 'b') + ".");

  // Fallback from the typed lines, only with "building" among the keys and no inputs or fresh summary.
  Json data = fixture();
  data["brief"]["raw"] = "Biệt thự 3 tầng,\nhướng ra biển";
  EXPECT_EQ(orvex_aibrief::project_line_v2(data, desc({}), "vi"), "Dự án: Biệt thự 3 tầng. hướng ra biển.");
  EXPECT_EQ(orvex_aibrief::project_line_v2(data, desc({}), "en", {"style"}), "");
  data["brief"]["raw"] = "Villa, golden morning sun on the deck, white walls";
  EXPECT_EQ(orvex_aibrief::project_line_v2(data, desc({})), "Project: Villa, white walls.");
  data["brief"]["summary"] = pair("x", "");
  EXPECT_EQ(orvex_aibrief::project_line_v2(data, desc({})), "");  // fresh summary
  Json inputs = fixture();
  inputs["brief"]["inputs"] = obj({{"extra", "x"}});
  EXPECT_EQ(orvex_aibrief::project_line_v2(inputs, desc({})), "");
  Json blank = fixture();
  blank["brief"]["raw"] = " \n\n";
  EXPECT_EQ(orvex_aibrief::project_line_v2(blank, desc({})), "");
}

TEST(BriefLinesV2, MaterialsLightingAndJoin) {
  Json parts = Json::array({Json::array({"project", "white plaster walls"}), Json::array({"space", "oak floor;"}),
                            Json::array({"camera", "grey sofa fabric"})});
  Json d = desc({}, parts);
  EXPECT_EQ(orvex_aibrief::room_line(d), "Room materials: oak floor. grey sofa fabric.");
  EXPECT_EQ(orvex_aibrief::materials_line(d), "Materials: white plaster walls. oak floor. grey sofa fabric.");
  EXPECT_EQ(orvex_aibrief::materials_line(d, "vi", {"camera"}), "Vật liệu: grey sofa fabric.");
  Json only_project = desc({}, Json::array({Json::array({"project", "stone"})}));
  EXPECT_EQ(orvex_aibrief::room_line(only_project), "");
  EXPECT_EQ(orvex_aibrief::materials_line(only_project), "Materials: stone.");
  EXPECT_EQ(orvex_aibrief::room_line(desc({})), "");
  std::string huge;
  while (orx::cp_len(huge) < 2000) huge += "teak slats ";
  EXPECT_LE(orx::cp_len(orvex_aibrief::materials_line(desc({}, Json::array({Json::array({"camera", huge})})))),
            std::string("Materials: ").size() + 401);

  EXPECT_EQ(orvex_aibrief::lighting_line(desc({{"light", aspect("soft  morning light;", "camera")}})),
            "Lighting: soft morning light.");
  const std::string exact(300, 'l');
  EXPECT_EQ(orvex_aibrief::lighting_line(desc({{"light", aspect(exact.c_str(), "camera")}})), "Lighting: " + exact + ".");
  std::string over = std::string(150, 'a') + " " + std::string(150, 'b');
  EXPECT_EQ(orvex_aibrief::lighting_line(desc({{"light", aspect(over.c_str(), "camera")}}), "vi"),
            "Ánh sáng: " + std::string(150, 'a') + ".");
  EXPECT_EQ(orvex_aibrief::lighting_line(desc({})), "");

  EXPECT_EQ(orvex_aibrief::_join_words({"style", "", "materials", "light"}, "en"), "style, materials and light");
  EXPECT_EQ(orvex_aibrief::_join_words({"style", "", "materials", "light"}, "vi"), "style, materials và light");
  EXPECT_EQ(orvex_aibrief::_join_words({"light", "materials"}, "en"), "light and materials");
  EXPECT_EQ(orvex_aibrief::_join_words({"", "light"}, "en"), "light");
  EXPECT_EQ(orvex_aibrief::_join_words({}, "en"), "");
}

TEST(BriefLinesV2, ReplaceLine) {
  auto camera = [](const char* text) { return desc({}, Json::array({Json::array({"camera", text})})); };
  const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
      {{"Floor tiles -> oak parquet; walls INTO grey plaster.", "en"},
       "Materials: keep them as in image 1, except floor tiles to oak parquet; walls to grey plaster; change no other "
       "material."},
      {{"Sàn gỗ thành đá mài", "vi"}, "Vật liệu: giữ như ảnh 1, riêng sàn gỗ đổi thành đá mài; không đổi vật liệu nào khác."},
      {{"sàn -> đá", "vi"}, "Vật liệu: giữ như ảnh 1, riêng sàn -> đá; không đổi vật liệu nào khác."},
      {{"a -> b -> c", "en"}, "Materials: keep them as in image 1, except a to b -> c; change no other material."},
      {{"Floor -> oak. Walls -> grey.", "en"},
       "Materials: keep them as in image 1, except floor to oak; walls to grey; change no other material."},
      {{"MDF panels -> oak", "en"}, "Materials: keep them as in image 1, except MDF panels to oak; change no other material."},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(orvex_aibrief::replace_line(camera(in.first), in.second), out) << in.first;
  EXPECT_EQ(orvex_aibrief::replace_line(desc({})), "");
}

TEST(BriefLinesV2, ReferenceLinesAndAnchorKind) {
  Json data = fixture();
  Json d = desc({{"style", aspect("x", "project")}}, Json::array(), "reference");
  EXPECT_THAT(orvex_aibrief::reference_lines_v2(data, d),
              ElementsAre("White plaster and teak louvres.", "Warm neutral tones.", "Low rattan lounge chairs."));
  EXPECT_TRUE(orvex_aibrief::reference_lines_v2(Json::object(), desc({})).empty());
  Json both = desc({{"style", aspect("x", "reference")}}, Json::array(), "reference");
  EXPECT_EQ(orvex_aibrief::reference_lines_v2(data, both).size(), 4u);  // never the light line

  EXPECT_EQ(orvex_aibrief::anchor_kind(data, "cam000000000001"), "room");
  EXPECT_EQ(orvex_aibrief::anchor_kind(data, "cam000000000002"), "borrowed");  // its own anchor never counts
  EXPECT_EQ(orvex_aibrief::anchor_kind(data, "cam000000000003"), "borrowed");
  EXPECT_EQ(orvex_aibrief::anchor_kind(data, "missing"), "borrowed");
  data["cameras"]["cam000000000002"]["anchor"] = 0;
  EXPECT_EQ(orvex_aibrief::anchor_kind(data, "cam000000000001"), "borrowed");
  data["cameras"]["cam000000000001"]["room"] = "";
  data["cameras"]["cam000000000002"]["anchor"] = 2;
  EXPECT_EQ(orvex_aibrief::anchor_kind(data, "cam000000000001"), "borrowed");
}

TEST(BriefLinesV2, ContextLinesPerViewKind) {
  Json data = fixture();
  const char* living = "cam000000000001";
  const char* pool = "cam000000000003";  // set mode "keep", massing "keep", style "sea"
  auto lines = orvex_aibrief::_context_lines_of_kind(data, living, "interior", "en", "the sky and the garden in the windows.");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "Add context: the sky and the garden in the windows. Only through the windows and glass doors, show a calm, "
            "believable outdoor view that matches the light. The context of this area: a quiet street with shade trees. "
            "Add no furniture, shelves, cabinets or wall-mounted details in the room; the walls, columns and openings "
            "keep their shape.");
  EXPECT_EQ(lines[1], "Do not remove or change any object already in image 1.");

  EXPECT_TRUE(orvex_aibrief::_context_lines_of_kind(data, pool, "interior").empty());  // keep, no request
  EXPECT_TRUE(orvex_aibrief::_context_lines_of_kind(data, pool, "aerial", "en", "", {"", ""}).empty());
  lines = orvex_aibrief::_context_lines_of_kind(data, pool, "interior", "en", "", {"rice fields"});
  EXPECT_THAT(lines[0], ::testing::StartsWith("Add context. Only through"));
  EXPECT_THAT(lines[0], ::testing::HasSubstr(" The context of this area: coastal hills; rice fields. Add no"));
  lines = orvex_aibrief::_context_lines_of_kind(data, pool, "aerial", "en", "ignored", {"a park."});
  EXPECT_THAT(lines[0], ::testing::HasSubstr("as in image 1. The building blocks stay simple volumes"));
  EXPECT_THAT(lines[0], ::testing::HasSubstr("lower, with real roofs, doors and trees, in neutral colours, small and fading"));
  EXPECT_THAT(lines[0], ::testing::HasSubstr("horizon. The context of this area: coastal hills; a park. The planned"));
  EXPECT_EQ(lines[1], orvex_aibrief::word("en", "ctx_aerial_safe"));

  lines = orvex_aibrief::_context_lines_of_kind(data, pool, "exterior", "en", "sky and front yard.", {"a fishing boat"});
  EXPECT_THAT(lines[0], ::testing::StartsWith(
                            "Only the empty ground and sky (sky and front yard) are replaced with real surroundings that "
                            "suit the building: casuarina trees, a few coconut palms, a white sand beach and coastal grass "
                            "in the distance; no car park; a fishing boat. The building and"));
  EXPECT_EQ(lines[1], "Around the building there is only landscape and terrain.");
  EXPECT_TRUE(orvex_aibrief::_context_lines_of_kind(data, living, "exterior", "en", "", {"x"}).empty());
  data["spaces"]["a1b2c3d4"]["context_by"] = "ai";
  data["spaces"]["a1b2c3d4"]["context"] = std::string(70, 'o');  // an old AI text: the project's kind instead
  lines = orvex_aibrief::_context_lines_of_kind(data, living, "exterior", "vi", std::string(300, 'e'));
  EXPECT_THAT(lines[0], ::testing::HasSubstr("(" + std::string(160, 'e') + ")"));
  EXPECT_THAT(lines[0], ::testing::HasSubstr("hợp với công trình: coastal hills."));
}

TEST(BriefLinesV2, ContextLinesFollowTheCamerasViewKind) {
  // In mode "keep" without requests nothing is asked; otherwise the lines are those of the
  // camera's view kind, which its set's name decides here.
  Json data = fixture();
  EXPECT_TRUE(orvex_aibrief::context_lines(data, "cam000000000003").empty());
  const auto interior = orvex_aibrief::_context_lines_of_kind(data, "cam000000000001", "interior");
  const auto exterior = orvex_aibrief::_context_lines_of_kind(data, "cam000000000001", "exterior");
  ASSERT_NE(interior, exterior);
  EXPECT_EQ(orvex_aibrief::context_lines(data, "cam000000000001"), interior);
  data["spaces"]["a1b2c3d4"]["name"] = "Garden";
  EXPECT_EQ(orvex_aibrief::context_lines(data, "cam000000000001"), exterior);
}

}  // namespace
