// The result details dialog, and the batch, progress, editing and preview-state views.
#include "view_fixture.h"

#include "foundation/orvex_log.h"
#include "ui_base/orx_url_recorder.h"

#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

namespace view_test {
namespace {

using orx_modal::ScopedAnswers;

TEST_F(ViewTest, ResultDetailsChooseTheirIconAndKeepTheSummaryMarkers) {
  struct Case {
    int failures;
    bool unsafe;
    bool severe;
  } cases[] = {{0, false, false}, {0, true, true}, {2, false, true}, {1, true, true}};
  for (const auto& c : cases) {
    bool severe = !c.severe;
    QString summary;
    ScopedAnswers answers({[&](QWidget& m) {
      severe = m.findChild<QLabel*>("icon")->property("orx_severe").toBool();
      summary = m.findChild<QLabel*>("summary")->text();
      m.findChild<QPushButton*>("close")->click();
    }});
    d->show_result_details("x", c.failures, 0, c.unsafe);
    EXPECT_EQ(severe, c.severe) << c.failures << c.unsafe;
    EXPECT_EQ(summary, QString("%1 error(s) · 0 warning(s)").arg(c.failures));
  }
}

TEST_F(ViewTest, ResultDetailsCopyAndOpenTheLogFolderWhileStayingOpen) {
  const QString details = QString::fromUtf8("Failed cameras:\n  Hall — no output folder\n") + QString(300, 'x');
  orx_url::UrlRecorder urls;
  QString after_clicks;
  bool wraps = true;
  QSize minimum;
  ScopedAnswers answers({[&](QWidget& m) {
    auto* copy = m.findChild<QPushButton*>("copy");
    copy->click();
    copy->click();
    m.findChild<QPushButton*>("logs")->click();
    EXPECT_TRUE(m.isVisible());
    after_clicks = w<QLabel>("status_lbl")->text();
    wraps = m.findChild<QPlainTextEdit*>("details")->lineWrapMode() != QPlainTextEdit::NoWrap;
    minimum = m.minimumSize();
    m.close();
  }});
  d->show_result_details(details, 1, 2, false);
  EXPECT_EQ(QApplication::clipboard()->text(), details);
  EXPECT_EQ(after_clicks, "Error details copied");
  ASSERT_EQ(urls.urls.size(), 1u);
  EXPECT_EQ(urls.urls[0], QUrl::fromLocalFile(QString::fromStdString(orvex_log::get_log_folder())));
  EXPECT_FALSE(wraps);
  EXPECT_EQ(minimum, QSize(540, 380));
  EXPECT_TRUE(d->findChildren<QDialog*>().empty());  // not kept after closing
}

TEST_F(ViewTest, BatchActionSetsOnlyWhatIsGivenAndRefusesUnknownKinds) {
  auto* render = w<QPushButton>("render_btn");
  auto* capture = w<QPushButton>("capture_btn");
  render->setText("Render");
  d->set_batch_action("render");
  EXPECT_EQ(render->text(), "Render");
  EXPECT_TRUE(render->isEnabled());
  d->set_batch_action("capture", std::nullopt, QString("Stop"), false);
  EXPECT_FALSE(capture->isEnabled());
  EXPECT_EQ(capture->toolTip(), "Stop");
  d->set_batch_action("capture", QString("Export 3"));
  EXPECT_FALSE(capture->isEnabled());
  EXPECT_EQ(capture->text(), "Export 3");
  EXPECT_EQ(d->take_calls(), (std::vector<std::string>{"_on_batch_action_changed:render",
                                                       "_on_batch_action_changed:capture",
                                                       "_on_batch_action_changed:capture"}));
  EXPECT_THROW(d->set_batch_action("stop", QString("x")), orx::KeyError);
  EXPECT_TRUE(d->take_calls().empty());
}

TEST_F(ViewTest, ShiftBannerAndFixAllButton) {
  auto* box = w<QWidget>("w_shift_fix_box");
  auto* all = w<QPushButton>("btn_shift_fix_all");
  d->show_shift_fix(true, 1);
  EXPECT_FALSE(box->isHidden());
  EXPECT_TRUE(all->isHidden());
  d->show_shift_fix(false, 5);
  EXPECT_TRUE(box->isHidden());
  EXPECT_FALSE(all->isHidden());
  EXPECT_EQ(all->text(), "Fix all (5)");
  TestViewDialog bare({"w_shift_fix_box"});
  bare.show_shift_fix(true, 5);
  EXPECT_NE(bare.opt<QPushButton>("btn_shift_fix_all")->text(), "Fix all (5)");
}

TEST_F(ViewTest, ProgressBarShowsUpdatesAndResets) {
  auto* bar = w<QProgressBar>("progress_bar");
  d->show_progress(3, 0);
  EXPECT_EQ(bar->maximum(), 0);  // drawn busy
  EXPECT_FALSE(bar->isHidden());
  d->hide_progress();
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_EQ(bar->value(), 0);
  d->set_progress(2, 10);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(bar->value(), 2);
  EXPECT_EQ(bar->maximum(), 10);
  d->repaint_feedback();
}

TEST_F(ViewTest, OutputSettingsReadTheSettingsPage) {
  w<QLineEdit>("txt_out_path")->setText("  /renders/out ");
  w<orvex_widgets::PillGroup>("cmb_format")->setCurrentIndex(3);
  w<QSpinBox>("spin_res_fixed_w")->setValue(1920);
  w<QSpinBox>("spin_res_fixed_h")->setValue(1080);
  w<orvex_widgets::PillGroup>("cmb_res_mode")->setCurrentIndex(0);
  auto out = d->output_settings();
  EXPECT_EQ(out.path, "/renders/out");
  EXPECT_EQ(out.format, "exr");
  EXPECT_FALSE(out.res_fallback);
  w<orvex_widgets::PillGroup>("cmb_res_mode")->setCurrentIndex(1);
  EXPECT_EQ(d->output_settings().res_fallback, std::make_pair(1920, 1080));
  TestViewDialog no_mode({"cmb_res_mode"});
  EXPECT_FALSE(no_mode.output_settings().res_fallback);
}

TEST_F(ViewTest, PreviewBannerEscapesItsTextsAndSwapsTheButtons) {
  auto* banner = w<QLabel>("lbl_preview_state");
  d->show_preview_state(true);
  EXPECT_EQ(banner->text(), QString::fromUtf8(" &nbsp;·&nbsp; <a href='restore' style='color:#ffe0b2; "
                                              "font-weight:600;'>Stop trying</a>"));
  d->show_preview_state(true, QString("● A & <b>B</b>"), QString("<undo>"));
  EXPECT_TRUE(banner->text().startsWith(QString::fromUtf8("● A &amp; &lt;b&gt;B&lt;/b&gt; &nbsp;")));
  EXPECT_TRUE(banner->text().endsWith("'>&lt;undo&gt;</a>"));
  EXPECT_TRUE(w<QWidget>("btn_preview_apply")->isHidden());
  EXPECT_TRUE(w<QWidget>("btn_preview_restore")->isEnabled());
  d->show_preview_state(false);
  EXPECT_TRUE(banner->isHidden());
  EXPECT_FALSE(w<QWidget>("btn_preview_restore")->isEnabled());
  EXPECT_FALSE(w<QWidget>("btn_preview_apply")->isHidden());
}

TEST_F(ViewTest, SmallViewsSkipMissingWidgetsAndCallTheirHooks) {
  TestViewDialog bare({"lbl_list_count", "btn_thumbs", "btn_batch_select", "settings_dialog"});
  bare.show_list_count("Batch 1/2");
  bare.show_thumbs_job(true);
  bare.set_batch_select_enabled(false);
  bare.set_editing_enabled(false);
  EXPECT_EQ(bare.take_calls(), (std::vector<std::string>{"_refresh_filter_chips", "_sync_list_more"}));
  EXPECT_FALSE(bare.opt<QWidget>("chk_batch_all")->isEnabled());
  for (const char* name : {"body_widget", "lang_combo", "btn_reset_size", "btn_settings", "btn_output_summary"})
    EXPECT_FALSE(bare.opt<QWidget>(name)->isEnabled()) << name;
  d->show_thumbs_job(true);
  EXPECT_TRUE(w<QPushButton>("btn_thumbs")->isChecked());
}

}  // namespace
}  // namespace view_test
