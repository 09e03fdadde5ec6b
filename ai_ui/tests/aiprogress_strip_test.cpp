// The progress strip: bar values and looks, status line colours, step labels with their
// icons, visibility of its parts, the other-job row and its pick button, steady heights.
#include "ai_ui/orvex_aiprogress_ui.h"
#include "ui_base/orvex_data.h"
#include "widgets/orvex_widgets.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <limits>

namespace {

namespace ui = orvex_aiprogress_ui;
namespace pg = orvex_aiprogress;

pg::ProgressResult result(const std::string& state, double share = 0.0, std::vector<pg::StepEntry> steps = {}) {
  pg::ProgressResult r;
  r.state = state;
  r.share = share;
  r.steps = std::move(steps);
  return r;
}

std::vector<pg::StepEntry> five(const char* mark = "todo") {
  std::vector<pg::StepEntry> s;
  for (const char* k : pg::STEPS) s.push_back({k, mark, std::string("L-") + k, ""});
  return s;
}

bool styled_with(const QWidget* w, const QString& colour) { return w->styleSheet().contains("color:" + colour + ";"); }

TEST(AiProgressStrip, BarValuesAndLooks) {
  ui::ProgressStrip strip;
  const std::pair<double, int> values[] = {{0.0625, 62},  {0.1235, 124}, {1.0, 1000}, {1.5, 1000}, {-0.2, 0},
                                           {std::numeric_limits<double>::quiet_NaN(), 0}, {0.5, 500}};
  for (const auto& [share, want] : values) {
    strip.show_result(result("drawing", share, five()));
    EXPECT_EQ(strip.bar->value(), want) << share;
  }
  pg::ProgressResult err = result("error", 0.4, five());
  err.error = true;
  strip.show_result(err);
  EXPECT_TRUE(strip.bar->styleSheet().contains("#b9784a"));
  strip.show_result(result("drawing", 0.4, five()));
  EXPECT_TRUE(strip.bar->styleSheet().contains(orvex_data::COLORS.at("primary")));
  // error with an empty state: the error look, yet hidden.
  pg::ProgressResult hidden_err = result("");
  hidden_err.error = true;
  strip.show_result(hidden_err);
  EXPECT_TRUE(strip.bar->styleSheet().contains("#b9784a"));
  EXPECT_TRUE(strip.bar->isHidden());
}

TEST(AiProgressStrip, VisibilityAndLineColours) {
  ui::ProgressStrip strip;
  EXPECT_EQ(strip.step_texts(), QStringList({"", "", "", "", ""}));
  strip.show_result(result(""));
  EXPECT_EQ(strip.bar->value(), 0);
  EXPECT_TRUE(strip.bar->isHidden());
  EXPECT_TRUE(strip.w_steps->isHidden());
  EXPECT_TRUE(strip.isHidden());
  EXPECT_TRUE(styled_with(strip.lbl_line, orvex_data::COLORS.at("text_secondary")));
  EXPECT_EQ(strip.state(), "");

  pg::ProgressResult held = result("held");
  held.line = "Kitchen · held";
  held.line_warn = true;
  strip.show_result(held);
  EXPECT_TRUE(strip.bar->isHidden());
  EXPECT_TRUE(strip.w_steps->isHidden());
  EXPECT_FALSE(strip.isHidden());
  EXPECT_FALSE(strip.lbl_line->isHidden());
  EXPECT_TRUE(styled_with(strip.lbl_line, ui::WARN_C));

  pg::ProgressResult done = result("done", 1.0, five("done"));
  strip.show_result(done);
  EXPECT_TRUE(styled_with(strip.lbl_line, ui::OK_C));
  done.line_warn = true;
  strip.show_result(done);
  EXPECT_TRUE(styled_with(strip.lbl_line, ui::WARN_C));
  EXPECT_FALSE(strip.bar->isHidden());
  EXPECT_FALSE(strip.w_steps->isHidden());
}

TEST(AiProgressStrip, StepLabels) {
  ui::ProgressStrip strip;
  std::vector<pg::StepEntry> three = {{"src", "done", "Source", "14:02\nBlank"}, {"prompt", "now", "Prompt", ""}, {"send", "odd", "Send", ""}};
  pg::ProgressResult r = result("writing", 0.1, three);
  r.src_warn = true;
  strip.show_result(r);
  EXPECT_EQ(strip.step_texts(), QStringList({"Source", "Prompt", "Send"}));
  EXPECT_TRUE(strip.lbl_steps[3]->isHidden());
  EXPECT_TRUE(strip.lbl_steps[4]->isHidden());
  EXPECT_EQ(strip.lbl_steps[0]->toolTip(), "14:02\nBlank");
  EXPECT_EQ(strip.lbl_steps[0]->icon_name(), "check");
  EXPECT_EQ(strip.lbl_steps[0]->post_icon(), "warning");
  EXPECT_EQ(strip.lbl_steps[0]->_icon_color, QString(ui::OK_C));
  EXPECT_EQ(strip.lbl_steps[1]->icon_name(), "step_now");
  EXPECT_TRUE(strip.lbl_steps[1]->styleSheet().contains("bold"));
  // A mark outside the table: no icon, muted, normal weight.
  EXPECT_EQ(strip.lbl_steps[2]->icon_name(), "");
  EXPECT_EQ(strip.lbl_steps[2]->_icon_color, QString(orvex_data::COLORS.at("text_muted")));
  EXPECT_TRUE(strip.lbl_steps[2]->styleSheet().contains("normal"));
  // src_warn on another step's key has no effect; seven entries: the last two are ignored.
  std::vector<pg::StepEntry> seven = five("fail");
  seven.push_back({"x", "done", "X", ""});
  seven.push_back({"y", "done", "Y", ""});
  r = result("error", 0.3, seven);
  r.steps[1].key = "prompt";
  r.src_warn = false;
  strip.show_result(r);
  EXPECT_EQ(strip.step_texts().size(), 5);
  EXPECT_EQ(strip.lbl_steps[0]->post_icon(), "");
  EXPECT_EQ(strip.lbl_steps[4]->icon_name(), "step_fail");
  EXPECT_TRUE(strip.lbl_steps[4]->styleSheet().contains(ui::FAIL_C));
}

TEST(AiProgressStrip, OtherJobRow) {
  ui::ProgressStrip strip;
  strip.show_result(result(""));
  strip.show_other("Drawing · <b>Kitchen</b>");
  EXPECT_FALSE(strip.row_other->isHidden());
  EXPECT_TRUE(strip.btn_other->isHidden());
  EXPECT_FALSE(strip.isHidden());
  EXPECT_EQ(strip.lbl_other->textFormat(), Qt::PlainText);

  strip.show_other("Drawing · Kitchen", std::string("cam-k"));
  EXPECT_TRUE(strip.btn_other->isHidden());  // no callback yet
  std::vector<std::string> picked;
  strip.on_pick_other = [&](const std::string& cam) { picked.push_back(cam); };
  strip.show_other("Drawing · Kitchen", std::string("cam-k"));
  EXPECT_FALSE(strip.btn_other->isHidden());
  strip.show();
  QTest::mouseClick(strip.btn_other, Qt::LeftButton);
  EXPECT_EQ(picked, std::vector<std::string>{"cam-k"});

  // Empty text drops the camera and hides the row; the strip keeps its visibility.
  strip.show_other("", std::string("cam-k"));
  EXPECT_TRUE(strip.row_other->isHidden());
  EXPECT_FALSE(strip._other.has_value());
  EXPECT_FALSE(strip.isHidden());
  strip._pick_other();
  EXPECT_EQ(picked.size(), 1u);
  strip.show_result(result(""));
  EXPECT_TRUE(strip.isHidden());
}

TEST(AiProgressStrip, HeightsHoldAcrossMarks) {
  ui::ProgressStrip strip;
  const int h = strip.lbl_steps[0]->minimumHeight();
  EXPECT_GT(h, 0);
  EXPECT_GT(strip.lbl_line->minimumHeight(), 0);
  for (auto* l : strip.lbl_steps) EXPECT_EQ(l->minimumHeight(), h);
  strip.show_result(result("drawing", 0.3, five("now")));
  EXPECT_EQ(strip.lbl_steps[2]->minimumHeight(), h);
}

TEST(AiProgressStrip, LineWidgetsFollowTheLine) {
  ui::ProgressStrip strip;
  auto* a = new QPushButton("a");
  auto* b = new QPushButton("b");
  strip.add_line_widget(a);
  strip.add_line_widget(b);
  EXPECT_EQ(strip.row_line->indexOf(strip.lbl_line), 0);
  EXPECT_EQ(strip.row_line->indexOf(a), 1);
  EXPECT_EQ(strip.row_line->indexOf(b), 2);
  EXPECT_EQ(a->parent(), &strip);
}

}  // namespace
