// The dialog's keys: Return presses only the focused button, Esc steps back one layer and never
// closes the dialog; the focus coming in from outside re-checks the renderer. Without the host
// (the guard itself, with the host's Esc setting, is tested with the stand-in).
#include "dialog/orvex_testrow.h"
#include "layout_fixture.h"
#include "dialog/testsupport/test_view_dialog.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_keys.h"
#include "ui_base/orvex_data.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using dialog_test::LayoutHost;
using orvex_layout::DialogLayoutMixin;

class LayoutKeys : public layout_test::LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    keyboard = std::make_shared<orx::platform::FakeKeyboard>();
    orx::platform::set_keyboard_for_tests(keyboard);
    build();
    field = new QLineEdit(d.get());
    d->layout()->addWidget(field);
    dialog_test::activate(*d);
    d->take_calls();
    d->_test_row_renderer.reset();
  }
  void TearDown() override {
    LayoutTest::TearDown();
    DialogLayoutMixin::ai_layout_links().escape = nullptr;
    orx::platform::set_keyboard_for_tests(nullptr);
  }
  void press(int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(d.get(), &event);
  }

  std::shared_ptr<orx::platform::FakeKeyboard> keyboard;
  QLineEdit* field = nullptr;  // a text field of the dialog
};

TEST_F(LayoutKeys, ReturnPressesOnlyAFocusedEnabledButtonOfTheDialog) {
  auto* capture = d->req<QPushButton>("capture_btn");
  QSignalSpy clicks(capture, &QPushButton::clicked);
  capture->setFocus();
  press(Qt::Key_Return);
  QTest::qWait(200);  // animateClick releases later
  EXPECT_EQ(clicks.count(), 1);

  capture->setEnabled(false);
  press(Qt::Key_Enter);
  QTest::qWait(200);
  EXPECT_EQ(clicks.count(), 1);

  // In a text field Return presses no button, not even a default one.
  capture->setEnabled(true);
  capture->setDefault(true);
  field->setFocus();
  press(Qt::Key_Return);
  QTest::qWait(200);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_TRUE(d->isVisible());
}

TEST_F(LayoutKeys, NoPushButtonOfEitherWindowIsDefault) {
  for (QWidget* root : {static_cast<QWidget*>(d.get()), d->req<QWidget>("settings_dialog")})
    for (QPushButton* b : root->findChildren<QPushButton*>()) {
      EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
      EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
    }
}

TEST_F(LayoutKeys, EscStepsBackOneLayerPerPressAndNeverCloses) {
  auto* overlay = new QWidget(d.get());
  d->ui["zoom_overlay"] = overlay;
  overlay->show();
  d->batch_running = true;
  press(Qt::Key_Escape);  // the overlay only
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_TRUE(d->take_calls().empty());
  press(Qt::Key_Escape);  // then the batch
  EXPECT_EQ(d->take_calls(), std::vector<std::string>{"request_cancel"});

  // Edit mode declines the key: the same press goes on to the batch; when it takes it, no more.
  int asked = 0;
  bool takes = false;
  DialogLayoutMixin::ai_layout_links().escape = [&](orvex_host::LegacyWidgetView&) {
    ++asked;
    return takes;
  };
  d->_edit_on = true;
  press(Qt::Key_Escape);
  EXPECT_EQ(d->take_calls(), std::vector<std::string>{"request_cancel"});
  takes = true;
  press(Qt::Key_Escape);
  EXPECT_TRUE(d->take_calls().empty());
  EXPECT_EQ(asked, 2);

  d->_edit_on = nullptr;
  d->batch_running = false;
  press(Qt::Key_Escape);  // nothing left to step back from
  EXPECT_TRUE(d->take_calls().empty());
  EXPECT_TRUE(d->isVisible());
}

TEST_F(LayoutKeys, FocusFromOutsideRechecksTheRenderer) {
  QWidget outside;
  auto* inside = d->req<QWidget>("capture_btn");
  QWidget* also_inside = field;
  d->_renderer_recheck(inside, also_inside);  // moved within the dialog
  d->_renderer_recheck(inside, &outside);     // went elsewhere
  EXPECT_FALSE(d->_test_row_renderer);  // the renderer check records the renderer it sees
  keyboard->held = {orx::platform::VK_ESCAPE_};
  d->_renderer_recheck(&outside, inside);  // Esc held
  EXPECT_FALSE(d->_test_row_renderer);
  keyboard->held.clear();
  d->_renderer_recheck(nullptr, inside);  // came in: from nowhere counts as outside
  EXPECT_EQ(d->_test_row_renderer, "standard");  // no host: the standard renderer
  d->_test_row_renderer.reset();
  d->_renderer_recheck(&outside, also_inside);
  EXPECT_EQ(d->_test_row_renderer, "standard");
  // A window of the dialog (the settings window) belongs to it.
  EXPECT_TRUE(d->_owns_window(d->req<QWidget>("btn_settings_done")));
  EXPECT_FALSE(d->_owns_window(&outside));
}

TEST_F(LayoutKeys, TheTickStopsWhileEscIsHeld) {
  EXPECT_FALSE(d->_esc_tick());
  keyboard->held = {orx::platform::VK_ESCAPE_};
  EXPECT_TRUE(d->_esc_tick());
  keyboard->fail = true;  // an unreadable keyboard counts as not held
  EXPECT_FALSE(d->_esc_tick());
}

}  // namespace
