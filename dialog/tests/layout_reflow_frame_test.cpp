// The preview box and frame section following the resolution editor, the footer's Render
// button following the batch state, and buttons of the create row and the footer giving way to
// their icons.
#include "dialog/testsupport/layout_host.h"

#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using dialog_test::LayoutHost;

class PreviewFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    orvex_i18n::set_lang("en");
    orvex_data::set_ui_scale_for_tests(1.0);
    host = std::make_unique<LayoutHost>();
    if (!host->opt<QPushButton>("render_btn")) host->ui["render_btn"] = new QPushButton(host.get());
  }
  void TearDown() override {
    host.reset();
    orvex_data::reset_ui_scale();
    orvex_i18n::set_lang("vi");
  }
  std::unique_ptr<LayoutHost> host;
};

TEST_F(PreviewFrame, FollowsTheResolutionEditor) {
  host->req<QSpinBox>("w_spin")->setValue(1920);
  host->req<QSpinBox>("h_spin")->setValue(1080);
  orvex_host::set_current_index(host->req<QWidget>("guide_combo"), -1);
  host->_editor_res_is_default = true;
  host->_on_editor_resolution_shown();
  const auto calls = host->take_calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "_sync_res_presets"), calls.end());
  auto* preview = host->req<orvex_widgets::HeroPreviewBox>("preview");
  EXPECT_EQ(preview->frame_size(), (std::pair<double, double>(1920, 1080)));
  EXPECT_EQ(preview->guide(), "Off");
  const QString ratio = host->req<QWidget>("ratio_combo")->property("currentText").toString();
  EXPECT_TRUE(preview->caption().startsWith(QStringLiteral("1920 \u00d7 1080 \u00b7 ") + ratio));
  EXPECT_EQ(host->req<orvex_widgets::CollapsibleSection>("sec_frame")->_summary,
            ratio + QStringLiteral(" \u00b7 1920\u00d71080 \u00b7 from F10"));
}

TEST_F(PreviewFrame, RenderButtonShowsRenderStopOrTheEscHint) {
  auto* render = host->req<QPushButton>("render_btn");
  host->_on_batch_action_changed("render");
  EXPECT_EQ(host->_render_icon_state, "render");
  EXPECT_FALSE(render->icon().isNull());
  host->_batch_ui_locked = true;
  host->_on_batch_action_changed("render");
  EXPECT_EQ(host->_render_icon_state, "stop");
  host->_test_stop_esc = true;
  host->_on_batch_action_changed("render");
  EXPECT_EQ(host->_render_icon_state, "");
  EXPECT_TRUE(render->icon().isNull());
  EXPECT_EQ(render->property("orxEscHint").toBool(), true);
  host->_batch_ui_locked = false;
  host->_on_batch_action_changed("render");
  EXPECT_EQ(host->_render_icon_state, "render");
  EXPECT_FALSE(render->icon().isNull());
}

}  // namespace

namespace {

using orvex_widgets::ResponsivePushButton;

// The create row and the footer's quick export button giving way to their icons.
class Buttons : public PreviewFrame {
 protected:
  void SetUp() override {
    PreviewFrame::SetUp();
    if (!host->opt<QPushButton>("capture_btn")) {  // the footer's two action buttons, when it has none
      auto* footer = new QWidget(host.get());
      auto* row = new QHBoxLayout(footer);
      auto* capture = new ResponsivePushButton(QStringLiteral("Quick export"), footer);
      capture->setIcon(orvex_widgets::action_icon(QStringLiteral("thumb"), QStringLiteral("#fff"), 14));
      row->addWidget(capture);
      row->addWidget(host->opt<QPushButton>("render_btn"));
      host->layout()->addWidget(footer);
      host->ui["capture_btn"] = capture;
      host->ui["cta_layout"] = row;
    }
    host->show();
  }
};

TEST_F(Buttons, TheSmartCameraButtonGivesWayBeforeTheAddButton) {
  host->resize(1000, 700);
  host->layout()->activate();
  auto* add = host->req<ResponsivePushButton>("add_btn");
  auto* smart = host->req<ResponsivePushButton>("btn_revirazo");
  const int gap = host->req<QBoxLayout>("_create_row")->spacing();
  auto* type = host->req<QWidget>("btn_add_type");
  const int type_w = type->isHidden() ? 0 : type->width();
  auto fit = [&](int list_w) {
    host->_list_w_dev = list_w;
    host->_reflow_responsive_buttons();
    return std::pair(smart->is_icon_only(), add->is_icon_only());
  };
  EXPECT_EQ(fit(2000), std::pair(false, false));
  // Room for the add button with the smart-camera button at its icon width only.
  const int tight = add->full_width_hint() + type_w + gap + orvex_data::px(28) + orvex_data::px(20);
  EXPECT_EQ(fit(tight + 8), std::pair(true, false));
  EXPECT_EQ(fit(60), std::pair(true, true));
  EXPECT_EQ(fit(2000), std::pair(false, false));
}

TEST_F(Buttons, QuickExportDropsToItsIconAndComesBackWithRoomToSpare) {
  auto* capture = host->req<ResponsivePushButton>("capture_btn");
  host->resize(1000, 700);
  host->layout()->activate();
  host->_reflow_responsive_buttons();
  EXPECT_FALSE(capture->is_icon_only());
  capture->setText(QString(60, QLatin1Char('W')));  // a label the footer cannot hold
  host->_reflow_responsive_buttons();
  EXPECT_TRUE(capture->is_icon_only());
  EXPECT_TRUE(host->responsive_states().at("footer"));
  capture->setText(QStringLiteral("Quick export"));
  host->_reflow_responsive_buttons();
  EXPECT_FALSE(capture->is_icon_only());
}

}  // namespace
