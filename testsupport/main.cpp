// Test entry for logic folders: no QApplication.
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  orx_prepare_test_environment();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
