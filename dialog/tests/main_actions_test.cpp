// Duplicate, rename and delete; add camera; the output folder verdict; closing and the Esc
// guard. Host-less.
#include "main_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <filesystem>

namespace main_test {
namespace {

using orx_modal::ScopedAnswers;

orx_modal::Answer click(const QString& text) {
  return [text](QWidget& modal) { ASSERT_TRUE(orx_modal::click_button(modal, text)); };
}

class ActionsTest : public MainDialogTest {};

TEST_F(ActionsTest, DuplicateAndDeleteAreDebouncedOnTheMonotonicClock) {
  if (!has_footer_and_settings()) GTEST_SKIP() << "the footer and the settings pages are not built yet";
  d->_selected_cam_handle = 1001;
  d->_selected_cam_name = "Virtual_Camera_01";
  d->_on_duplicate_clicked();  // host-less: the service refuses
  EXPECT_TRUE(status().startsWith("Duplicate failed: ")) << status().toStdString();
  d->show_status("x");
  now += 0.3;
  d->_on_duplicate_clicked();
  EXPECT_EQ(status(), "x");
  now += 0.2;  // 0.5 s after the first: passes
  d->_on_duplicate_clicked();
  EXPECT_NE(status(), "x");

  // A delete answered No still counts; a second click within 0.5 s asks nothing.
  ScopedAnswers answers({click("&No")});
  EXPECT_EQ(d->_on_delete_clicked(), std::nullopt);
  now += 0.2;
  EXPECT_EQ(d->_on_delete_clicked(), std::nullopt);
  EXPECT_EQ(answers.taken(), 1);
  EXPECT_EQ(answers.unanswered(), 0);
  EXPECT_EQ(d->_selected_cam_handle, 1001);

  now += 1.0;
  answers.add(click("&Yes"));
  EXPECT_EQ(d->_on_delete_clicked(), true);  // host-less: the service answers ok
  EXPECT_TRUE(QTest::qWaitFor([this] { return status().startsWith("Camera deleted: "); }, 3000)) << status().toStdString();
}

TEST_F(ActionsTest, DeleteActsOnTheCameraConfirmedEvenWhenTheSelectionMovedMeanwhile) {
  if (!has_footer_and_settings()) GTEST_SKIP() << "the footer and the settings pages are not built yet";
  d->_selected_cam_handle = 1001;
  d->_selected_cam_name = "Virtual_Camera_01";
  ScopedAnswers answers({[this](QWidget& modal) {
    d->_selected_cam_handle = 1002;  // the live follow moved the selection while asking
    ASSERT_TRUE(orx_modal::click_button(modal, "&Yes"));
  }});
  EXPECT_EQ(d->_on_delete_clicked(), true);
  EXPECT_EQ(d->_selected_cam_handle, 1002);  // not the one deleted: left alone
}

TEST_F(ActionsTest, AddCameraHostLessLeavesTheStatusAndTargetForTheRefresh) {
  if (!has_footer_and_settings()) GTEST_SKIP() << "the footer and the settings pages are not built yet";
  EXPECT_EQ(d->add_camera(), true);
  EXPECT_TRUE(QTest::qWaitFor([this] { return status().contains("Simulated_Camera_01"); }, 3000)) << status().toStdString();
  now += 0.3;
  EXPECT_EQ(d->add_camera(), std::nullopt);  // debounced
}

TEST_F(ActionsTest, OutputFolderVerdicts) {
  namespace fs = std::filesystem;
  const fs::path base = fs::path(d->temp_dir) / "out_verdict";
  fs::create_directories(base / "ok");
  struct Case {
    fs::path path;
    const char* key;
    bool exists;
  };
  for (const Case& c : {Case{base / "ok", "output_state_valid", true},
                        Case{base / "new", "output_state_will_create", false},
                        Case{base / "no" / "deeper", "output_state_invalid", false}}) {
    const auto v = orvex_main::output_verdict(QString::fromStdString(c.path.string()));
    EXPECT_STREQ(v.key, c.key) << c.path;
    EXPECT_EQ(v.exists, c.exists) << c.path;
  }
  // As root every folder is writable: the read-only verdict goes through the seam.
  orvex_main::set_writable_check_for_tests([](const QString&) { return false; });
  EXPECT_STREQ(orvex_main::output_verdict(QString::fromStdString((base / "ok").string())).key, "output_state_readonly");
  EXPECT_STREQ(orvex_main::output_verdict(QString::fromStdString((base / "new").string())).key, "output_state_invalid");
  orvex_main::set_writable_check_for_tests({});

  if (!has_footer_and_settings()) {
    fs::remove_all(base);
    GTEST_SKIP() << "the settings pages are not built yet";
  }
  auto* out = w<QLineEdit>("txt_out_path");
  auto* open = w<QWidget>("btn_open_out");
  ASSERT_TRUE(out && open);
  out->setText("   ");
  d->_update_output_path_state();
  EXPECT_FALSE(open->isEnabled());
  d->_update_output_path_state(QString::fromStdString("  " + (base / "ok").string() + "  "));
  EXPECT_TRUE(open->isEnabled());
  fs::remove_all(base);
}

TEST_F(ActionsTest, RejectNeverClosesACloseDoesAndEndsTheEscGuard) {
  d->show();
  d->reject();
  EXPECT_TRUE(d->isVisible());
  QTest::keyClick(d.get(), Qt::Key_Escape);
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(d->close());
  EXPECT_FALSE(d->isVisible());
  EXPECT_TRUE(d->_esc_guard_done);
  EXPECT_FALSE(d->_esc_guard_was);  // host-less: nothing was saved, nothing to put back
  for (QTimer* t : {d->_thumb_timer.data(), d->_idle_timer.data(), d->_active_cam_timer.data(), d->_search_timer.data(),
                    d->_res_timer.data(), d->_startup_timer.data()})
    EXPECT_FALSE(t->isActive());
}

TEST_F(ActionsTest, WindowsBelongToTheDialogUpToEightLevelsUp) {
  std::vector<std::unique_ptr<QWidget>> keep;
  QWidget* parent = d.get();
  std::vector<QWidget*> chain;
  for (int i = 0; i < 9; ++i) {
    auto* win = new QWidget(parent, Qt::Window);
    chain.push_back(win);
    parent = win;
  }
  EXPECT_TRUE(d->_owns_window(d.get()));
  EXPECT_TRUE(d->_owns_window(chain[0]));
  EXPECT_TRUE(d->_owns_window(chain[6]));
  EXPECT_FALSE(d->_owns_window(chain[8]));
  EXPECT_FALSE(d->_owns_window(nullptr));
  QWidget stranger;
  EXPECT_FALSE(d->_owns_window(&stranger));
}

}  // namespace
}  // namespace main_test
