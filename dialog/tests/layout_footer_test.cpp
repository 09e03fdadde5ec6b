// The footer built by the layout, with the AI hub on and off, and its output summary fitted to
// the button's width; the camera meta texts that need the dialog.
#include "dialog/testsupport/layout_host.h"
#include "dialog/testsupport/test_view_dialog.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using dialog_test::LayoutHost;

class Footer : public ::testing::Test {
 protected:
  void SetUp() override {
    orvex_i18n::set_lang("en");
    orvex_data::set_ui_scale_for_tests(1.0);
  }
  void TearDown() override {
    d.reset();
    orvex_layout::testing::set_features(std::nullopt, std::nullopt);
    orvex_i18n::set_lang("en");
  }
  void make(bool hub) {
    orvex_layout::testing::set_features(true, hub);
    d = std::make_unique<LayoutHost>();
  }
  // The widgets of a box layout, in order.
  static std::vector<QWidget*> row(QLayout* lay) {
    std::vector<QWidget*> out;
    for (int i = 0; i < lay->count(); ++i)
      if (QWidget* w = lay->itemAt(i)->widget()) out.push_back(w);
    return out;
  }
  QWidget* w(const char* name) { return d->opt<QWidget>(name); }
  // The box layout of the footer that holds `widget`.
  QBoxLayout* holder(QWidget* widget) {
    for (auto* lay : w("footer_bar")->findChildren<QBoxLayout*>())
      if (lay->indexOf(widget) >= 0) return lay;
    return nullptr;
  }

  std::unique_ptr<LayoutHost> d;
};

TEST_F(Footer, WithoutTheAiHubTheRowSitsInTheFooterItself) {
  make(false);
  for (const char* name : {"btn_set_draw_all", "footer_hub_sep", "lbl_set_why", "w_set_why_pad", "btn_set_drawing"})
    EXPECT_EQ(d->member(name), nullptr) << name;
  EXPECT_EQ(d->ui.count("btn_set_drawing"), 0u);  // not even set
  auto* cta = d->req<QHBoxLayout>("cta_layout");
  EXPECT_EQ(cta->parent(), d->member("footer_layout"));
  EXPECT_EQ(row(cta), (std::vector<QWidget*>{w("capture_btn"), w("btn_footer_more"), w("btn_test_all"),
                                              w("render_btn")}));
  QBoxLayout* status_row = holder(w("status_lbl"));
  ASSERT_NE(status_row, nullptr);
  EXPECT_EQ(row(status_row), (std::vector<QWidget*>{w("status_lbl"), w("btn_status_link"), w("btn_sky_remove"),
                                                     w("progress_bar")}));
  EXPECT_TRUE(w("btn_status_link")->isHidden());
  EXPECT_TRUE(w("progress_bar")->isHidden());
  EXPECT_FALSE(w("progress_bar")->sizePolicy().retainSizeWhenHidden());
  EXPECT_TRUE(w("btn_footer_more")->isHidden());
  EXPECT_TRUE(d->req<QPushButton>("render_btn")->text().isEmpty());
  EXPECT_EQ(w("btn_test_all")->objectName(), "OrxTestAllButton");
  // Neither the summary nor the status line takes its width from its text.
  EXPECT_EQ(w("btn_output_summary")->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
  EXPECT_EQ(w("status_lbl")->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
  // The footer is the last widget of the dialog.
  QLayout* root = d->layout();
  EXPECT_EQ(root->itemAt(root->count() - 1)->widget(), w("footer_bar"));

  d->take_calls();
  d->req<QPushButton>("capture_btn")->click();
  d->req<QPushButton>("render_btn")->click();
  d->req<QPushButton>("btn_output_summary")->click();
  EXPECT_EQ(d->take_calls(), (std::vector<std::string>{"_on_batch_capture_clicked", "_on_batch_render_clicked",
                                                         "_open_settings:true"}));
}

TEST_F(Footer, WithTheAiHubTheImageSetPartsComeFirst) {
  make(true);
  auto* cta = d->req<QHBoxLayout>("cta_layout");
  const auto parts = row(cta);
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(parts[0], w("btn_set_draw_all"));
  EXPECT_EQ(parts[1], w("footer_hub_sep"));
  EXPECT_EQ(parts[2], w("capture_btn"));
  EXPECT_NE(cta->parent(), d->member("footer_layout"));  // centred in the action column
  EXPECT_EQ(w("status_lbl")->parentWidget(), w("footer_bar"));
  QBoxLayout* status_row = holder(w("status_lbl"));
  ASSERT_NE(status_row, nullptr);
  EXPECT_EQ(row(status_row).front(), w("btn_set_drawing"));
  EXPECT_TRUE(w("w_set_why_pad")->isHidden());
  EXPECT_EQ(w("w_set_why_pad")->maximumHeight(), w("lbl_set_why")->sizeHint().height());
}

TEST_F(Footer, OutputSummaryKeepsBothEndsOfALongPathAndTheFullTextInItsTooltip) {
  make(false);
  auto* summary = d->req<QPushButton>("btn_output_summary");
  const QString path = "/projects/" + QString(60, QLatin1Char('m')) + "/final_renders";
  d->req<QLineEdit>("txt_out_path")->setText(path);
  const QString full = "Output: " + path + " · JPG";
  EXPECT_EQ(summary->toolTip(), full + "\nOpen Settings › Output");
  EXPECT_EQ(summary->accessibleName(), full);
  d->resize(900, 600);
  d->show();
  QTest::qWait(20);

  // A narrow footer: the middle goes, the start and the format stay; the settle pass fits the
  // text again once the width has stopped changing.
  d->resize(560, 600);
  d->resize(520, 600);
  QTest::qWait(150);
  EXPECT_FALSE(d->_output_summary_wait);
  EXPECT_EQ(d->_output_summary_w, summary->width());
  const QString shown = summary->text();
  EXPECT_NE(shown, full);
  EXPECT_TRUE(shown.startsWith("Output: /proj"));
  EXPECT_TRUE(shown.endsWith("renders · JPG"));
  EXPECT_LE(summary->fontMetrics().horizontalAdvance(shown), std::max(summary->width() - 24, 80));
  EXPECT_EQ(summary->toolTip(), full + "\nOpen Settings › Output");
}

TEST_F(Footer, CameraMetaLineAndGuideCaption) {
  make(false);
  const orx::Json corona = {{"class", "CoronaCam"}, {"focal_length", 35.0}};
  EXPECT_EQ(d->_camera_meta_line(corona), "Corona Camera · 35.0 mm · FOV 63.4°");
  orvex_i18n::set_lang("vi");
  EXPECT_EQ(d->_camera_meta_line(corona), "Corona Camera · 35.0 mm · FOV 63,4°");
  orvex_i18n::set_lang("en");
  EXPECT_EQ(d->_camera_meta_line({{"class", "Physical"}, {"focal_length", 0.0}}), "Physical Camera");
  EXPECT_EQ(d->_camera_meta_line({{"class", "Physical"}}), "Physical Camera");
  EXPECT_EQ(d->_camera_meta_line({{"focal_length", "abc"}}), "Camera · abc mm");
  EXPECT_EQ(d->_camera_meta_line({{"class", "Free"}, {"focal_length", "nan"}}), "Standard Camera · nan mm");

  QObject* guide = d->member("guide_combo");
  orvex_host::set_current_index(guide, 0);
  EXPECT_EQ(d->_guide_caption(), "no grid");
  orvex_host::set_current_index(guide, 1);
  EXPECT_EQ(d->_guide_caption(), "1/3");
}

TEST_F(Footer, InViewportTagFollowsTheSelectionAlsoWhileTheDialogIsHidden) {
  make(false);
  auto* tag = w("lbl_active_tag");
  d->_active_camera_handle = 7;
  d->_selected_cam_handle = 7;
  d->_update_detail_active_tag();  // the dialog is not shown yet
  EXPECT_FALSE(tag->isHidden());
  d->show();
  EXPECT_TRUE(tag->isVisible());
  d->_selected_cam_handle = 8;
  d->_update_detail_active_tag();
  EXPECT_FALSE(tag->isVisible());
  d->_selected_cam_handle.reset();
  d->_active_camera_handle.reset();  // no camera either side: no tag
  d->_update_detail_active_tag();
  EXPECT_TRUE(tag->isHidden());
}

}  // namespace
