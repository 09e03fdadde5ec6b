// The Esc guard of the main dialog with the stand-in as the host: while the focus is inside the
// dialog or a render of the plug-in runs, the host's Esc interrupt is off; the saved setting
// goes back when neither holds, when Esc is let go, and always when the dialog ends, also
// when it is destroyed without a close.
#include "dialog/testsupport/layout_host.h"
#include "dialog/testsupport/test_view_dialog.h"
#include "gui_fixture.h"
#include "platform/orx_platform_keys.h"
#include "scene/orvex_core_scene.h"

#include <QLineEdit>

namespace standin_test {
namespace {

using dialog_test::LayoutHost;

class EscGuard : public GuiStandinTest {
 protected:
  void SetUp() override {
    GuiStandinTest::SetUp();
    keyboard = std::make_shared<orx::platform::FakeKeyboard>();
    orx::platform::set_keyboard_for_tests(keyboard);
    d = std::make_unique<LayoutHost>();
    outside = std::make_unique<QWidget>();
    inside = new QLineEdit(d.get());
  }
  void TearDown() override {
    d.reset();
    outside.reset();
    orx::platform::set_keyboard_for_tests(nullptr);
    GuiStandinTest::TearDown();
  }
  bool host_esc() { return scene().host.escape_enable; }
  // Live entries of the Esc watch list.
  static long watched() {
    const auto& list = orvex_viewport::ESC_WATCH_();
    return std::count_if(list.begin(), list.end(), [](const QPointer<QObject>& w) { return !w.isNull(); });
  }
  void hold_esc(bool held) {
    if (held) keyboard->held = {orx::platform::VK_ESCAPE_};
    else keyboard->held.clear();
  }

  std::shared_ptr<orx::platform::FakeKeyboard> keyboard;
  std::unique_ptr<LayoutHost> d;
  std::unique_ptr<QWidget> outside;
  QWidget* inside = nullptr;
};

TEST_F(EscGuard, FocusArmsAndLeavingPutsTheSettingBackOnceEscIsLetGo) {
  scene().host.escape_enable = true;
  d->_on_app_focus_changed(outside.get(), inside);
  EXPECT_FALSE(host_esc());
  EXPECT_EQ(d->_esc_guard_was, true);
  d->_on_app_focus_changed(inside, d->req<QWidget>("capture_btn"));  // still inside: armed
  EXPECT_FALSE(host_esc());

  hold_esc(true);  // leaves with Esc held: stays off, the tick does nothing else
  d->_on_app_focus_changed(inside, outside.get());
  EXPECT_FALSE(host_esc());
  EXPECT_TRUE(d->_esc_tick());
  EXPECT_FALSE(host_esc());
  hold_esc(false);
  EXPECT_FALSE(d->_esc_tick());  // the first tick after Esc is let go
  EXPECT_TRUE(host_esc());
  EXPECT_EQ(d->_esc_guard_was, std::nullopt);

  // A host whose setting was off gets off back.
  scene().host.escape_enable = false;
  d->_on_app_focus_changed(outside.get(), inside);
  d->_on_app_focus_changed(inside, outside.get());
  EXPECT_FALSE(host_esc());
}

TEST_F(EscGuard, ARenderOfThePlugInArmsItWhileTheFocusIsOutside) {
  scene().host.escape_enable = true;
  outside->show();
  outside->activateWindow();
  orvex_core::esc_render_run(true);  // not watched yet: nobody is told
  EXPECT_TRUE(host_esc());
  d->_esc_tick();  // registers the dialog
  EXPECT_EQ(watched(), 1);
  orvex_core::esc_render_run(true);
  EXPECT_FALSE(host_esc());
  EXPECT_TRUE(d->_esc_render);
  orvex_core::esc_render_run(false);
  EXPECT_TRUE(host_esc());
  EXPECT_EQ(d->_esc_guard_was, std::nullopt);
}

TEST_F(EscGuard, AHostWithoutTheSettingIsNeverTouched) {
  sim->runtime().set_missing("escapeEnable");
  d->_on_app_focus_changed(outside.get(), inside);
  EXPECT_EQ(d->_esc_guard_was, std::nullopt);
  d->_esc_render_set(true);
  EXPECT_EQ(d->_esc_guard_was, std::nullopt);
  sim->runtime().set_missing("escapeEnable", false);
  EXPECT_TRUE(host_esc());
}

TEST_F(EscGuard, TheEndPutsTheSettingBackEvenWithEscHeldAndStopsListening) {
  scene().host.escape_enable = true;
  d->connect_focus_guard();
  d->show();
  d->_esc_tick();
  d->_on_app_focus_changed(outside.get(), inside);
  ASSERT_FALSE(host_esc());
  d->_esc_guard_end();  // still shown: nothing yet
  EXPECT_FALSE(host_esc());
  d->hide();
  hold_esc(true);
  d->_esc_guard_end();
  EXPECT_TRUE(host_esc());
  EXPECT_TRUE(d->_esc_guard_done);
  EXPECT_EQ(watched(), 0);
  // Focus changes no longer reach the guard.
  hold_esc(false);
  dialog_test::activate(*d);
  inside->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(host_esc());
  EXPECT_EQ(d->_esc_guard_was, std::nullopt);
}

TEST_F(EscGuard, ADialogDestroyedWithoutACloseStillPutsTheSettingBack) {
  scene().host.escape_enable = true;
  d->_esc_tick();
  d->_on_app_focus_changed(outside.get(), inside);
  ASSERT_FALSE(host_esc());
  d.reset();  // the host shut down around it
  EXPECT_TRUE(host_esc());
  EXPECT_EQ(watched(), 0);
}

}  // namespace
}  // namespace standin_test
