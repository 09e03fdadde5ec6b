// The workflow state, the contract name lists, and hooks answered by the dialog's own versions.
#include "view_fixture.h"

#include <QSignalSpy>

namespace view_test {
namespace {

namespace h = orvex_host;

TEST_F(ViewTest, WorkflowStateStartsAtItsDefaultsAndResetsOnEveryInit) {
  d->_view_mode = "grid";
  d->_thumbnail_queue.push_back({0, 5});
  d->_selected_cam_handle = 7;
  d->_onboarding_steps.insert("pick");
  h::init_workflow_state(*d);
  EXPECT_EQ(d->_view_mode, "list");
  EXPECT_EQ(d->_list_sort, "scene");
  EXPECT_EQ(d->_list_filter, "all");
  EXPECT_EQ(d->THUMB_MAX_, 30);
  EXPECT_FALSE(d->_selected_cam_handle || d->_multi_anchor || d->_group_filter || d->_active_camera_handle ||
               d->_pending_res_update);
  EXPECT_TRUE(d->_thumbnail_queue.empty());
  EXPECT_TRUE(d->_onboarding_steps.empty());
  EXPECT_EQ(d->_selected_cam_name, "");
  EXPECT_EQ(d->_vis_item_count, 0);
}

TEST(ContractNames, ListsHoldTheirNamesOnceEach) {
  EXPECT_EQ(h::WORKFLOW_STATE.size(), 27u);
  EXPECT_EQ(h::CONTROLLER_STATE.size(), 55u);
  EXPECT_EQ(h::HOST_CONTROLLERS.size(), 7u);
  EXPECT_EQ(h::HOST_TIMERS.size(), 2u);
  EXPECT_EQ(h::HOST_METHODS.size(), 36u);
  EXPECT_EQ(h::VIEW_METHODS.size(), 57u);
  EXPECT_TRUE(h::LEGACY_WIDGETS.empty());
  // 184 distinct names in the union means no name stands in two lists (or twice in one).
  EXPECT_EQ(h::CONTRACT_NAMES().size(), 184u);
  EXPECT_TRUE(h::CONTRACT_NAMES().count("THUMB_MAX_"));
  EXPECT_TRUE(h::CONTRACT_NAMES().count("show_shift_fix"));
}

// A dialog whose group and multi-selection mixins give their own answers.
class WinnerDialog : public TestViewDialog {
 public:
  QString group_header_label(const QString& g) override { return g.isEmpty() ? QStringLiteral("No group") : g.toUpper(); }
  QString group_color_hex(const QString& g) override { return g == "a" ? QStringLiteral("#e5534b") : QString(); }
  std::set<QString> collapsed_groups() override { return {QStringLiteral("b")}; }
  std::optional<bool> _multi_state(std::optional<Handle> handle) override { return handle == 2; }
  std::optional<QString> group_batch_tip() override { return QStringLiteral("Tick the group"); }
  void _on_camera_group_drop(const orx::Json&, const QString& g) override { calls.push_back("group_drop:" + g.toStdString()); }
  void _on_camera_set_drop(const orx::Json&, const QString& sid) override { calls.push_back("set_drop:" + sid.toStdString()); }
  void _on_camera_card_multi(const orx::Json&, const QString& m) override { calls.push_back("multi:" + m.toStdString()); }
  void _multi_plain_pick(const orx::Json&) override { calls.push_back("plain_pick"); }
  void _on_group_header_toggled(const QString& g) override { calls.push_back("header_toggled:" + g.toStdString()); }
  void _on_group_batch_toggled(const QString& g, bool on) override { calls.push_back("header_batch:" + g.toStdString()); }
  void _on_group_header_context(QContextMenuEvent*, const QString& g) override { calls.push_back("header_context:" + g.toStdString()); }
};

TEST(ViewHooks, EachHookAnswersWithTheDialogsOwnVersion) {
  WinnerDialog d;
  d._all_cameras = {cam(1, "A1", "a"), cam(2, "B1", "b")};
  d.rebuild_card_area("list");
  auto* c1 = d.add_camera_card(d._all_cameras[0], {}, "list");
  auto* c2 = d.add_camera_card(d._all_cameras[1], {}, "list");
  d._camera_cards.set(1, c1);
  d._camera_cards.set(2, c2);
  d.sync_group_headers();
  auto* ha = d._group_headers.find("a")->data();
  auto* hb = d._group_headers.find("b")->data();
  EXPECT_EQ(ha->label_text, "A");                  // group_header_label
  EXPECT_EQ(ha->color(), "#e5534b");               // group_color_hex
  EXPECT_EQ(c1->_group_color, "#e5534b");
  EXPECT_TRUE(c2->isHidden());                      // collapsed_groups
  EXPECT_TRUE(hb->is_collapsed());
  EXPECT_EQ(c2->multi(), std::optional<bool>(true));  // _multi_state
  EXPECT_EQ(c1->multi(), std::optional<bool>(false));
  EXPECT_EQ(ha->_batch->toolTip(), "Tick the group");  // group_batch_tip
  d.take_calls();
  Q_EMIT c1->groupDropRequested(c1->_payload, "b");
  Q_EMIT c1->setDropRequested(c1->_payload, "s1");
  Q_EMIT c1->multiPicked(c1->_payload, "shift");
  Q_EMIT c1->clicked(c1->_payload);
  Q_EMIT ha->toggled("a");
  Q_EMIT ha->batchToggled("a", true);
  Q_EMIT ha->contextRequested(nullptr, "a");
  EXPECT_EQ(d.take_calls(), (std::vector<std::string>{"group_drop:b", "set_drop:s1", "multi:shift", "picked:A1",
                                                      "plain_pick", "header_toggled:a", "header_batch:a",
                                                      "header_context:a"}));
}

TEST(ViewHooks, FindViewWalksUpToTheDialog) {
  TestViewDialog d;
  EXPECT_EQ(h::find_view(d.opt<QWidget>("status_lbl")), &d);
  QWidget loose;
  EXPECT_EQ(h::find_view(&loose), nullptr);
}

}  // namespace
}  // namespace view_test
