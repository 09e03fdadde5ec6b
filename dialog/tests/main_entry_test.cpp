// The entry and the construction of the main dialog, host-less.
#include "main_fixture.h"

#include "platform/orx_platform.h"
#include "widgets/orvex_widgets.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <filesystem>

namespace main_test {
namespace {

using orvex_main::current_dialog;
using orvex_main::show_dialog;

// Refuses every close of the object it watches, as a dialog does while a batch runs.
class RefuseClose : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    event->ignore();
    return true;
  }
};

class ShowDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvex_i18n::set_lang("en");
    dialog_test::install_test_ai_links();
    orx::Settings settings;
    settings.set_bool("Update/auto_check", false);
    settings.set_str("General/language", "en");
  }
  void TearDown() override {
    delete current_dialog();
    QApplication::processEvents();
  }
  static int open_dialogs() {
    int n = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<OrvexDialog*>(top) && top->isVisible()) ++n;
    return n;
  }
};

TEST_F(ShowDialogTest, ReplacesTheOpenDialogRefusalKeepsItAndAGoneOneIsNoObstacle) {
  QPointer<OrvexDialog> first = show_dialog();
  ASSERT_TRUE(first);
  EXPECT_EQ(current_dialog(), first.data());
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(first->isModal());
  EXPECT_EQ(first->parentWidget(), nullptr);  // host-less: no main window to parent to

  // A dialog that refuses to close is raised and returned; no second dialog is made.
  RefuseClose refuse;
  first->installEventFilter(&refuse);
  EXPECT_EQ(show_dialog(), first.data());
  EXPECT_EQ(current_dialog(), first.data());
  EXPECT_EQ(open_dialogs(), 1);
  first->removeEventFilter(&refuse);

  // A dialog that closes is replaced and deleted once control returns to the event loop.
  QPointer<OrvexDialog> second = show_dialog();
  ASSERT_TRUE(second);
  EXPECT_NE(second.data(), first.data());
  EXPECT_EQ(current_dialog(), second.data());
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());

  // A dialog destroyed by other means reads as none.
  delete second.data();
  EXPECT_EQ(current_dialog(), nullptr);
  QPointer<OrvexDialog> third = show_dialog();
  EXPECT_TRUE(third);
  EXPECT_EQ(open_dialogs(), 1);
}

TEST_F(MainDialogTest, ConstructionGivesEachDialogItsOwnFreshStateTablesAndTimers) {
  EXPECT_EQ(d->objectName(), "OrvexDialog");
  EXPECT_FALSE(d->_selected_cam_handle);
  EXPECT_FALSE(d->_active_camera_handle);
  EXPECT_EQ(d->_view_mode, "list");
  EXPECT_EQ(d->_list_sort, "scene");
  EXPECT_EQ(d->_list_filter, "all");
  EXPECT_EQ(d->THUMB_MAX_, 30);
  EXPECT_TRUE(d->_camera_cards.empty());  // the first fill waits for the start-up timer

  EXPECT_EQ(d->_RATIOS.size(), 9u);
  EXPECT_EQ(d->_RATIOS.back(), (orvex_main::RatioEntry{"2.35:1", 2.35, 1.0}));
  EXPECT_EQ(d->_RES_PRESETS, (std::vector<orvex_main::PresetEntry>{{"HD", 1280}, {"FHD", 1920}, {"2K", 2560}, {"4K", 3840}}));

  struct Timer {
    const char* name;
    QTimer* timer;
    int interval;
    bool single, active;
  };
  for (const Timer& t : {Timer{"_res_timer", d->_res_timer, 800, true, false},
                         Timer{"_thumb_timer", d->_thumb_timer, 600, false, false},
                         Timer{"_idle_timer", d->_idle_timer, 1000, true, false},
                         Timer{"_search_timer", d->_search_timer, 180, true, false},
                         Timer{"_active_cam_timer", d->_active_cam_timer, 700, false, true},
                         Timer{"_startup_timer", d->_startup_timer, 50, true, true}}) {
    ASSERT_NE(t.timer, nullptr) << t.name;
    EXPECT_EQ(t.timer->interval(), t.interval) << t.name;
    EXPECT_EQ(t.timer->isSingleShot(), t.single) << t.name;
    EXPECT_EQ(t.timer->isActive(), t.active) << t.name;
  }

  // A second dialog shares no state with the first.
  OrvexDialog other;
  d->_all_cameras.push_back(cam(1, "A"));
  d->_onboarding_steps.insert("select");
  d->_RATIOS.pop_back();
  EXPECT_TRUE(other._all_cameras.empty());
  EXPECT_TRUE(other._onboarding_steps.empty());
  EXPECT_EQ(other._RATIOS.size(), 9u);
}

TEST_F(MainDialogTest, WorkingFolderLiesInThePrivateTemporaryFolderAndIsReused) {
  const std::string folder = orx::platform::temp_dir() + "/VLM_Orvex";
  EXPECT_EQ(d->temp_dir.rfind(folder, 0), 0u) << d->temp_dir;
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string marker = folder + "/kept";
  std::filesystem::create_directories(marker);
  OrvexDialog again;
  EXPECT_TRUE(std::filesystem::exists(marker));
  std::filesystem::remove_all(marker);
}

TEST_F(MainDialogTest, ClearLayoutEmptiesNestedLayoutsDepthFirstAndHidesEveryWidget) {
  auto* host = new QWidget(d.get());
  auto* outer = new QVBoxLayout(host);
  auto* top = new QLineEdit;
  outer->addWidget(top);
  auto* mid = new QHBoxLayout;
  outer->addLayout(mid);
  auto* inner = new QVBoxLayout;
  mid->addLayout(inner);
  auto* deep = new QLineEdit;
  inner->addWidget(deep);
  inner->addStretch();
  outer->addStretch();
  host->show();
  QPointer<QWidget> top_p(top), deep_p(deep);
  QPointer<QLayout> mid_p(mid), inner_p(inner);

  d->clear_layout(outer);
  EXPECT_EQ(outer->count(), 0);
  EXPECT_TRUE(top_p && !top_p->isVisible());
  EXPECT_TRUE(deep_p && !deep_p->isVisible());  // still valid until the event loop runs
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(top_p.isNull());
  EXPECT_TRUE(deep_p.isNull());
  EXPECT_TRUE(mid_p.isNull());
  EXPECT_TRUE(inner_p.isNull());
  d->clear_layout(nullptr);
}

TEST_F(MainDialogTest, CameraTypeItemsFollowTheLanguage) {
  EXPECT_EQ(OrvexDialog::_camera_type_items(),
            (QStringList{"Standard Camera", "Physical Camera", "Corona Camera", "V-Ray Camera"}));
  orvex_i18n::set_lang("vi");
  EXPECT_NE(OrvexDialog::_camera_type_items().front(), "Standard Camera");
  EXPECT_EQ(OrvexDialog::_camera_type_items().size(), 4);
  orvex_i18n::set_lang("en");

  struct Case {
    std::optional<int> index;
    const char* expected;
  };
  for (const Case& c : {Case{7, "V-Ray Camera"}, Case{-3, "Standard Camera"}, Case{2, "Corona Camera"}})
    EXPECT_EQ(d->_camera_type_display(c.index), c.expected);
}

TEST_F(MainDialogTest, FocusChangesAfterTheDialogWasDeletedReachNothing) {
  QLineEdit outside;
  outside.show();
  d.reset();
  outside.activateWindow();
  outside.setFocus();
  QApplication::processEvents();
  SUCCEED();
}

}  // namespace
}  // namespace main_test
