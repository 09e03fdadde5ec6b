// Stand-in tests that also need widgets (the dialog's panels and questions): a QApplication for
// the test's lifetime (this test executable has none of its own) and a test dialog.
#pragma once

#include "dialog/testsupport/test_view_dialog.h"
#include "fixture.h"
#include "i18n/orvex_i18n.h"
#include "standin/host_look.h"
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
// pictures show the plug-in's windows as they appear there.
inline void make_gui_app(std::unique_ptr<QApplication>& app) {
  static int argc = 1;
  static char name[] = "tests_standin";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() != nullptr) return;
  app = std::make_unique<QApplication>(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setPalette(standin::host_palette());
}

class GuiStandinTest : public StandinTest {
 protected:
  void SetUp() override {
    make_gui_app(app_);
    StandinTest::SetUp();
    orvex_i18n::set_lang("en");
    orvex_data::set_ui_scale_for_tests(1.0);
    dialog = std::make_unique<dialog_test::TestViewDialog>();
  }
  void TearDown() override {
    dialog.reset();
    StandinTest::TearDown();
    app_.reset();
  }

  std::unique_ptr<dialog_test::TestViewDialog> dialog;

 private:
  std::unique_ptr<QApplication> app_;
};

}  // namespace standin_test
