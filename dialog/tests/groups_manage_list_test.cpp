// The camera list's management entries without a host: the sort mode, folding every group, the
// grouping preview's lines and the group a new camera joins.
#include "main_fixture.h"

#include "dialog/orvex_groups_ui.h"

#include <QMenu>
#include <QMessageBox>
#include <QSettings>

namespace main_test {
namespace {

constexpr const char* FOLD_KEY = "Groups/collapsed";

class ListManageTest : public MainDialogTest {
 protected:
  void SetUp() override {
    orx::Settings().remove(FOLD_KEY);
    MainDialogTest::SetUp();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !d->_camera_list_loading && !d->_camera_cards.empty(); }, 5000));
    d->_active_cam_timer->stop();  // the tick would reload the scene's own cameras
    d->_all_cameras = {grouped(1, "A", "Living"), grouped(2, "B", "kitchen"), grouped(3, "C", "")};
  }
  void TearDown() override {
    MainDialogTest::TearDown();
    orx::Settings().remove(FOLD_KEY);
  }
  static orx::Json grouped(Handle h, const std::string& name, const std::string& group) {
    orx::Json c = cam(h, name);
    if (!group.empty()) c["group"] = group;
    return c;
  }
  // The entries as a user reads them: "-" a separator, "*" checked, "(off)" disabled.
  static QStringList entries(const QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions())
      out << (a->isSeparator() ? QString("-")
                               : a->text() + (a->isChecked() ? "*" : "") + (a->isEnabled() ? "" : " (off)"));
    return out;
  }
};

TEST_F(ListManageTest, MenuEntriesFollowTheSortModeAndTheScenesGroups) {
  d->_list_sort = "";  // never set: the list is in scene order
  QMenu menu;
  auto actions = d->CameraGroupsMixin::_add_list_manage_actions(&menu);
  EXPECT_EQ(entries(menu), (QStringList{"-", "Sort (off)", "Scene order*", "Name A → Z", "Name Z → A", "-",
                                        "Fold all groups", "Unfold all groups", "Group by name…"}));
  EXPECT_EQ(actions.size(), 6u);
  EXPECT_FALSE(menu.actions().back()->toolTip().isEmpty());

  // Folding all takes in the cameras without a group; unfolding all empties the set.
  actions[3].second();
  EXPECT_EQ(d->CameraGroupsMixin::collapsed_groups(), (std::set<QString>{"", "Living", "kitchen"}));
  EXPECT_EQ(orx::Settings().qt().value(FOLD_KEY).toStringList(), (QStringList{"", "Living", "kitchen"}));
  d->CameraGroupsMixin::collapsed_groups().insert("Gone");
  actions[4].second();
  EXPECT_TRUE(d->CameraGroupsMixin::collapsed_groups().empty());
  EXPECT_FALSE(orx::Settings().contains(FOLD_KEY));

  // Without groups: no fold entries, but grouping by name stays; the check follows the mode.
  d->_all_cameras = {cam(1, "A"), cam(2, "B")};
  d->_list_sort = "za";
  QMenu bare;
  (void)d->CameraGroupsMixin::_add_list_manage_actions(&bare);
  EXPECT_EQ(entries(bare), (QStringList{"-", "Sort (off)", "Scene order", "Name A → Z", "Name Z → A*", "-",
                                        "Group by name…"}));
}

TEST_F(ListManageTest, SortModeChangesOnlyToAnotherKnownModeSavesAndSays) {
  d->_list_sort = "scene";
  d->_set_list_sort("az");
  EXPECT_EQ(d->_list_sort, "az");
  EXPECT_EQ(orx::Settings().get_str("General/list_sort", ""), "az");
  EXPECT_EQ(status(), "List sorted: Name A → Z");
  for (const char* ignored : {"az", "AZ", "name", ""}) {
    d->show_status("before");
    d->_set_list_sort(ignored);
    EXPECT_EQ(d->_list_sort, "az") << ignored;
    EXPECT_EQ(status(), "before") << ignored;
  }
}

TEST_F(ListManageTest, NewCamerasJoinOnlyANamedFilterGroup) {
  const std::pair<std::optional<QString>, QString> cases[] = {
      {std::nullopt, ""}, {QString(""), ""}, {QString("Kitchen"), "Kitchen"}};
  for (const auto& [filter, want] : cases) {
    d->_group_filter = filter;
    EXPECT_EQ(d->_group_for_new_camera(), want);
  }
}

TEST_F(ListManageTest, PreviewListsTwelveGroupsByNameAndThenAnEllipsis) {
  // Groups named G00 .. G<n-1> in reverse list order, of two cameras each, one spelled in capitals.
  auto preview = [&](int n) {
    d->_all_cameras.clear();
    for (int i = n - 1; i >= 0; --i)
      for (int k = 1; k <= 2; ++k) {
        const std::string stem = (i == 5 ? "g" : "G") + std::string(i < 10 ? "0" : "") + std::to_string(i);
        d->_all_cameras.push_back(cam(100 * i + k, stem + "_" + std::to_string(k)));
      }
    QString text, info;
    orx_modal::ScopedAnswers answers({[&](QWidget& w) {
      text = static_cast<QMessageBox&>(w).text();
      info = static_cast<QMessageBox&>(w).informativeText();
      EXPECT_TRUE(orx_modal::click_button(w, "Cancel"));
    }});
    EXPECT_EQ(d->_auto_group_by_name(), 0);
    EXPECT_EQ(answers.taken(), 1);
    return std::make_pair(text, info.split('\n'));
  };
  const auto [text12, lines12] = preview(12);
  EXPECT_EQ(text12, "Make 12 groups for 24 cameras without a group?");
  ASSERT_EQ(lines12.size(), 14);  // 12 groups, an empty line, the note
  EXPECT_EQ(lines12[0], QString::fromUtf8("G00 · 2"));
  EXPECT_EQ(lines12[5], QString::fromUtf8("g05 · 2"));
  EXPECT_EQ(lines12[11], QString::fromUtf8("G11 · 2"));
  EXPECT_EQ(lines12[12], "");

  const auto [text13, lines13] = preview(13);
  ASSERT_EQ(lines13.size(), 15);
  EXPECT_EQ(lines13[11], QString::fromUtf8("G11 · 2"));
  EXPECT_EQ(lines13[12], QString::fromUtf8("…"));
  // Cancelled: no camera got a group.
  for (const orx::Json& c : d->_all_cameras) EXPECT_FALSE(c.contains("group"));
}

}  // namespace
}  // namespace main_test
