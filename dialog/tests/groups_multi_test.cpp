// The multi-selection of camera cards on the main dialog, host-less: modified clicks, the card
// order the clicks range over, the cameras an action applies to, and a pick dropped on a group.
#include "main_fixture.h"

#include <QLayout>

namespace main_test {
namespace {

using Handles = std::vector<Handle>;

class MultiSelectTest : public MainDialogTest {
 protected:
  void SetUp() override {
    MainDialogTest::SetUp();
    // The first fill of the list has run; the test's records replace the scene's.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !d->_camera_list_loading && !d->_camera_cards.empty(); }, 5000));
    d->_active_cam_timer->stop();  // the tick would reload the scene's own cameras
    d->_all_cameras.clear();
    for (Handle h = 1; h <= 6; ++h) d->_all_cameras.push_back(cam(h, "C" + std::to_string(h)));
  }
};

TEST_F(MultiSelectTest, ModifiedClicks) {
  const std::optional<Handle> none;
  struct Case {
    const char* what;
    std::optional<Handle> selected;
    Handles picked;
    std::optional<Handle> anchor;
    Handle clicked;
    const char* mode;
    Handles order;
    Handles want;
    std::optional<Handle> want_anchor;
  };
  const Handles all{1, 2, 3, 4};
  const Case cases[] = {
      {"ctrl on a second card seeds the selected camera", 1, {}, none, 2, "ctrl", all, {1, 2}, 2},
      {"ctrl on the selected card itself", 1, {}, none, 1, "ctrl", all, {1}, 1},
      {"ctrl without a selection", none, {}, none, 3, "ctrl", all, {3}, 3},
      {"ctrl adds at the end", 1, {1, 2}, 2, 4, "ctrl", all, {1, 2, 4}, 4},
      {"ctrl removes a member", 1, {1, 2, 4}, 4, 2, "ctrl", all, {1, 4}, 2},
      {"ctrl removes the last member", 1, {2}, 2, 2, "ctrl", all, {}, none},
      {"ctrl drops cameras gone from the scene", 1, {1, 99}, 1, 2, "ctrl", all, {1, 2}, 2},
      {"shift ranges down from the selected camera", 1, {}, none, 4, "shift", all, {1, 2, 3, 4}, 1},
      {"shift ranges up from the selected camera", 3, {}, none, 1, "shift", all, {1, 2, 3}, 3},
      {"shift keeps its anchor", 1, {1, 2, 3, 4}, 1, 2, "shift", all, {1, 2}, 1},
      {"shift from an anchor whose card is folded away", 2, {5}, 5, 4, "shift", all, {2, 3, 4}, 2},
      {"shift with neither anchor nor selection in the order", 6, {5}, 5, 3, "shift", all, {3}, 3},
      {"shift on a card outside the order", 1, {}, 1, 5, "shift", all, {5}, 1},
      {"shift follows the order given, not the handles", 4, {}, none, 2, "shift", {4, 1, 3, 2}, {4, 1, 3, 2}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d->_selected_cam_handle = c.selected;
    d->_multi_sel = c.picked;
    d->_multi_anchor = c.anchor;
    d->_multi_click(c.clicked, c.mode, c.order);
    EXPECT_EQ(d->_multi_list(), c.want);
    EXPECT_EQ(d->_multi_anchor, c.want_anchor);
    if (c.want.empty()) EXPECT_TRUE(status().startsWith("Nothing chosen now")) << status().toStdString();
    else EXPECT_TRUE(status().startsWith(QString("%1 camera").arg(c.want.size()))) << status().toStdString();
  }
  // No handle changes nothing.
  d->_multi_sel = {1, 2};
  d->_multi_click(std::nullopt, "ctrl", all);
  EXPECT_EQ(d->_multi_sel, (Handles{1, 2}));
}

TEST_F(MultiSelectTest, ScopeOfAnActionAndCardStates) {
  d->_multi_sel = {2, 99, 3};  // 99 has left the scene
  EXPECT_EQ(d->_multi_list(), (Handles{2, 3}));
  EXPECT_EQ(d->_multi_for(3), (Handles{2, 3}));
  EXPECT_EQ(d->_multi_for(5), (Handles{5}));
  EXPECT_EQ(d->_multi_for(99), (Handles{99}));
  EXPECT_EQ(d->_multi_state(2), true);
  EXPECT_EQ(d->_multi_state(5), false);

  const std::vector<orx::Json> picked = d->_multi_cams_for(cam(3, "C3"));
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[0]["name"], "C2");
  // Alone, the record comes back as it was passed, not the listed one.
  const orx::Json own = cam(5, "as passed");
  EXPECT_EQ(d->_multi_cams_for(own), std::vector<orx::Json>{own});

  EXPECT_TRUE(d->_multi_clear());
  EXPECT_EQ(d->_multi_state(2), std::nullopt);
  EXPECT_FALSE(d->_multi_clear());
}

TEST_F(MultiSelectTest, CardOrderLeavesOutHeadersFoldedAndStaleCards) {
  // Cards built by the list's own factory: G1 {1, 2}, no group {3}, G2 {4, 5} folded.
  d->_all_cameras[0]["group"] = "G1";
  d->_all_cameras[1]["group"] = "G1";
  d->_all_cameras[3]["group"] = "G2";
  d->_all_cameras[4]["group"] = "G2";
  d->_all_cameras.pop_back();
  d->_collapsed_groups = std::set<QString>{"G2"};
  d->rebuild_card_area("list");
  d->_camera_cards.clear();
  for (const orx::Json& c : d->_all_cameras)
    d->_camera_cards.set(*orvex_host::handle_of(c), d->add_camera_card(c, QString(), "list"));
  d->sync_group_headers();
  EXPECT_EQ(d->_multi_card_order(), (Handles{1, 2, 3}));

  // A card that left the map (its camera moved) stays in the layout until it is deleted.
  d->_camera_cards.erase(2);
  EXPECT_EQ(d->_multi_card_order(), (Handles{1, 3}));
  d->_multi_sel = {1, 3};
  d->_multi_restyle();
  EXPECT_EQ(d->_camera_cards.find(3)->data()->multi(), true);
  EXPECT_EQ(d->_camera_cards.find(4)->data()->multi(), false);
  d->_multi_plain_pick(nullptr);
  EXPECT_EQ(d->_camera_cards.find(1)->data()->multi(), std::nullopt);
}

TEST_F(MultiSelectTest, PickDroppedOnAGroupMovesOnlyTheOthersWithOneSummary) {
  d->_all_cameras[0]["group"] = "G";
  std::vector<orx::Json> three(d->_all_cameras.begin(), d->_all_cameras.begin() + 3);
  const long long before = d->_refresh_gen;
  EXPECT_EQ(d->_multi_group_drop(three, QString("G")), 2);
  EXPECT_EQ(status().toStdString(), "2 cameras moved to group G");
  EXPECT_EQ(d->_refresh_gen, before + 1);  // one rebuild for the whole pick

  // All already there: nothing saved, nothing rebuilt.
  for (auto& c : three) c["group"] = "G";
  d->_pending_refresh_status.reset();
  EXPECT_EQ(d->_multi_group_drop(three, QString("G")), 0);
  EXPECT_EQ(status().toStdString(), "The 3 chosen cameras are already in group G: nothing changed");
  EXPECT_FALSE(d->_pending_refresh_status);
  EXPECT_EQ(d->_refresh_gen, before + 1);

  // The empty group moves them out; when none has a group the summary names "No group".
  EXPECT_EQ(d->_multi_group_drop(three, std::nullopt), 3);
  EXPECT_EQ(status().toStdString(), "3 cameras removed from their group");
  for (auto& c : three) c.erase("group");
  EXPECT_EQ(d->_multi_group_drop(three, QString()), 0);
  EXPECT_EQ(status().toStdString(), "The 3 chosen cameras are already in group No group: nothing changed");
}

}  // namespace
}  // namespace main_test
