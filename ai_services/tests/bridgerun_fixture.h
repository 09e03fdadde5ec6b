// A flow root of its own for the runner's tests, with the runner's process-wide records
// put back to their load-time values around each test.
#pragma once

#include "flow_fixture.h"

#include "ai_services/orvex_bridgerun.h"
#include "core/orx_text.h"

#include <gtest/gtest.h>

namespace bridge_test {

inline void reset_runner_state() {
  namespace R = orvex_bridgerun;
  R::STOP_().clear_for_tests();
  R::SEEN_().store(false);
  R::SIGNED_OUT_().set(std::nullopt);
  R::set_after_error({});
  std::lock_guard lock(R::DROP_LOCK_());
  R::DROPPED_().clear();
}

class RunnerTest : public flow_test::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    orvex_bridgerun::load();  // the journal's `quiet` receives the store's reports
    orvex_flow::set_release_for_tests(0);
    reset_runner_state();
  }
  void TearDown() override {
    reset_runner_state();
    orvex_flow::set_release_for_tests(std::nullopt);
    FlowTest::TearDown();
  }
  // The lines of a file under the flow root as records (broken lines left out).
  std::vector<orx::Json> lines(const std::string& rel) const {
    std::vector<orx::Json> out;
    const std::string text = orx_test::read_all(flow(rel));
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t j = text.find('\n', i);
      if (j == std::string::npos) j = text.size();
      try {
        out.push_back(orx::loads(text.substr(i, j - i)));
      } catch (const std::exception&) {
      }
      i = j + 1;
    }
    return out;
  }
  // "kind" of each line, or "kind:field" when `field` is given and present.
  std::vector<std::string> kinds(const std::string& rel, const char* field = nullptr) const {
    std::vector<std::string> out;
    for (const auto& l : lines(rel)) {
      std::string k = l.value("kind", "");
      if (field && l.contains(field)) k += ":" + orvex_flow::text_form_(l[field]);
      out.push_back(k);
    }
    return out;
  }
  std::vector<std::string> journal(const char* field = nullptr) const { return kinds("events/bridge_run.jsonl", field); }
};

}  // namespace bridge_test
