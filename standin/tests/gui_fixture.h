// Stand-in tests that also need widgets (the dialog's panels and questions): a QApplication (this
// test executable has none of its own) and a test dialog.
#pragma once

#include "dialog/testsupport/test_view_dialog.h"
#include "fixture.h"
#include "i18n/orvex_i18n.h"
#include "standin/host_look.h"
#include "testsupport/test_env.h"
#include "ui_base/orvex_data.h"

#include <QApplication>
#include <QElapsedTimer>

#include <memory>

namespace standin_test {

// Runs the event loop until `done` or `ms` have passed; whether it came true.
template <class F>
bool wait_for(F done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Makes the test process's QApplication when there is none yet, with the host's look, so the
// pictures show the plug-in's windows as they appear there. It is kept until every test of the
// process has run, as the host keeps its own: Qt's animation timer does not start again in a
// second application made after the first is gone, so later tests' slides would stand still.
inline void make_gui_app() {
  static int argc = 1;
  static char name[] = "tests_standin";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() != nullptr) return;
  auto* app = new QApplication(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setPalette(standin::host_palette());
  orx_on_tests_done([app] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete app;
  });
}

class GuiStandinTest : public StandinTest {
 protected:
  void SetUp() override {
    make_gui_app();
    StandinTest::SetUp();
    orvex_i18n::set_lang("en");
    orvex_data::set_ui_scale_for_tests(1.0);
    dialog = std::make_unique<dialog_test::TestViewDialog>();
  }
  void TearDown() override {
    dialog.reset();
    StandinTest::TearDown();
  }

  std::unique_ptr<dialog_test::TestViewDialog> dialog;
};

}  // namespace standin_test
