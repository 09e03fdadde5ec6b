// A test suite with one loopback update server for all of its tests, the updater's state
// reset for each test and the console captured.
#pragma once

#include "updater/tests/support/update_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace upd_test {

class ServerSuite : public ::testing::Test {
 public:
  static inline std::unique_ptr<UpdateServer> server;
  std::optional<orvex_updater::testing::Override> seams;
  ConsoleLines console;

  static void SetUpTestSuite() { server = std::make_unique<UpdateServer>(); }
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override { orvex_updater::reset_state_for_tests(); }
  void TearDown() override { orvex_updater::reset_state_for_tests(); }
  std::string url(const std::string& path) const { return server->origin() + path; }
};

}  // namespace upd_test
