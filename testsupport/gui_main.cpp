// Test entry for folders whose tests need widgets: one QApplication for the whole run.
#include "testsupport/test_env.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  orx_prepare_test_environment();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
