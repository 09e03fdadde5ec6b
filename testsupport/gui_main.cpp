// Test entry for folders whose tests need widgets: one QApplication for the whole run.
#include "testsupport/test_env.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  orx_prepare_test_environment();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  orx_fresh_settings_per_test();
  const int result = RUN_ALL_TESTS();
  // Widgets and layouts handed to deleteLater by the last test go now, not with the process:
  // the leak check at exit would count them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  orx_run_tests_done();
  return result;
}
