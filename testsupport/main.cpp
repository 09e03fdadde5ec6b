// Test entry for logic folders: no QApplication.
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  orx_prepare_test_environment();
  ::testing::InitGoogleTest(&argc, argv);
  orx_fresh_settings_per_test();
  const int result = RUN_ALL_TESTS();
  orx_run_tests_done();
  return result;
}
