// Recording fakes of the main dialog, the AI prompt panel and the AI hub, as the render queue's
// hub side reads them.
#pragma once

#include "ai_services/orvex_ai.h"
#include "ai_services/orvex_aiqueue_hub.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace aiqueue_hub_test {

using namespace orvex_aiqueue_hub;

// Queue timers and the painting before a draft render need an application object; made once
// and kept for the rest of the run.
inline void ensure_app() {
  static int argc = 1;
  static char name[] = "tests_ai_services";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// A recording main dialog; its test render runs `render` (a throw is a failed render).
struct FakeDialog : QueueDialog {
  std::unique_ptr<QObject> object = std::make_unique<QObject>();
  bool has_render = true;
  std::function<void(const Json& cam)> render;
  bool quiet = false;
  std::vector<bool> quiet_seen_in_render;
  std::string reason;
  std::vector<std::string> questions;
  bool answer = true;
  std::vector<Json> rendered;

  QObject* dialog_object() override { return object.get(); }
  bool has_run_test_render() override { return has_render; }
  void run_test_render(const Json& cam) override {
    rendered.push_back(cam);
    quiet_seen_in_render.push_back(quiet);
    if (render) render(cam);
  }
  void set_test_render_quiet(bool q) override { quiet = q; }
  std::string test_render_reason() override { return reason; }
  bool confirm_yes_no(const std::string& title, const std::string& text) override {
    questions.push_back(title + "|" + text);
    return answer;
  }
};

// A recording prompt panel.
struct FakePanel : QueuePanel {
  std::unique_ptr<QObject> object = std::make_unique<QObject>();
  bool running = false;
  Json ctx = Json::object();
  std::optional<std::string> error;
  std::optional<Json> shown;
  bool has_generate_for_draw = false;
  std::function<void()> on_generate;  // what the panel's own generate action does
  std::vector<std::string> generated;  // "own" or "draw"
  std::map<std::string, std::string> cam_ids;  // handle text -> AI id
  bool scene_busy = false;
  QueueHub* hub = nullptr;
  FakeDialog dialog;
  bool has_dialog = true;
  std::optional<std::string> gone_word;
  std::vector<std::pair<Json, std::string>> fell;
  std::string project_line = "Villa by the sea", room_line, light_line;
  std::shared_ptr<orvex_ai::PolledJob> job;
  int timer_starts = 0;
  double t0 = 0;

  QObject* panel_object() override { return object.get(); }
  bool job_running() override { return running || job != nullptr; }
  Json job_ctx() override { return ctx; }
  std::optional<std::string> last_error_word() override { return error; }
  std::optional<Json> shown_camera() override { return shown; }
  void _on_generate() override {
    generated.push_back("own");
    if (on_generate) on_generate();
  }
  bool generate_for_draw() override {
    if (!has_generate_for_draw) return false;
    generated.push_back("draw");
    if (on_generate) on_generate();
    return true;
  }
  std::string _cam_id(const Json& handle) override {
    const auto it = cam_ids.find(handle.dump());
    return it == cam_ids.end() ? "" : it->second;
  }
  bool _scene_busy() override { return scene_busy; }
  QueueHub* _hub() override { return hub; }
  QueueDialog* host() override { return has_dialog ? &dialog : nullptr; }
  std::optional<std::string> render_gone(const Json&) override { return gone_word; }
  void note_source_fell(const Json& handle, const std::string& note) override { fell.emplace_back(handle, note); }
  std::string render_file_name(const std::string& image) override { return "rel/" + image.substr(image.rfind('/') + 1); }
  std::string _project_context(const Json&, const std::string& key) override {
    return key.empty() ? project_line : room_line;
  }
  std::string _project_light(const Json&, const std::string&, const std::string&) override { return light_line; }
  void set_job_ctx(Json c) override { ctx = std::move(c); }
  void set_job(std::shared_ptr<orvex_ai::PolledJob> j) override { job = std::move(j); }
  void start_poll_timer() override { ++timer_starts; }
  void set_job_t0(double t) override { t0 = t; }
};

// A recording hub; the QObject stands for the hub widget whose end the queue must notice.
struct FakeHub : QueueHub {
  std::unique_ptr<QObject> object = std::make_unique<QObject>();
  std::string key = "k1";
  bool project = true;
  Json project_data = Json{{"cameras", Json{{"a", Json::object()}, {"b", Json::object()}}}, {"refs", Json::array()}};
  std::set<std::string> in_scene{"a", "b"};
  std::map<std::string, Json> records;
  std::map<std::string, std::vector<std::string>> images;
  std::optional<bool> old, rewrite;
  std::optional<std::string> gate;
  std::optional<Json> follow;
  std::string send_answer = "job1";
  std::vector<std::pair<std::string, std::optional<Json>>> sends;
  std::vector<std::string> sent_marks;
  std::vector<std::string> flow = {};
  bool flow_throws = false;
  Json refused = Json::object(), reasons = Json::object();
  std::string job_of;
  std::optional<std::string> stop_words;
  FakePanel panel;
  bool has_panel = true;
  std::map<std::string, std::string> renders;  // camera id -> newest render path
  bool render_throws = false;
  std::vector<std::pair<std::string, bool>> notices;
  int view_updates = 0;
  std::unique_ptr<QTimer> timer;  // none: the hub has no queue timer
  std::optional<std::set<std::string>> viewport_once;

  FakeHub() { panel.hub = this; }

  QObject* hub_object() override { return object.get(); }
  std::string flow_key() override { return key; }
  bool has_project() override { return project; }
  Json data() override { return project_data; }
  std::optional<Json> camera_of(const std::string& c) override {
    return in_scene.count(c) ? std::optional<Json>(Json{{"name", "Cam " + c}}) : std::nullopt;
  }
  std::string name_of(const std::string& c) override { return "Cam " + c; }
  Json prompt_record(const std::string& c) override { return records.count(c) ? records[c] : Json::object(); }
  std::vector<std::string> flow_images(const std::string& c) override { return images[c]; }
  std::string send_to_flow(const std::string& c, const std::optional<Json>& f) override {
    sends.emplace_back(c, f);
    return send_answer;
  }
  std::vector<std::string> flow_state(const std::string&) override {
    if (flow_throws) throw std::runtime_error("flow table gone");
    return flow;
  }
  std::string flow_job_of(const std::string&) override { return job_of; }
  Json send_refused() override { return refused; }
  Json flow_reasons() override { return reasons; }
  QueuePanel* queue_panel() override { return has_panel ? &panel : nullptr; }
  std::optional<Json> render_source(const std::string& c) override {
    if (render_throws) throw std::runtime_error("render list unreadable");
    const auto it = renders.find(c);
    return it == renders.end() ? std::nullopt : std::optional<Json>(Json::array({it->second, "test", 1.0}));
  }
  void notify(const std::string& text, bool sticky) override { notices.emplace_back(text, sticky); }
  void update_views() override { ++view_updates; }
  QTimer* _queue_timer() override { return timer.get(); }
  std::set<std::string>* _viewport_once() override { return viewport_once ? &*viewport_once : nullptr; }
  std::optional<bool> prompt_old(const std::string&) override { return old; }
  std::optional<bool> rewrite_pending(const std::string&) override { return rewrite; }
  std::optional<std::string> ai_gate() override { return gate; }
  std::optional<Json> set_follow_of(const std::string&) override { return follow; }
  void set_sent(const std::string& c) override { sent_marks.push_back(c); }
  std::optional<std::string> flow_stop_words(const Json& info) override {
    return stop_words ? std::optional<std::string>(*stop_words + ":" + info["cam"].get<std::string>()) : std::nullopt;
  }
};

}  // namespace aiqueue_hub_test
