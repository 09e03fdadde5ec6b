// The camera list's filter chips and list bar: counts and checked states, the redraw chip, the
// tick-all box and its click, the bar's fitting to its width, and the "more" menu.
#include "dialog/testsupport/layout_host.h"
#include "dialog/testsupport/test_view_dialog.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orx_modal.h"

#include <QCheckBox>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using dialog_test::LayoutHost;

// A camera record: ticked for the batch and with a recipe as asked.
orx::Json camera(int handle, bool ticked, bool recipe) {
  orx::Json cam = {{"handle", handle}, {"name", "Cam" + std::to_string(handle)}, {"checked", ticked}};
  cam["_appdata"] = orx::Json::object();
  if (recipe) cam["_appdata"]["env_override"] = true;
  return cam;
}

// Answers: picks the menu entry with this text as a user would.
orx_modal::Answer choose(const QString& text) {
  return [text](QWidget& modal) {
    auto& menu = static_cast<QMenu&>(modal);
    for (QAction* a : menu.actions())
      if (a->text() == text) {
        menu.setActiveAction(a);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&menu, &enter);
        return;
      }
    ADD_FAILURE() << "no entry " << text.toStdString();
    menu.close();
  };
}

class ListBar : public ::testing::Test {
 protected:
  void SetUp() override {
    orvex_i18n::set_lang("en");
    orvex_data::set_ui_scale_for_tests(1.0);
    d = std::make_unique<LayoutHost>();
  }
  void cameras(int total, int ticked, int recipes) {
    d->_all_cameras.clear();
    for (int i = 0; i < total; ++i) d->_all_cameras.push_back(camera(i + 1, i < ticked, i < recipes));
  }
  QAbstractButton* b(const char* name) { return d->req<QAbstractButton>(name); }
  QCheckBox* box() { return d->req<QCheckBox>("chk_batch_all"); }

  std::unique_ptr<LayoutHost> d;
};

TEST_F(ListBar, ChipsCountTheirCamerasAndMirrorTheFilter) {
  cameras(12, 5, 2);
  d->_list_filter = "batch";
  d->_refresh_filter_chips();
  EXPECT_EQ(b("btn_filter_all")->text(), "All 12");
  EXPECT_EQ(b("btn_filter_batch")->text(), "Batch 5");
  EXPECT_EQ(b("btn_filter_recipe")->text(), "Recipe 2");
  EXPECT_EQ(b("btn_filter_recipe")->property("_orx_labels").toStringList(),
            (QStringList{"Recipe 2", "Show only cameras with their own recipe"}));
  EXPECT_FALSE(b("btn_filter_all")->isChecked());
  EXPECT_TRUE(b("btn_filter_batch")->isChecked());
  EXPECT_EQ(b("btn_live")->toolTip(), orvex_i18n::tq("tt_live"));

  // The redraw chip: shown with cameras to redraw, kept while its filter is on.
  const struct {
    int redo;
    const char* filter;
    bool shown, checked;
    const char* text;
  } redo[] = {{3, "all", true, false, "Redraw 3"}, {0, "redo", true, true, "Redraw 0"}, {0, "all", false, false, "Redraw 0"}};
  for (const auto& c : redo) {
    d->redo_count = c.redo;
    d->_list_filter = c.filter;
    d->_refresh_filter_chips();
    EXPECT_EQ(!b("btn_filter_redo")->isHidden(), c.shown) << c.redo << c.filter;
    EXPECT_EQ(b("btn_filter_redo")->isChecked(), c.checked) << c.redo << c.filter;
    EXPECT_EQ(b("btn_filter_redo")->text(), c.text);
  }

  // A refit puts back a full text that something else replaced.
  d->show();
  QTest::qWait(20);
  b("btn_filter_all")->setText("A");
  d->_reflow_filter_row();
  EXPECT_EQ(b("btn_filter_all")->text(), "All 12");

  // No chips: nothing at all is touched, not even the list bar.
  d->_filter_buttons.clear();
  box()->setCheckState(Qt::PartiallyChecked);
  d->_refresh_filter_chips();
  EXPECT_EQ(box()->checkState(), Qt::PartiallyChecked);
}

TEST_F(ListBar, TickAllBoxStatesWordsAndClicks) {
  const struct {
    int total, ticked;
    Qt::CheckState state;
    const char* words;
    const char* asks;
  } cases[] = {{0, 0, Qt::Unchecked, "Batch 0 / 0  ▾", nullptr},
               {10, 10, Qt::Checked, "Batch 10 / 10  ▾", "none"},
               {10, 4, Qt::PartiallyChecked, "Batch 4 / 10  ▾", "all"},
               {10, 0, Qt::Unchecked, "Batch 0 / 10  ▾", "all"}};
  for (const auto& c : cases) {
    cameras(c.total, c.ticked, 0);
    d->_sync_list_bar();
    EXPECT_EQ(box()->checkState(), c.state) << c.total << "/" << c.ticked;
    EXPECT_EQ(b("btn_batch_select")->text(), QString::fromUtf8(c.words));
    d->take_calls();
    box()->click();
    const auto calls = d->take_calls();
    if (c.asks) {
      EXPECT_NE(std::find(calls.begin(), calls.end(), std::string("_set_batch_selection:") + c.asks), calls.end())
          << c.total << "/" << c.ticked;
    } else {
      EXPECT_EQ(box()->checkState(), Qt::Unchecked);  // the click is undone
      for (const auto& call : calls) EXPECT_EQ(call.rfind("_set_batch_selection", 0), std::string::npos);
    }
  }
}

TEST_F(ListBar, MoreMenuRunsItsChoiceAndSyncsTheButton) {
  auto* more = d->req<QPushButton>("btn_list_more");
  auto* thumbs = d->req<QPushButton>("btn_thumbs");
  QStringList seen;
  // Dismissed: no choice, the button still follows the thumbnail job.
  thumbs->setChecked(true);
  {
    orx_modal::ScopedAnswers answers({[&](QWidget& modal) {
      for (QAction* a : static_cast<QMenu&>(modal).actions()) seen << a->text();
      modal.close();
    }});
    d->_show_list_more_menu();
  }
  EXPECT_EQ(seen.value(1), "Stop capturing thumbnails");
  EXPECT_TRUE(more->isChecked());
  EXPECT_EQ(more->toolTip(), orvex_i18n::tq("tt_list_more_busy"));

  // Choosing the second entry clicks the thumbnails button (which stops the job).
  {
    orx_modal::ScopedAnswers answers({choose("Stop capturing thumbnails")});
    d->_show_list_more_menu();
  }
  EXPECT_FALSE(thumbs->isChecked());
  EXPECT_FALSE(more->isChecked());
  EXPECT_EQ(more->toolTip(), orvex_i18n::tq("tt_list_more"));
  // A sort entry runs the dialog's handler.
  d->take_calls();
  {
    orx_modal::ScopedAnswers answers({choose("Name Z → A")});
    d->_show_list_more_menu();
  }
  const auto calls = d->take_calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "_set_list_sort:za"), calls.end());
  // Menus are freed after their run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(d->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).empty());
}

TEST_F(ListBar, TheDialogMayGoWhileItsMenuRuns) {
  QPointer<QMenu> menu;
  {
    orx_modal::ScopedAnswers answers({[&](QWidget& modal) {
      menu = static_cast<QMenu*>(&modal);
      delete d.release();  // the host destroys the dialog meanwhile
    }});
    d->_show_list_more_menu();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(menu.isNull());
}

}  // namespace
