// The image-set board in the centre column, on the host-less main dialog with fake AI parts:
// showing and hiding the embedded board, the large board window, tile and set clicks, set
// drops, and the dialog without the AI set module.
#include "viewer_board_fakes.h"

#include <QBoxLayout>

namespace main_test {
namespace {

class BoardTest : public CentreFakesTest {};

TEST_F(BoardTest, TheBoardIsMadeOnceAndTakesThePreviewsPlace) {
  plug_hub();
  d->_center_board_apply(true, "c1");
  auto* board = d->set_board.data();
  ASSERT_TRUE(board);
  EXPECT_TRUE(d->center_board_on());
  EXPECT_EQ(d->opt<QWidget>("set_board"), board);
  auto* row = d->req<QBoxLayout>("preview_row");
  EXPECT_EQ(row->indexOf(board), row->indexOf(d->preview.data()) + 1);
  d->_center_board_apply(true, "c2");
  d->_center_board_apply(false, "");
  EXPECT_FALSE(d->center_board_on());
  d->_center_board_apply(true, "");
  EXPECT_EQ(d->set_board.data(), board);
  EXPECT_EQ(rec.count("make board"), 1);
  // Synced only while it is shown, each time with the hub and the centre's AI id.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"make board", "board sync hub c1", "board sync hub c2", "board sync hub "}));
}

TEST_F(BoardTest, TheWindowOpensOnlyWithAProjectAndIsKeptAndSyncedAlongside) {
  d->_center_board_apply(true, "");
  EXPECT_FALSE(d->center_board_expand());  // no AI project: nothing made, nothing shown
  EXPECT_EQ(rec.count("make window"), 0);

  plug_hub();
  centre_on(1002);
  rec.calls.clear();
  ASSERT_TRUE(d->center_board_expand());
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"make window", "board away", "window sync hub c2", "window fit",
                                                 "window fit"}));
  ASSERT_TRUE(d->set_board_window && d->set_board_window->isVisible());
  EXPECT_TRUE(d->center_board_expand());
  EXPECT_EQ(rec.count("make window"), 1);

  // While the window shows, every apply and refresh syncs it too, with the same id.
  rec.calls.clear();
  d->_center_board_apply(true, "c2");
  d->center_board_refresh();
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"board sync hub c2", "window sync hub c2", "board sync hub c2",
                                                 "window sync hub c2"}));

  // Closing the window (title bar or the away note's back button) brings the board back.
  rec.calls.clear();
  d->set_board_window->close();
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"board back"}));
  d->center_board_expand();
  rec.calls.clear();
  Q_EMIT d->set_board->backAsked();
  EXPECT_FALSE(d->set_board_window->isVisible());
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"board back"}));
  rec.calls.clear();
  d->center_board_collapse();  // window already hidden: only the board
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"board back"}));
}

TEST_F(BoardTest, TileClicksSelectTheCameraAndShowItsVersionOrViewport) {
  plug_hub();
  d->_center_board_apply(true, "");
  give_versions("c1", {1, 2, 3}, 2);
  auto* board = d->set_board.data();
  ASSERT_TRUE(board);
  rec.calls.clear();
  Q_EMIT board->picked("sample-1");
  Q_EMIT board->picked("");
  Q_EMIT board->opened("sample-1");
  EXPECT_TRUE(rec.calls.empty());  // sample cameras and empty ids do nothing, the set focus stays

  Q_EMIT board->picked("c2");
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"focus ", "pick c2"}));

  // A double-click: the camera's current version in the AI view; without versions the viewport.
  centre_on(1001);
  rec.calls.clear();
  Q_EMIT board->opened("c1");
  EXPECT_EQ(rec.count("pick c1"), 1);
  EXPECT_EQ(d->_center_pref, "ai");
  EXPECT_EQ(d->_center_ai_v[1001], 2);
  Q_EMIT board->opened("c2");
  EXPECT_EQ(d->_center_pref, "viewport");
  Q_EMIT board->opened("gone");  // no scene camera: stops after the pick
  EXPECT_EQ(d->_center_pref, "viewport");
}

TEST_F(BoardTest, SetClicksPickTheKeyCameraOrASampleSetsFirstSceneMember) {
  plug_hub();
  d->_center_board_apply(true, "");
  auto* board = d->set_board.data();
  hub.sets = Json::array({{{"sid", "s1"}, {"hero", "c1"}, {"members", {"c1", "c2"}}},
                          {{"sid", "s2"}, {"sample", true}, {"hero", "sample-9"}, {"members", {"sample-9", "c2"}}},
                          {{"sid", "s3"}, {"sample", true}, {"hero", "sample-9"}, {"members", {"sample-9", "x"}}}});
  struct Case {
    const char* sid;
    std::vector<std::string> calls;
  };
  const Case cases[] = {{"s1", {"pick c1", "focus s1"}},
                        {"s2", {"pick c2", "focus s2"}},
                        {"s3", {}},  // no member with a scene camera
                        {"gone", {}},
                        {"", {}}};
  for (const Case& c : cases) {
    rec.calls.clear();
    Q_EMIT board->setPicked(c.sid);
    EXPECT_EQ(rec.calls, c.calls) << c.sid;
  }
  EXPECT_TRUE(new_log_lines().empty());

  hub.fail_sets = true;
  Q_EMIT board->setPicked("s1");
  const auto lines = new_log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Board: the set not shown: "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("sets unreadable | second line"), std::string::npos) << lines[0];
}

TEST_F(BoardTest, ACardDroppedOnASetJoinsItAndARefusalIsLogged) {
  d->_on_camera_set_drop(cam(1001, "Hall"), "s1");
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"drop Hall on s1"}));
  fail_drop = true;
  d->_on_camera_set_drop(cam(1001, "Hall"), "s1");
  const auto lines = new_log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Camera column: set drop not done: "), std::string::npos) << lines[0];
}

class NoSetModuleTest : public CentreFakesTest {
 protected:
  orvex_center_links::CenterParts parts() override { return {}; }
};

TEST_F(NoSetModuleTest, TheSetViewFallsBackQuietly) {
  plug_hub();
  centre_on(1001);
  d->center_choose("set");
  d->_center_board_apply(true, "c1");
  EXPECT_FALSE(d->set_board);
  EXPECT_FALSE(d->center_board_expand());
  d->center_board_refresh();
  d->_on_camera_set_drop(cam(1001, "Hall"), "s1");
  EXPECT_EQ(d->preview->mode(), "viewport");
  EXPECT_TRUE(new_log_lines().empty());
}

}  // namespace
}  // namespace main_test
