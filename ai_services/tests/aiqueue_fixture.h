// A scripted driver and clock for the render queue, with every note line kept.
#pragma once

#include "ai_services/orvex_aiqueue.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace aiqueue_test {

using namespace orvex_aiqueue;

class FakeDriver : public Driver {
 public:
  std::set<std::string> gone;                       // exists() false
  std::set<std::string> prompted;                   // has_prompt() true
  std::map<std::string, std::string> start_answer;  // start_prompt() answer, default ""
  std::map<std::string, std::string> prompt;        // prompt_state() answer, default "writing"
  std::map<std::string, bool> send_ok;              // send() answer, default true
  std::map<std::string, std::vector<std::string>> flow;
  std::optional<std::string> refusal_word;  // no value: the driver has no refusal()
  bool has_send_edit = true;
  std::vector<std::string> calls;  // "op cam"
  std::vector<Json> edits_sent;
  // Runs inside the named operation ("start_prompt", "send", ...) before it answers.
  std::map<std::string, std::function<void(const std::string& cam)>> during;

  bool exists(const std::string& cam) override { return hit("exists", cam), !gone.count(cam); }
  bool has_prompt(const std::string& cam) override { return hit("has_prompt", cam), prompted.count(cam) > 0; }
  std::string start_prompt(const std::string& cam) override {
    hit("start_prompt", cam);
    auto it = start_answer.find(cam);
    return it == start_answer.end() ? "" : it->second;
  }
  std::string prompt_state(const std::string& cam) override {
    hit("prompt_state", cam);
    auto it = prompt.find(cam);
    return it == prompt.end() ? "writing" : it->second;
  }
  bool send(const std::string& cam) override {
    hit("send", cam);
    auto it = send_ok.find(cam);
    return it == send_ok.end() || it->second;
  }
  std::optional<bool> send_edit(const std::string& cam, const Json& edit) override {
    if (!has_send_edit) return std::nullopt;
    hit("send_edit", cam);
    edits_sent.push_back(edit);
    auto it = send_ok.find(cam);
    return it == send_ok.end() || it->second;
  }
  std::optional<std::string> refusal(const std::string& cam) override {
    if (!refusal_word) return std::nullopt;
    hit("refusal", cam);
    return refusal_word;
  }
  std::vector<std::string> flow_state(const std::string& cam) override {
    hit("flow_state", cam);
    auto it = flow.find(cam);
    return it == flow.end() ? std::vector<std::string>{} : it->second;
  }
  int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

 private:
  void hit(const std::string& op, const std::string& cam) {
    calls.push_back(op + " " + cam);
    if (auto it = during.find(op); it != during.end() && it->second) it->second(cam);
  }
};

struct Rig {
  std::shared_ptr<FakeDriver> driver = std::make_shared<FakeDriver>();
  double now = 1000.0;
  std::vector<std::string> notes;
  std::vector<std::pair<double, double>> draws;
  std::unique_ptr<RenderQueue> q;

  explicit Rig(bool overlap = false, std::pair<double, double> rest = {0, 0}, double drawn = 30.0) {
    QueueOptions o;
    o.clock = [this] { return now; };
    o.log = [this](const std::string& line) { notes.push_back(line); };
    o.overlap = overlap;
    o.rest = rest;
    o.draw = [this, drawn](double lo, double hi) {
      draws.emplace_back(lo, hi);
      return drawn;
    };
    q = std::make_unique<RenderQueue>(driver, std::move(o));
  }
  std::string state(std::size_t i) const { return q->items.at(i)->state; }
  std::string why(std::size_t i) const { return q->items.at(i)->why; }
};

}  // namespace aiqueue_test
