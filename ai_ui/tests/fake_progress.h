// A recording AI hub for the progress tests: fixed answers per operation, operations that
// fail on request, and optional operations that can be withdrawn.
#pragma once

#include "ai_ui/orvex_aiprogress.h"
#include "core/orx_error.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace progress_test {

using orx::Json;

class FakeProgressHub : public orvex_aiprogress::ProgressHub {
 public:
  std::vector<std::string> calls;  // "operation cam"
  std::set<std::string> raise;     // operations that fail with a two-line error

  Json state;                       // flow_state
  std::map<std::string, Json> live; // flow_live by camera
  Json timeline = Json::object();
  std::string reason = "network down";
  std::string job_of = "J1";
  Json project;
  std::map<std::string, Json> cameras;
  std::map<std::string, std::string> names;
  std::optional<std::string> engine, fail_code;
  std::optional<Json> edit, active, queue, elapsed, failed;
  std::optional<bool> stop, login;

  Json flow_state(const std::string& c) override { return hit("flow_state", c, state); }
  Json flow_live(const std::string& c) override {
    auto it = live.find(c);
    return hit("flow_live", c, it == live.end() ? Json() : it->second);
  }
  std::string flow_fail_reason(const std::string& c) override { return hit("flow_fail_reason", c, reason); }
  Json flow_timeline(const std::string& c) override { return hit("flow_timeline", c, timeline); }
  std::string _flow_job_of(const std::string& c) override { return hit("_flow_job_of", c, job_of); }
  Json data() override { return hit("data", "", project); }
  Json camera_of(const std::string& c) override {
    auto it = cameras.find(c);
    return hit("camera_of", c, it == cameras.end() ? Json() : it->second);
  }
  std::string name_of(const std::string& c) override {
    auto it = names.find(c);
    return hit("name_of", c, it == names.end() ? c : it->second);
  }
  std::optional<std::string> job_engine(const std::string& c) override { return hit("job_engine", c, engine); }
  std::optional<Json> edit_job(const std::string& c) override { return hit("edit_job", c, edit); }
  std::optional<std::string> flow_fail_code(const std::string& c) override { return hit("flow_fail_code", c, fail_code); }
  std::optional<Json> flow_active() override { return hit("flow_active", "", active); }
  std::optional<Json> flow_queue(const std::string& c) override { return hit("flow_queue", c, queue); }
  std::optional<Json> flow_elapsed(const std::string& c) override { return hit("flow_elapsed", c, elapsed); }
  std::optional<bool> flow_stop(const std::string& c) override { return hit("flow_stop", c, stop); }
  std::optional<bool> flow_login() override { return hit("flow_login", "", login); }
  std::optional<Json> edit_failed(const std::string& c) override { return hit("edit_failed", c, failed); }
  void edit_retry(const std::string& c) override { hit("edit_retry", c, 0); }

  bool called(const std::string& op) const {
    for (const auto& c : calls)
      if (c == op || c.rfind(op + " ", 0) == 0) return true;
    return false;
  }

 private:
  template <class T>
  T hit(const std::string& op, const std::string& cam, T answer) {
    calls.push_back(cam.empty() ? op : op + " " + cam);
    if (raise.count(op)) throw orx::RuntimeError(op + " failed\nsecond line");
    return answer;
  }
};

}  // namespace progress_test
