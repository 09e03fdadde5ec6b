// Room clauses of free texts, the brief's room moves and the own-room cut of a project text.
#include "aiproject_test_util.h"
#include "core/orx_text.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;

std::string nfd(const std::string& s) {
  return QString::fromStdString(s).normalized(QString::NormalizationForm_D).toStdString();
}

struct ClauseCase {
  std::string text;
  std::vector<std::string> targets;
  std::string rest;
  std::vector<AddressedClause> clauses;
};

TEST(RoomClauses, FindRoomClauses) {
  const std::vector<ClauseCase> cases = {
      {"Phòng ngủ: cảnh buổi tối, thảm len", {}, "", {{"Phòng ngủ", "cảnh buổi tối, thảm len", "Phòng ngủ: cảnh buổi tối, thảm len"}}},
      {"Tone chung hiện đại. Phòng ngủ thì dùng thảm len.", {}, "Tone chung hiện đại.",
       {{"Phòng ngủ", "dùng thảm len", "Phòng ngủ thì dùng thảm len."}}},
      // A sentence without a head continues the clause before it, joined with ". ".
      {"Phòng ngủ: thảm xám; rèm dày.", {}, "", {{"Phòng ngủ", "thảm xám. rèm dày", "Phòng ngủ: thảm xám; rèm dày."}}},
      // A clause never continues onto the next line; two heads on one line make two clauses.
      {"Bếp: đá trắng.\nTường sơn trắng.", {}, "Tường sơn trắng.", {{"Bếp", "đá trắng", "Bếp: đá trắng."}}},
      {"Bedroom: oak. Kitchen: marble.", {}, "", {{"Bedroom", "oak", "Bedroom: oak."}, {"Kitchen", "marble", "Kitchen: marble."}}},
      {"Sàn gỗ cho phòng ngủ: đẹp.", {}, "Sàn gỗ cho phòng ngủ: đẹp.", {}},
      {"Bedroom – oak floor", {}, "", {{"Bedroom", "oak floor", "Bedroom – oak floor"}}},
      {"Bedroom - oak floor", {}, "", {{"Bedroom", "oak floor", "Bedroom - oak floor"}}},
      {"Bedroom-oak floor", {}, "Bedroom-oak floor", {}},
      // Heads: a note label, too many words, too short, too long; a set name as target.
      {"Ghi chú: giữ nguyên. Phòng ngủ: len", {}, "Ghi chú: giữ nguyên.", {{"Phòng ngủ", "len", "Phòng ngủ: len"}}},
      {"Phòng ngủ: len. Ghi chú: mềm", {}, "", {{"Phòng ngủ", "len. Ghi chú: mềm", "Phòng ngủ: len. Ghi chú: mềm"}}},
      {"phong khach rong sang: da", {}, "", {{"phong khach rong sang", "da", "phong khach rong sang: da"}}},
      {"phong khach rong lon sang: da", {}, "phong khach rong lon sang: da", {}},
      {"phong khach rat rong va sang: da", {}, "phong khach rat rong va sang: da", {}},
      {"A: x", {}, "A: x", {}},
      {"Căn hộ A: sàn gỗ", {"Căn hộ A"}, "", {{"Căn hộ A", "sàn gỗ", "Căn hộ A: sàn gỗ"}}},
      {"Căn hộ A: sàn gỗ", {}, "Căn hộ A: sàn gỗ", {}},
      {"", {}, "", {}},
      {"  Một.   Hai.\n\n\tBa  ", {}, "Một. Hai.\nBa", {}},
      {"Bếp: a\x0b" "b\xe2\x80\xa8" "Bếp: c", {}, "b", {{"Bếp", "a", "Bếp: a"}, {"Bếp", "c", "Bếp: c"}}},
  };
  for (const ClauseCase& c : cases) {
    auto [rest, clauses] = find_room_clauses(Json(c.text), c.targets);
    EXPECT_EQ(rest, c.rest) << c.text;
    EXPECT_EQ(clauses, c.clauses) << c.text;
  }
  // A head over 40 characters is no head.
  const std::string long_head = "phong khach " + std::string(30, 'x');
  EXPECT_TRUE(find_room_clauses(Json(long_head + ": da")).second.empty());
  EXPECT_TRUE(find_room_clauses(Json(nullptr)).second.empty());
}

TEST(RoomClauses, DecomposedTextReadsAsComposed) {
  auto [rest, clauses] = find_room_clauses(Json(nfd("Tone chung. Phòng ngủ thì dùng thảm len.")));
  EXPECT_EQ(rest, "Tone chung.");
  ASSERT_EQ(clauses.size(), 1u);
  EXPECT_EQ(clauses[0].room, "Phòng ngủ");
  EXPECT_EQ(split_room_clause(Json(nfd("cảnh buổi tối, thảm len"))), std::make_pair(std::string("Thảm len"), std::string("Cảnh buổi tối")));
  EXPECT_TRUE(says_light(Json(nfd("ánh sáng vàng"))));
}

TEST(RoomClauses, SplitRoomClause) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"cảnh buổi tối, thảm len", "Thảm len", "Cảnh buổi tối"},
      {"gỗ sồi, đèn vàng 3000K", "Gỗ sồi", "Đèn vàng 3000K"},
      {"oak floor; white walls", "Oak floor, white walls", ""},
      {"", "", ""},
      {"bàn 1.5 m, kệ 2.0m. Evening light", "Bàn 1.5 m, kệ 2.0m", "Evening light"},
      {"sunlight from the west", "", "Sunlight from the west"},
  };
  for (const auto& [body, materials, light] : cases)
    EXPECT_EQ(split_room_clause(Json(body)), std::make_pair(materials, light)) << body;
  EXPECT_EQ(orx::cp_len(split_room_clause(Json(std::string(400, 'x'))).first), ROOM_MOVE_TEXT_MAX);
  EXPECT_FALSE(says_light(Json("delight")));  // "light" must start a word
  EXPECT_TRUE(says_light(Json("3000 K")));
  EXPECT_FALSE(says_light(Json(nullptr)));
}

TEST(RoomMoves, SameRoom) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"Phòng ngủ 1", "Bedroom 01", true}, {"Phòng ngủ 1", "Phòng ngủ 2", false}, {"Phòng ngủ", "Phòng ngủ 2", true},
      {"Căn hộ A", "căn hộ a", true},      {"", "", false},                       {"Bếp", "Bedroom", false},
      {"Phòng ngủ 0", "Phòng ngủ 3", true},
  };
  for (const auto& [a, b, same] : cases) EXPECT_EQ(_same_room(Json(a), Json(b)), same) << a << " / " << b;
}

Json move(const std::string& room, const std::string& materials, const std::string& by = "ai", bool pending = false) {
  Json raw{{"room", room}, {"materials", materials}, {"by", by}};
  if (pending) raw["pending"] = true;
  return *_clean_move(raw);
}

TEST(RoomMoves, RuleMovesFromInputs) {
  const std::string sentence = "Phòng ngủ: cảnh buổi tối, thảm len";
  const std::vector<Json> moves = rule_moves(Json{{"materials", sentence}});
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(aiproject_test::ordered(moves[0]),
            aiproject_test::ordered(Json{{"id", _move_id("Phòng ngủ", "Thảm len", "Cảnh buổi tối")},
                                         {"room", "Phòng ngủ"},
                                         {"materials", "Thảm len"},
                                         {"light", "Cảnh buổi tối"},
                                         {"src", "materials"},
                                         {"quote", sentence},
                                         {"by", "rule"}}));
  const std::vector<Json> twice = rule_moves(Json{{"materials", sentence}, {"extra", sentence}, {"building", "Bếp: đá"}});
  ASSERT_EQ(twice.size(), 1u);
  EXPECT_EQ(twice[0]["src"], "extra");
  EXPECT_TRUE(rule_moves(nullptr).empty());
}

TEST(RoomMoves, RefreshMerge) {
  Json data = J(R"({"brief": {"inputs": {"materials": "Phòng ngủ 1: thảm len. Bếp: đá trắng"}, "moves": [], "moves_kept": []}})");
  _refresh_moves(data);
  ASSERT_EQ(data["brief"]["moves"].size(), 2u);
  const std::string kitchen = data["brief"]["moves"][1]["id"];

  // Kept ids are not offered again; a pending move stays even when kept.
  Json pending = move("Bếp", "đá đen", "ai", true);
  data["brief"]["moves"] = Json::array({pending});
  data["brief"]["moves_kept"] = Json::array({kitchen, pending["id"]});
  _refresh_moves(data);
  ASSERT_EQ(data["brief"]["moves"].size(), 2u);
  EXPECT_EQ(data["brief"]["moves"][0]["id"], pending["id"]);
  EXPECT_EQ(data["brief"]["moves"][1]["room"], "Phòng ngủ 1");

  // An AI move for the same room holds the rule move back; another numbered room does not.
  data["brief"]["moves_kept"] = Json::array();
  data["brief"]["moves"] = Json::array();
  const Json ai_bedroom = Json::array({move("Bedroom", "sàn gỗ")});
  _refresh_moves(data, &ai_bedroom);
  EXPECT_EQ(data["brief"]["moves"].size(), 2u);  // the AI move and the kitchen rule move
  EXPECT_EQ(data["brief"]["moves"][0]["room"], "Bedroom");
  EXPECT_EQ(data["brief"]["moves"][1]["room"], "Bếp");
  const Json ai_second = Json::array({move("Phòng ngủ 2", "sàn gỗ")});
  _refresh_moves(data, &ai_second);
  EXPECT_EQ(data["brief"]["moves"].size(), 3u);

  // Left out, the stored AI moves stay; an empty list drops them.
  _refresh_moves(data);
  EXPECT_EQ(data["brief"]["moves"][0]["room"], "Phòng ngủ 2");
  const Json none = Json::array();
  _refresh_moves(data, &none);
  EXPECT_EQ(data["brief"]["moves"].size(), 2u);
  EXPECT_EQ(data["brief"]["moves"][0]["by"], "rule");
}

TEST(RoomMoves, CapKeepsPendingFirst) {
  Json data = J(R"({"brief": {"inputs": {"extra": "Bếp: đá"}, "moves": [], "moves_kept": []}})");
  Json ai = Json::array();
  for (int i = 0; i < 3; ++i) data["brief"]["moves"].push_back(move("Phòng " + std::to_string(i), "gỗ", "ai", true));
  for (int i = 0; i < 10; ++i) ai.push_back(move("Kho " + std::to_string(i), "gạch"));
  _refresh_moves(data, &ai);
  const Json& moves = data["brief"]["moves"];
  ASSERT_EQ(moves.size(), ROOM_MOVES_MAX);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(moves[i]["pending"], true);
  for (const Json& m : moves) EXPECT_NE(m["by"], "rule");  // the cap cuts rule moves first
}

TEST(RoomMoves, CleanerRebuildsAndIsStable) {
  using aiproject_test::stored_project;
  const Json raw = stored_project(J(R"({"brief": {"inputs": {"materials": "Sàn gỗ. Phòng ngủ: thảm len"}},
      "suggest": [{"owner": "x", "aspect": "light", "key": "k", "items": [{"text": "Warm", "label": "w"}], "at": 5}],
      "spaces": {"0000000a": {"name": "A"}, "0000000b": {"name": "B"}},
      "cameras": {"aaaaaaaaaaaaaaaa": {"name": "a", "folder": "a", "room": "0000000a"},
                  "bbbbbbbbbbbbbbbb": {"name": "b", "folder": "b", "room": "0000000b"}},
      "join_skip": ["0000000b|0000000a", "0000000a|0000000b", "0000000a|gone"]})"));
  const Json once = *clean_project(raw);
  ASSERT_EQ(once["brief"]["moves"].size(), 1u);
  EXPECT_EQ(once["brief"]["moves"][0]["materials"], "Thảm len");
  EXPECT_EQ(once["join_skip"], Json::array({"0000000a|0000000b"}));
  EXPECT_EQ(aiproject_test::ordered(*clean_project(once)), aiproject_test::ordered(once));
}

TEST(OwnRoomText, CutsToTheCamerasRoom) {
  const std::string text = "Sàn gỗ sồi toàn nhà. Phòng ngủ: thảm len, rèm dày. Phòng khách: đá marble.";
  Json data = J(R"({"spaces": {"00000001": {"name": "Phòng ngủ"}, "00000002": {"name": "Phòng khách"},
      "00000003": {"name": ""}, "00000004": {"name": "Tầng 2"}, "00000005": {"name": "Căn hộ A"}},
    "cameras": {"c1": {"name": "x", "room": "00000001"}, "c2": {"name": "y", "room": "00000002"},
      "c3": {"name": "Bedroom 2", "room": ""}, "c4": {"name": "View 3", "room": ""},
      "c5": {"name": "Living 1", "room": "00000003"}, "c6": {"name": "Kitchen A", "room": "00000003"},
      "c7": {"name": "Bedroom", "room": "00000004"}, "c8": {"name": "x", "room": "00000005"}}})");
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"c1", text, "Sàn gỗ sồi toàn nhà; thảm len, rèm dày"},
      {"c2", text, "Sàn gỗ sồi toàn nhà; đá marble"},
      {"c3", text, "Sàn gỗ sồi toàn nhà; thảm len, rèm dày"},
      {"c4", text, "Sàn gỗ sồi toàn nhà"},
      {"c7", text, "Sàn gỗ sồi toàn nhà; thảm len, rèm dày"},  // "Tầng 2" names no room: the label decides
      {"c5", "Phòng bếp: đá. Phòng khách: gỗ. Phòng ngủ: len", "đá; gỗ"},
      {"c8", "Chung. Căn hộ A: sàn gỗ", "Chung; sàn gỗ"},
      {"c1", "Chung. Căn hộ A: sàn gỗ", "Chung"},
      {"c2", "Phòng ngủ: thảm len", ""},
      {"c1", "  Không có đầu phòng.\n  ", "  Không có đầu phòng.\n  "},
      {"", text, "Sàn gỗ sồi toàn nhà"},
      {"gone", text, "Sàn gỗ sồi toàn nhà"},
      {"c1", "Tone chung hiện đại. Phòng ngủ: len", "Tone chung hiện đại; len"},
  };
  for (const auto& [cam, t, want] : cases) EXPECT_EQ(own_room_text(data, cam, Json(t)), want) << cam << ": " << t;
  EXPECT_EQ(own_room_text(data, "c1", Json(nfd(text))), "Sàn gỗ sồi toàn nhà; thảm len, rèm dày");
  EXPECT_EQ(own_room_text(data, "c1", Json(nullptr)), "");
  EXPECT_EQ(_room_of(data, "c5"), std::make_pair(std::string("living + kitchen"), std::string("Living 1")));
}

}  // namespace
