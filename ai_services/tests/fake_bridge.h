// An in-process bridge for the runner's timed tables: it answers from a per-request script
// (a list of replies per "METHOD target", the last one repeated) and records every request.
// Its state file names its port and token like the real program's. A fake clock and sleep
// stand beside it so that waits of minutes run in no time.
#pragma once

#include "ai_services/orvex_bridgeclient.h"
#include "core/orx_json.h"
#include "testsupport/test_files.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace bridge_test {

using orx::Json;

struct Reply {
  int status = 200;
  std::string body = "{}";
  double delay_s = 0;  // the bridge thinks this long before it answers
  std::string location;  // sent as "Location" (a redirect)
  bool drip = false;     // the body trickles out a byte every 0.2 s, for ever
};
inline Reply json_reply(const Json& v, int status = 200) { return {status, orx::dumps(v)}; }

class ScriptedBridge {
 public:
  explicit ScriptedBridge(std::string state_file) : state_(std::move(state_file)) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      Reply r{404, "{\"code\": \"not_found\"}"};
      {
        std::lock_guard lock(mu_);
        const std::string key = req.method + " " + req.target;
        requests_.push_back(key);
        bodies_.push_back(req.body);
        tokens_.push_back(req.get_header_value("X-VLM-Token"));
        types_.push_back(req.get_header_value("Content-Type"));
        auto it = script_.find(key);
        if (it != script_.end() && !it->second.empty()) {
          r = it->second.front();
          if (it->second.size() > 1) it->second.erase(it->second.begin());
        }
      }
      if (r.delay_s > 0) std::this_thread::sleep_for(std::chrono::duration<double>(r.delay_s));
      res.status = r.status;
      if (!r.location.empty()) res.set_header("Location", r.location);
      if (r.drip) {
        res.set_chunked_content_provider("application/json", [this](std::size_t, httplib::DataSink& sink) {
          if (stopping_) return false;
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          return sink.write(" ", 1);
        });
        return;
      }
      res.set_content(r.body, "application/json");
    };
    server_.Get(R"(.*)", handle);
    server_.Post(R"(.*)", handle);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    write_state(port_);
  }
  ~ScriptedBridge() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }

  // `pid` 0 leaves the pid out, so any /status pid counts as the bridge's.
  void write_state(int port, const std::string& token = "tok-123", int pid = 0) {
    std::filesystem::create_directories(std::filesystem::path(state_).parent_path());
    orx_test::write_all(state_, "{\"port\": " + std::to_string(port) + ", \"token\": \"" + token + "\"" +
                                    (pid ? ", \"pid\": " + std::to_string(pid) : std::string()) + "}");
    ::chmod(state_.c_str(), 0600);
  }
  // Replies for "METHOD target", in turn; the last one repeats.
  void on(const std::string& route, std::vector<Reply> replies) {
    std::lock_guard lock(mu_);
    script_[route] = std::move(replies);
  }
  void status(const Json& rec) { on("GET /status", {json_reply(rec)}); }
  std::vector<std::string> requests() {
    std::lock_guard lock(mu_);
    return requests_;
  }
  std::vector<std::string> bodies() {
    std::lock_guard lock(mu_);
    return bodies_;
  }
  std::vector<std::string> tokens() {
    std::lock_guard lock(mu_);
    return tokens_;
  }
  std::vector<std::string> content_types() {
    std::lock_guard lock(mu_);
    return types_;
  }
  int count(const std::string& route) {
    std::lock_guard lock(mu_);
    int n = 0;
    for (const auto& r : requests_) n += r == route;
    return n;
  }
  int port() const { return port_; }
  const std::string& state_file() const { return state_; }
  orvex_bridgeclient::QuillonClient client(double timeout = 5) const {
    return orvex_bridgeclient::QuillonClient(state_, std::nullopt, std::nullopt, false, timeout);
  }

 private:
  std::string state_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mu_;
  std::map<std::string, std::vector<Reply>> script_;
  std::vector<std::string> requests_, bodies_, tokens_, types_;
  std::atomic<bool> stopping_{false};
};

// A clock that moves only when the code under test sleeps.
struct FakeTime {
  double now = 1000.0;
  std::vector<double> naps;
  std::function<double()> clock() {
    return [this] { return now; };
  }
  std::function<void(double)> sleep() {
    return [this](double s) {
      naps.push_back(s);
      now += s;
    };
  }
};

}  // namespace bridge_test
