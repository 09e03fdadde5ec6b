// The AI edit mode and the comments box in the centre column, on the host-less main dialog
// with fake AI parts: building the edit mode, the edit mode holding the centre, the region
// outline, the comments box taking the note's place and its send and edit callbacks.
#include "viewer_board_fakes.h"

#include "widgets/orvex_widgets.h"

#include <QPlainTextEdit>

namespace main_test {
namespace {

class EditTest : public CentreFakesTest {
 protected:
  orvex_center_links::CenterParts parts() override {
    orvex_center_links::CenterParts p = CentreFakesTest::parts();
    p.edit_build = [this](orvex_host::LegacyWidgetView& host, QVBoxLayout& layout) {
      rec.add("edit build");
      if (fail_build) throw orx::RuntimeError("no canvas\nat build");
      auto* panel = new QWidget(host.dialog_widget());
      layout.addWidget(panel);
      host.ui["edit_panel"] = panel;
    };
    p.edit_follow = [this](orvex_host::LegacyWidgetView&, std::optional<Handle> h, const std::string& cam_id,
                           const QString& kind, long long v) {
      if (fail_follow) throw orx::RuntimeError("follow failed");
      rec.add("edit follow " + cam_id + " " + kind.toStdString() + " " + std::to_string(v));
      return holding;
    };
    p.edit_on = [this](orvex_host::LegacyWidgetView&) { return edit_on; };
    p.edit_holds = [this](orvex_host::LegacyWidgetView&, std::optional<Handle>, long long newest) {
      rec.add("edit holds " + std::to_string(newest));
      return true;
    };
    p.edit_from_comments = [this](orvex_host::LegacyWidgetView&, const std::string& text) {
      rec.add("edit from " + text);
      return true;
    };
    return p;
  }
  void SetUp() override {
    CentreFakesTest::SetUp();
    plug_hub();
    give_versions("c1", {1, 2});
    centre_on(1001);
    d->show();
  }
  // Shows the note panel, where the comments box lives, as the three-column layout does.
  void show_note_panel() {
    for (QWidget* p = w<QWidget>("w_note"); p && p != d.get(); p = p->parentWidget()) p->show();
  }
  bool fail_build = false, fail_follow = false, holding = false, edit_on = false;
};

TEST_F(EditTest, TheEditModeIsBuiltOnceWithTheCentreColumn) {
  EXPECT_EQ(rec.count("edit build"), 1);
  EXPECT_TRUE(d->member("edit_panel"));
}

TEST_F(EditTest, TheEditModeHoldingTheCentreHidesTheViewBar) {
  d->center_choose("ai");
  EXPECT_FALSE(d->view_bar->isHidden());
  EXPECT_EQ(rec.calls.back(), "edit follow c1 ai 2");
  holding = true;
  d->center_choose("viewport");
  EXPECT_EQ(rec.calls.back(), "edit follow c1 viewport 0");
  EXPECT_TRUE(d->view_bar->isHidden());
  holding = false;
  fail_follow = true;
  d->center_sync();
  EXPECT_FALSE(d->view_bar->isHidden());  // a failing edit mode never holds the centre
  const auto lines = new_log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Sửa ảnh: edit mode not updated: "), std::string::npos) << lines[0];
}

TEST_F(EditTest, HoldsAsksTheEditModeOnlyWhileItIsOn) {
  EXPECT_FALSE(d->_center_edit_holds(1001, 3));
  EXPECT_EQ(rec.count("edit holds"), 0);
  edit_on = true;
  EXPECT_TRUE(d->_center_edit_holds(1001, 3));
  EXPECT_EQ(rec.calls.back(), "edit holds 3");
}

TEST_F(EditTest, RegionOutlineOnlyForARegionEditedVersion) {
  hub.masks["c1/2"] = "/masks/c1_v2.png";
  struct Case {
    std::string cam_id;
    long long v;
    QString path;
  };
  for (const Case& c : {Case{"c1", 2, "/masks/c1_v2.png"}, Case{"c1", 1, ""}, Case{"c1", 0, ""}, Case{"", 2, ""}}) {
    d->_center_region(c.cam_id, c.v);
    EXPECT_EQ(d->preview->region_path(), c.path) << c.cam_id << " v" << c.v;
  }
  hub.fail_mask = true;
  d->_center_region("c1", 2);
  EXPECT_TRUE(d->preview->region_path().isEmpty());
  const auto lines = new_log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Sửa ảnh: region not read: "), std::string::npos) << lines[0];
}

TEST_F(EditTest, CommentsTakeTheNotesPlaceWhileAnAiVersionShows) {
  auto* title = w<QWidget>("lbl_note_title");
  auto* note = w<QWidget>("txt_note");
  d->_center_comments("c1", 2);
  ASSERT_TRUE(comments);
  EXPECT_TRUE(comments->edit) << "the edit mode exists: the box offers its edit button";
  EXPECT_FALSE(comments->isHidden());
  EXPECT_TRUE(title->isHidden());
  EXPECT_TRUE(note->isHidden());
  EXPECT_EQ(comments->parentWidget(), w<QWidget>("w_note"));
  d->_center_comments("c1", 1);  // another version: retargeted, nothing else changes
  d->_center_comments("", 0);
  EXPECT_TRUE(comments->isHidden());
  EXPECT_FALSE(title->isHidden());
  EXPECT_FALSE(note->isHidden());
  EXPECT_EQ(rec.count("make comments"), 1);
  EXPECT_EQ(std::vector<std::string>(rec.calls.end() - 3, rec.calls.end()),
            (std::vector<std::string>{"comments target c1 2", "comments target c1 1", "comments flush"}));

  EXPECT_EQ(comments->edit("fix the sky"), true);
  EXPECT_EQ(rec.calls.back(), "edit from fix the sky");
}

TEST_F(EditTest, CommentsGoOnlyIntoTheCentreCamerasPrompt) {
  prompt.shows = 1002;
  EXPECT_EQ(d->_comments_send("warmer"), "other");
  prompt.shows = 1001;
  EXPECT_EQ(d->_comments_send("warmer"), "added");
  EXPECT_EQ(rec.count("append"), 1);
  no_prompt = true;
  EXPECT_EQ(d->_comments_send("warmer"), "empty");
}

TEST_F(EditTest, FocusingCommentsShowsTheVersionAndAnswersWhetherTheBoxShows) {
  EXPECT_FALSE(d->center_comments_focus(1)) << "the note panel is hidden: the box does not show";
  show_note_panel();
  EXPECT_TRUE(d->center_comments_focus(1));
  EXPECT_EQ(d->_center_ai_v[1001], 1);
  EXPECT_EQ(rec.calls.back(), "comments focus");
  std::filesystem::remove(dir.path("cameras/c1/v2.png"));
  EXPECT_FALSE(d->center_comments_focus(2));  // the image did not load: no comments show
}

class BrokenEditTest : public EditTest {
 protected:
  void SetUp() override {
    fail_build = true;
    EditTest::SetUp();
  }
};

TEST_F(BrokenEditTest, AFailedBuildIsLoggedAndTheCentreWorksWithoutEditMode) {
  EXPECT_FALSE(d->member("edit_panel"));
  const std::string text = log_text();
  EXPECT_NE(text.find("Sửa ảnh: not built: "), std::string::npos);
  EXPECT_NE(text.find("no canvas | at build"), std::string::npos);
  EXPECT_FALSE(d->_center_edit(1001, "c1", "ai", 2));
  EXPECT_EQ(rec.count("edit follow"), 0);
  d->_center_comments("c1", 2);
  ASSERT_TRUE(comments);
  EXPECT_FALSE(comments->edit) << "no edit mode: no edit button";
}

class NoAiPartsTest : public CentreFakesTest {
 protected:
  orvex_center_links::CenterParts parts() override { return {}; }
};

TEST_F(NoAiPartsTest, WithoutTheModulesThereIsNoEditModeNoCommentsAndNoLogLine) {
  plug_hub();
  give_versions("c1", {1});
  centre_on(1001);
  d->center_choose("ai");
  EXPECT_EQ(d->view_bar->current(), "ai");
  EXPECT_FALSE(d->member("edit_panel"));
  EXPECT_FALSE(d->comments_box);
  EXPECT_FALSE(d->_center_edit_holds(1001, 2));
  EXPECT_FALSE(d->center_comments_focus(1));
  EXPECT_TRUE(new_log_lines().empty());
}

}  // namespace
}  // namespace main_test
