// The post preset panel without the host: its empty state, how it shows a camera's record, and
// its actions answered through the file dialog seam (saves write nothing and merge the update).
#include "dialog/orvex_post_ui.h"
#include "testsupport/test_files.h"
#include "view_fixture.h"

#include <QLabel>
#include <QPushButton>

namespace view_test {
namespace {

using orvex_post_ui::PostPresetPanel;
using orx::Json;

class PostPanelTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    panel = std::make_unique<PostPresetPanel>(*d);
    d->detail_layout->addWidget(panel->build_section());
  }
  void TearDown() override {
    panel.reset();
    d.reset();
  }
  QString status() { return w<QLabel>("status_lbl")->text(); }

  std::unique_ptr<PostPresetPanel> panel;
};

const Json BOTH = {{"post_override", true},       {"post_renderer", "corona"},
                   {"post_name", "look.conf"},    {"post_data", "float colorMap.exposure = 1\n"},
                   {"post_lm_name", "mix.conf"}, {"post_lm_data", "float colorMap.lightmix.a = 1\n"}};

TEST_F(PostPanelTest, EmptyStateAfterBuild) {
  auto& p = *panel;
  EXPECT_FALSE(p.section->is_expanded());
  EXPECT_FALSE(p.sw->isChecked());
  for (QLabel* name : {p.lbl_vfb_name.data(), p.lbl_lm_name.data()}) {
    EXPECT_EQ(name->text(), "none");
    EXPECT_TRUE(name->toolTip().isEmpty());
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
  }
  EXPECT_TRUE(p.btn_vfb_clear->isHidden());
  EXPECT_TRUE(p.btn_lm_clear->isHidden());
  EXPECT_EQ(p.lbl_state->text(), "Uses the shared settings");
  EXPECT_TRUE(p.lbl_note->isHidden());
  EXPECT_EQ(p.section->_summary, "as the scene");
  EXPECT_EQ(p.btn_load->text(), "Load file…");
}

TEST_F(PostPanelTest, ShowsACameraAndItsSummary) {
  Json data = BOTH;
  data["post_name"] = "<b>a&b</b>.conf";
  data["post_lm_data"] = "";  // a name without stored text offers no clear button
  panel->show_camera(3, data);
  EXPECT_TRUE(panel->sw->isChecked());
  EXPECT_EQ(panel->lbl_vfb_name->text(), "<b>a&b</b>.conf");
  EXPECT_EQ(panel->lbl_vfb_name->toolTip(), "<qt>&lt;b&gt;a&amp;b&lt;/b&gt;.conf</qt>");
  EXPECT_FALSE(panel->btn_vfb_clear->isHidden());
  EXPECT_TRUE(panel->btn_lm_clear->isHidden());
  EXPECT_EQ(panel->lbl_state->text(), "Own post (Corona)");
  // Corona LightMix note needs stored LightMix text; without the host no renderer mismatch.
  EXPECT_TRUE(panel->lbl_note->isHidden());
  panel->show_camera(3, BOTH);
  EXPECT_EQ(panel->lbl_note->text(), "Corona: LightMix shows in the VFB and the LightMix Render Element; the main "
                                     "saved image stays as rendered.");

  struct Case {
    Json data;
    const char* summary;
  };
  const Case cases[] = {
      {BOTH, "own · look.conf + mix.conf"},
      {{{"post_override", true}, {"post_lm_name", "mix.conf"}}, "own · mix.conf"},
      {{{"post_override", false}, {"post_name", "look.conf"}}, "as the scene"},
      {{{"post_override", true}, {"post_data", "x"}}, "as the scene"},  // on, but no stored name
      {nullptr, "as the scene"},
  };
  for (const auto& c : cases) EXPECT_EQ(PostPresetPanel::summary(c.data), c.summary) << c.data.dump();

  panel->show_camera(3, {{"post_override", true}, {"post_renderer", "mental"}});
  EXPECT_EQ(panel->lbl_state->text(), "Own post (?)");
}

TEST_F(PostPanelTest, PlainTipAndRendererLabelWithoutHost) {
  EXPECT_EQ(orvex_post_ui::_plain_tip(""), "");
  EXPECT_EQ(orvex_post_ui::_plain_tip(R"(a<b>&"c'.vfbl)"), "<qt>a&lt;b&gt;&amp;&quot;c&#x27;.vfbl</qt>");
  EXPECT_EQ(orvex_post_ui::_renderer_label(), "?");
}

TEST_F(PostPanelTest, ClearButtonsRemoveTheirOwnSlot) {
  d->_selected_cam_handle = 5;
  panel->show_camera(5, BOTH);
  panel->btn_lm_clear->click();
  EXPECT_EQ(panel->lbl_lm_name->text(), "none");
  EXPECT_EQ(panel->lbl_vfb_name->text(), "look.conf");
  EXPECT_TRUE(panel->sw->isChecked());  // the other slot still holds a file
  panel->btn_vfb_clear->click();
  EXPECT_FALSE(panel->sw->isChecked());
  EXPECT_EQ(panel->_data.value("post_renderer", Json("x")), "");
  EXPECT_EQ(d->recipe.edits, (std::vector<std::optional<Handle>>{5, 5}));
}

TEST_F(PostPanelTest, ActionsWithoutSelectionDoNothing) {
  orx_modal::ScopedAnswers answers;
  panel->show_camera(5, BOTH);
  EXPECT_FALSE(panel->_on_load_clicked());
  EXPECT_FALSE(panel->_on_clear("post"));
  EXPECT_FALSE(panel->_save({{"post_override", false}}));
  panel->sw->click();
  EXPECT_EQ(answers.taken() + answers.unanswered(), 0);
  EXPECT_TRUE(d->recipe.edits.empty());
  EXPECT_EQ(panel->_data, BOTH);
}

TEST_F(PostPanelTest, SwitchingOnWithoutFilesAsksForOneAndLoadsIt) {
  d->_selected_cam_handle = 2;
  panel->show_camera(2, Json::object());
  {  // cancelled: the switch goes back off and nothing is saved
    orx_modal::ScopedAnswers answers({close_window()});
    panel->sw->click();
    EXPECT_EQ(answers.taken(), 1);
    EXPECT_FALSE(panel->sw->isChecked());
    EXPECT_TRUE(d->recipe.edits.empty());
  }
  const QString file = QString::fromStdString(orx_test::source_path("scene/tests/data/postfx/evening.lightmix"));
  orx_modal::ScopedAnswers answers({[&](QWidget& m) { orx_modal::answer_file(m, file); }});
  panel->sw->click();
  EXPECT_EQ(answers.taken(), 1);
  // Host-less: nothing written, the update shown merged and reported as loaded.
  EXPECT_TRUE(panel->sw->isChecked());
  EXPECT_EQ(panel->lbl_lm_name->text(), "evening.lightmix");
  EXPECT_EQ(panel->lbl_state->text(), "Own post (V-Ray)");
  EXPECT_EQ(status(), "Loaded evening.lightmix");
  EXPECT_EQ(d->recipe.edits, (std::vector<std::optional<Handle>>{2}));
}

}  // namespace
}  // namespace view_test
