// The settings window built by the layout: its tabs and pages, the pinned content height, the
// output page (folder states, formats, the shared resolution and its presets), the update page
// and the preference sections.
#include "layout_fixture.h"
#include "dialog/testsupport/test_view_dialog.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

using dialog_test::LayoutHost;
using orvex_widgets::PillGroup;

class SettingsWindow : public layout_test::LayoutTest {
 protected:
  void make(bool ai_prompt = true) {
    orvex_layout::testing::set_features(ai_prompt, ai_prompt);
    build();
  }
  int visible_page() {
    int shown = -1;
    for (std::size_t i = 0; i < d->_settings_pages.size(); ++i)
      if (!d->_settings_pages[i]->isHidden()) {
        EXPECT_EQ(shown, -1) << "two pages shown";
        shown = static_cast<int>(i);
      }
    return shown;
  }
  PillGroup* tabs() { return d->req<PillGroup>("settings_tabs"); }
  QSpinBox* spin(const char* name) { return d->req<QSpinBox>(name); }
};

TEST_F(SettingsWindow, PagesFollowTheTabsAndIndicesAreClamped) {
  make(false);
  ASSERT_EQ(d->_settings_pages.size(), 3u);
  EXPECT_EQ(tabs()->count(), 3);
  // The page contents, top to bottom.
  auto parent_of = [&](const char* name) { return w(name)->parentWidget(); };
  EXPECT_EQ(parent_of("w_update"), d->_settings_pages[0]);
  EXPECT_EQ(parent_of("w_sec_interface"), d->_settings_pages[0]);
  EXPECT_EQ(parent_of("w_output"), d->_settings_pages[1]);
  EXPECT_EQ(parent_of("w_sec_viewport"), d->_settings_pages[2]);
  EXPECT_EQ(parent_of("w_sec_create"), d->_settings_pages[2]);
  EXPECT_TRUE(d->req<QWidget>("w_general")->isHidden());

  QSignalSpy changes(tabs(), &PillGroup::currentIndexChanged);
  for (const auto& [asked, shown] : {std::pair{3, 2}, {-1, 0}, {1, 1}, {99, 2}}) {
    d->_select_settings_tab(asked);
    EXPECT_EQ(visible_page(), shown) << asked;
    EXPECT_EQ(tabs()->currentIndex(), shown);
    EXPECT_EQ(d->_settings_tab, shown);
  }
  EXPECT_EQ(changes.count(), 0);  // selecting by code does not fire the tab row

  tabs()->buttons()[1]->click();  // a click selects once
  EXPECT_EQ(visible_page(), 1);
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(SettingsWindow, AClosedDialogLeavesNoWindowBehind) {
  const qsizetype before = QApplication::topLevelWidgets().size();
  make(false);
  EXPECT_EQ(d->req<QWidget>("w_general")->window(), d->req<QWidget>("settings_dialog"));
  d.reset();
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

TEST_F(SettingsWindow, TheAiPageHoldsItsPartsInOrder) {
  auto& links = orvex_layout::DialogLayoutMixin::ai_layout_links();
  links.setup_card = [](orvex_host::LegacyWidgetView&) -> QWidget* { return new QLabel("setup"); };
  links.project_settings = [](orvex_host::LegacyWidgetView&) -> QWidget* { return new QLabel("project"); };
  make(true);
  links.setup_card = nullptr;
  links.project_settings = nullptr;
  ASSERT_EQ(d->_settings_pages.size(), 4u);
  EXPECT_EQ(tabs()->count(), 4);
  auto* page = d->_settings_pages[3].data();
  const auto parts = page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], d->req<QWidget>("w_ai_setup"));
  EXPECT_EQ(parts[2], d->req<QWidget>("w_ai_project"));
  d->_select_settings_tab(orvex_layout::DialogLayoutMixin::SETTINGS_TAB_AI);
  EXPECT_EQ(visible_page(), 3);

  // Without those components the page holds the key section alone.
  d.reset();
  make(true);
  EXPECT_EQ(d->member("w_ai_setup"), nullptr);
  EXPECT_EQ(d->member("w_ai_project"), nullptr);
  EXPECT_EQ(d->_settings_pages[3]->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1u);
}

TEST_F(SettingsWindow, ContentHeightIsPinnedToItsWidthAndScrollStartsAtTheTop) {
  make(false);
  auto* win = d->req<QDialog>("settings_dialog");
  auto* area = d->req<QScrollArea>("settings_scroll");
  win->resize(380, 200);
  win->show();
  QCoreApplication::processEvents();
  d->_select_settings_tab(2);
  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  d->_select_settings_tab(0);
  EXPECT_EQ(area->verticalScrollBar()->value(), 0);
  QWidget* content = area->widget();
  const int needed = content->heightForWidth(area->viewport()->width());
  ASSERT_GT(needed, 200);  // a narrow window: the page must scroll
  EXPECT_EQ(content->minimumHeight(), needed);
  // Wider: less height, and the minimum follows it down.
  win->resize(700, 200);
  QCoreApplication::processEvents();
  d->_pin_settings_content_height();
  EXPECT_LT(content->minimumHeight(), needed);
  EXPECT_EQ(content->minimumHeight(), content->heightForWidth(area->viewport()->width()));
}

// While the pin delivers layout events, a call made from inside returns at once.
class PinAgain : public QObject {
 public:
  explicit PinAgain(LayoutHost& host) : host_(host) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) {
      ++calls;
      pinning_seen = pinning_seen || host_._settings_pinning;
      host_._pin_settings_content_height();
    }
    return false;
  }
  int calls = 0;
  bool pinning_seen = false;

 private:
  LayoutHost& host_;
};

TEST_F(SettingsWindow, APinCalledWhileItRunsReturnsAtOnce) {
  make(false);
  d->_select_settings_tab(2);
  d->req<QDialog>("settings_dialog")->show();
  QCoreApplication::processEvents();
  auto* label = d->req<QLabel>("lbl_sync_desc");
  QWidget* section = label->parentWidget();
  PinAgain again(*d);
  section->installEventFilter(&again);
  label->setText(QString(400, QLatin1Char('x')));  // posts a layout request to its section
  d->_pin_settings_content_height();
  section->removeEventFilter(&again);
  EXPECT_GE(again.calls, 1);
  EXPECT_TRUE(again.pinning_seen);
  EXPECT_FALSE(d->_settings_pinning);
}

TEST_F(SettingsWindow, OutputFolderStatesShowOnThePage) {
  make(false);
  QTemporaryDir tmp;
  auto* path = d->req<QLineEdit>("txt_out_path");
  auto* state = d->req<QLabel>("lbl_output_state");
  auto* open = d->req<QWidget>("btn_open_out");
  auto* summary = d->req<QPushButton>("btn_output_summary");
  EXPECT_EQ(state->text(), "No output folder selected.");
  EXPECT_FALSE(open->isEnabled());

  path->setText("  " + tmp.path() + " ");
  EXPECT_EQ(state->text(), "Folder is valid and writable.");
  EXPECT_TRUE(state->styleSheet().contains(orvex_data::COLORS.at("primary_light")));
  EXPECT_TRUE(open->isEnabled());
  EXPECT_EQ(d->output_settings().path, tmp.path().toStdString());
  EXPECT_TRUE(summary->toolTip().startsWith("Output: " + tmp.path() + " · JPG"));

  path->setText(tmp.path() + "/render_out");
  EXPECT_EQ(state->text(), "Folder does not exist yet; it will be created when the task starts.");
  EXPECT_FALSE(open->isEnabled());
  path->setText(tmp.path() + "/a/b/c");
  EXPECT_EQ(state->text(), "Path is invalid or its parent folder is not writable.");
  EXPECT_TRUE(state->styleSheet().contains(orvex_data::COLORS.at("error")));
  path->clear();
  EXPECT_EQ(state->text(), "No output folder selected.");
  EXPECT_TRUE(state->styleSheet().contains(orvex_data::COLORS.at("text_muted")));
  EXPECT_TRUE(summary->toolTip().startsWith("Output: no folder chosen · JPG"));

  // Format and subfolders move the summary; the resolution mode does not.
  d->req<PillGroup>("cmb_format")->buttons()[3]->click();
  EXPECT_TRUE(summary->toolTip().startsWith("Output: no folder chosen · EXR\n"));
  d->req<QAbstractButton>("chk_subfolder")->click();
  EXPECT_TRUE(summary->toolTip().startsWith("Output: no folder chosen · EXR · one folder per camera\n"));
  const QString before = summary->toolTip();
  d->req<PillGroup>("cmb_res_mode")->setCurrentIndex(1);
  EXPECT_EQ(summary->toolTip(), before);
}

TEST_F(SettingsWindow, SharedResolutionModeAndPresets) {
  make(false);
  auto* mode = d->req<PillGroup>("cmb_res_mode");
  auto* presets = d->req<PillGroup>("res_fixed_presets");
  auto* fixed = d->req<QWidget>("w_res_fixed");
  EXPECT_TRUE(fixed->isHidden());
  EXPECT_EQ(d->output_settings().res_fallback, std::nullopt);
  mode->buttons()[1]->click();
  EXPECT_FALSE(fixed->isHidden());
  EXPECT_EQ(presets->currentText(), "FHD");
  EXPECT_EQ(d->output_settings().res_fallback, (std::pair{1920, 1080}));
  mode->setCurrentIndex(0);
  EXPECT_EQ(d->output_settings().res_fallback, std::nullopt);  // values kept, not used

  const struct {
    int w, h, preset, want_w, want_h;
  } clicks[] = {{1000, 500, 3, 3840, 1920}, {1080, 1920, 1, 1080, 1920}, {1000, 1000, 0, 1280, 1280},
                {3000, 1001, 0, 1280, 427}};  // 1280 * 1001 / 3000 = 427.09
  for (const auto& c : clicks) {
    spin("spin_res_fixed_w")->setValue(c.w);
    spin("spin_res_fixed_h")->setValue(c.h);
    presets->setCurrentIndex(-1);
    presets->buttons()[static_cast<std::size_t>(c.preset)]->click();
    EXPECT_EQ(spin("spin_res_fixed_w")->value(), c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(spin("spin_res_fixed_h")->value(), c.want_h) << c.w << "x" << c.h;
    EXPECT_EQ(presets->currentIndex(), c.preset);
  }

  // Typed sizes select the preset of their long edge when editing finishes.
  for (const auto& [w, h, want] : {std::tuple{2560, 1440, 2}, {2000, 1000, -1}, {1080, 3840, 3}}) {
    spin("spin_res_fixed_w")->setValue(w);
    spin("spin_res_fixed_h")->setValue(h);
    Q_EMIT spin("spin_res_fixed_h")->editingFinished();
    EXPECT_EQ(presets->currentIndex(), want) << w << "x" << h;
  }
}

TEST_F(SettingsWindow, UpdatePageShowsTheControllersRecordAsPlainText) {
  make(false);
  auto* state = d->req<QLabel>("lbl_upd_state");
  auto* notes = d->req<QLabel>("lbl_upd_notes");
  auto* check = d->req<QPushButton>("btn_upd_check");
  auto* download = d->req<QPushButton>("btn_upd_download");
  EXPECT_TRUE(d->req<QAbstractButton>("chk_update_auto")->isChecked());
  EXPECT_TRUE(notes->isHidden());
  EXPECT_TRUE(download->isHidden());

  d->show_update_state({{"lines", {"Checking for updates…", ""}}, {"busy", true}, {"state", "idle"}});
  EXPECT_FALSE(check->isEnabled());
  EXPECT_TRUE(download->isHidden());

  const std::string html = "<b>Faster</b> <img src='http://x/y.png'>";
  d->show_update_state({{"lines", {"Version 2.0 is available (you have 1.0)", html}},
                        {"busy", false},
                        {"state", "available"},
                        {"installed", true}});
  EXPECT_EQ(notes->textFormat(), Qt::PlainText);
  EXPECT_EQ(state->textFormat(), Qt::PlainText);
  EXPECT_EQ(notes->text().toStdString(), html);
  EXPECT_FALSE(notes->isHidden());
  EXPECT_FALSE(download->isHidden());
  EXPECT_EQ(download->text(), "Download update");

  d->show_update_state({{"lines", {"needs the installer", ""}}, {"state", "available"}, {"full_install", true}});
  EXPECT_EQ(download->text(), "Open download page");
  EXPECT_FALSE(download->isHidden());
  EXPECT_TRUE(notes->isHidden());

  d->show_update_state({{"lines", {"1.0 · running from source (DEV), no automatic updates", ""}},
                        {"state", "available"},
                        {"installed", false}});
  EXPECT_TRUE(download->isHidden());

  d->take_calls();
  check->click();
  download->click();
  d->req<QAbstractButton>("chk_update_auto")->click();
  EXPECT_EQ(d->take_calls(), (std::vector<std::string>{"_on_update_check_clicked", "_on_update_download_clicked",
                                                         "_on_update_auto_toggled:false"}));
}

TEST_F(SettingsWindow, PreferenceSectionsStartAsBuiltAndTheLayerNameFollowsItsSwitch) {
  orvex_data::set_ui_scale_for_tests(1.5);
  make(false);
  auto* layer = d->req<QLineEdit>("txt_layer_name");
  auto* auto_layer = d->req<QAbstractButton>("chk_auto_layer");
  EXPECT_EQ(layer->text(), "VLM__CAMERAS");
  EXPECT_TRUE(layer->isEnabled());
  EXPECT_TRUE(d->req<QAbstractButton>("chk_auto_sync")->isChecked());
  EXPECT_TRUE(d->req<QAbstractButton>("hud_toggle")->isChecked());
  EXPECT_FALSE(d->req<QAbstractButton>("guide_toggle")->isChecked());
  auto_layer->click();
  EXPECT_FALSE(layer->isEnabled());
  auto_layer->click();
  EXPECT_TRUE(layer->isEnabled());
  EXPECT_EQ(layer->text(), "VLM__CAMERAS");

  for (const char* name : {"spin_cam_w", "spin_cam_h"}) {
    EXPECT_EQ(spin(name)->minimum(), 1);
    EXPECT_EQ(spin(name)->maximum(), 32768);
    EXPECT_EQ(spin(name)->width(), 93);  // px(62) at scale 1.5
  }
  EXPECT_EQ(spin("spin_cam_w")->value(), 1920);
  EXPECT_EQ(spin("spin_cam_h")->value(), 1080);
  EXPECT_EQ(d->req<QWidget>("add_type_combo")->parentWidget(), d->req<QWidget>("w_sec_create"));

  d->take_calls();
  d->req<QAbstractButton>("hud_toggle")->click();
  d->req<QAbstractButton>("guide_toggle")->click();
  Q_EMIT d->req<QLineEdit>("txt_cam_prefix")->editingFinished();
  d->req<QPushButton>("btn_reset_size")->click();
  EXPECT_EQ(d->take_calls(), (std::vector<std::string>{"_on_hud_toggled:false", "_on_quick_guide_toggled:true",
                                                         "_on_cam_setup_field_changed", "_on_reset_size_clicked"}));
}

}  // namespace
