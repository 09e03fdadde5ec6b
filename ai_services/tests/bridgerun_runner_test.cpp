// One job through the runner against the scripted bridge, with a fake clock and sleep: the
// events and journal of a good job, each way a job fails, sign-in waits, resends, drops
// and stops.
#include "bridgerun_fixture.h"
#include "fake_bridge.h"
#include "test_json.h"

#include <QColor>
#include <QImage>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
namespace R = orvex_bridgerun;
using orx::Json;
using orx_test::obj;

namespace bridge_test {
namespace {

const std::string kId = "20250314_091502_ab12cd";

void write_png(const std::string& path, int w, int h, QColor color) {
  fs::create_directories(fs::path(path).parent_path());
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(color);
  ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));
}

class RunnerRun : public RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    bridge_ = std::make_unique<ScriptedBridge>(dir_.path("state/state.json"));
    bridge_->status(ready());
    bridge_->on("POST /jobs/generate", {json_reply(obj({{"job_id", "b1"}})), json_reply(obj({{"job_id", "b2"}}))});
    source_ = dir_.path("src/room.png");
    write_png(source_, 16, 12, Qt::gray);
    bridge_dir_ = flow("out/" + kId + "/_bridge");
  }
  static Json ready() {
    return obj({{"pid", 5}, {"status", "ready"}, {"ready", true}, {"version", "0.1.1"}, {"protocol", 1}});
  }
  Json job(const Json& extra = Json::object()) {
    Json j = obj({{"id", kId}, {"engine", "bridge"}, {"images", Json::array({source_})}, {"prompt", "a room"}, {"count", 2}});
    for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
    orvex_flow::_write_json(flow("jobs/" + kId + ".json"), j);
    return j;
  }
  // A bridge image of index n, written whole, and the record of a succeeded bridge job.
  Json result(long long n, const Json& extra = Json::object()) {
    const std::string path = bridge_dir_ + "/orx_0" + std::to_string(n) + "_a.png";
    write_png(path, 20, 10, n == 1 ? Qt::red : Qt::blue);
    Json r = obj({{"files", Json::array({path})},
                  {"dimensions", Json::array({obj({{"width", 20}, {"height", 10}, {"method", "native"}})})},
                  {"resolution_tier", "2k_success"}});
    for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
    return obj({{"status", "succeeded"}, {"result", r}});
  }
  std::unique_ptr<R::Runner> runner() {
    return std::make_unique<R::Runner>(bridge_->client(), time_.sleep(), time_.clock());
  }
  // Runs the job through run_job; "code/detail" of its error event, or "done".
  std::string run(const Json& j) {
    auto r = runner();
    R::run_job(*r, j);
    for (const auto& l : lines("events/" + kId + ".jsonl"))
      if (l["kind"] == "error") return l["code"].get<std::string>() + "/" + l["detail"].get<std::string>();
    return events().empty() ? "nothing" : events().back();
  }
  std::vector<std::string> events(const char* field = nullptr) const { return kinds("events/" + kId + ".jsonl", field); }

  std::unique_ptr<ScriptedBridge> bridge_;
  FakeTime time_;
  std::string source_, bridge_dir_;
};

TEST_F(RunnerRun, TwoImageJobEventsImagesAndJournal) {
  bridge_->on("GET /jobs/b1", {json_reply(obj({{"status", "running"}})), json_reply(result(1))});
  bridge_->on("GET /jobs/b2", {json_reply(result(2))});
  put("host_options.json", "{\"remove_logo\": true}");
  EXPECT_EQ(run(job(obj({{"ratio", "16:9"}}))), "done");
  EXPECT_EQ(events("n"), (std::vector<std::string>{"accepted", "attached:1", "sent:1", "progress:1", "logo:1",
                                                   "progress:1", "sent:2", "logo:2", "progress:2", "done"}));
  const auto ev = lines("events/" + kId + ".jsonl");
  EXPECT_EQ(ev[3]["stage"], "making");
  EXPECT_EQ(ev[4]["outcome"], "not_supported");
  EXPECT_EQ(ev[5]["stage"], "download");
  EXPECT_EQ(ev[5]["width"], 20);
  EXPECT_EQ(ev[5]["low"], false);
  const std::string out = flow("out/" + kId);
  EXPECT_EQ(ev.back()["images"], Json::array({out + "/01.png", out + "/02.png"}));
  EXPECT_EQ(orx_test::read_all(out + "/01.png"), orx_test::read_all(bridge_dir_ + "/orx_01_a.png"));
  EXPECT_EQ(orx_test::read_all(out + "/02.png"), orx_test::read_all(bridge_dir_ + "/orx_02_a.png"));
  EXPECT_EQ(journal(), (std::vector<std::string>{"job"}));
  EXPECT_EQ(lines("events/bridge_run.jsonl")[0]["end"], "done");
  // What the bridge was asked: the ratio sentence, prefixes, the upload, no upscale, remove logo.
  const auto bodies = bridge_->bodies();
  std::vector<Json> submits;
  for (std::size_t i = 0; i < bodies.size(); ++i)
    if (bridge_->requests()[i] == "POST /jobs/generate") submits.push_back(orx::loads(bodies[i]));
  ASSERT_EQ(submits.size(), 2u);
  EXPECT_NE(submits[0]["prompt"].get<std::string>().find("Output image ratio: 16:9"), std::string::npos);
  EXPECT_EQ(submits[0]["filename_prefix"], "orx_01");
  EXPECT_EQ(submits[1]["filename_prefix"], "orx_02");
  EXPECT_EQ(submits[0]["output_dir"], bridge_dir_);
  EXPECT_EQ(submits[0]["allow_upscale"], false);
  EXPECT_EQ(submits[0]["remove_logo"], true);
  EXPECT_EQ(submits[0]["images_base64"][0].get<std::string>().rfind("data:image/png;base64,", 0), 0u);
  // No part file is left beside the results.
  for (const auto& e : fs::directory_iterator(out)) EXPECT_EQ(e.path().string().find(".part"), std::string::npos);
}

TEST_F(RunnerRun, FailureTable) {
  const std::string canary = dir_.path("canary.png");
  write_png(canary, 4, 4, Qt::green);
  struct Case {
    const char* name;
    Json job_extra;
    std::function<void()> script;
    std::string expect;
    std::vector<std::string> journal;
  };
  const auto failed = [](const char* code, const char* text = "") {
    return json_reply(obj({{"status", "failed"}, {"error_code", code}, {"error", text}}));
  };
  const std::vector<Case> cases{
      {"missing source", obj({{"images", Json::array({"", nullptr, dir_.path("none.png")})}}), [] {},
       "upload_failed/image missing", {"job"}},
      {"not an image", obj({{"images", Json::array({dir_.path("notes.txt")})}}),
       [&] { orx_test::write_all(dir_.path("notes.txt"), "secret"); }, "upload_failed/not an image", {"job"}},
      {"blank prompt", obj({{"prompt", "  "}}), [] {}, "flow_changed/empty prompt", {"job"}},
      {"stale bridge version", Json::object(),
       [&] { bridge_->status(obj({{"pid", 5}, {"version", "0.2.0"}})); }, "host_error/bridge_version",
       {"bridge_version", "job"}},
      {"submit quota", Json::object(), [&] { bridge_->on("POST /jobs/generate", {{429, "{}"}}); }, "quota/quota",
       {"blocked", "job"}},
      {"submit offline", Json::object(),
       [&] { bridge_->on("POST /jobs/generate", {{503, "{\"code\": \"offline\"}"}}); }, "host_error/offline", {"job"}},
      {"submit unknown", Json::object(),
       [&] { bridge_->on("POST /jobs/generate", {{400, "{\"code\": \"weird\"}"}}); }, "host_error/weird", {"job"}},
      {"submit refused", Json::object(),
       [&] { bridge_->on("POST /jobs/generate", {{400, "{\"code\": \"refused\"}"}}); }, "refused/refused",
       {"refused", "job"}},
      {"bridge timeout", Json::object(), [&] { bridge_->on("GET /jobs/b1", {failed("timeout")}); }, "no_result/timeout",
       {"job"}},
      {"bridge unknown code", Json::object(), [&] { bridge_->on("GET /jobs/b1", {failed("odd")}); }, "flow_error/odd",
       {"job"}},
      {"bridge no code", Json::object(), [&] { bridge_->on("GET /jobs/b1", {failed("")}); },
       "flow_error/provider_error", {"job"}},
      {"signed out", Json::object(),
       [&] { bridge_->on("GET /jobs/b1", {failed("provider_error", "Cookies Have Expired")}); },
       "login_required/signed_out", {"signed_out", "job"}},
      {"listed file missing", Json::object(),
       [&] {
         bridge_->on("GET /jobs/b1", {json_reply(obj({{"status", "succeeded"},
                                                      {"result", obj({{"files", Json::array({dir_.path("x.png")})}})}}))});
       },
       "no_result/no image", {"job"}},
      {"canary outside", Json::object(),
       [&] {
         bridge_->on("GET /jobs/b1",
                     {json_reply(obj({{"status", "succeeded"}, {"result", obj({{"files", Json::array({canary})}})}}))});
       },
       "no_result/no image", {"job"}},
      {"dot-dot into the canary", Json::object(),
       [&] {
         fs::create_directories(bridge_dir_);
         bridge_->on("GET /jobs/b1", {json_reply(obj({{"status", "succeeded"},
                                                      {"result", obj({{"files", Json::array({bridge_dir_ + "/../../../../canary.png"})}})}}))});
       },
       "no_result/no image", {"job"}},
      {"link inside the bridge folder", Json::object(),
       [&] {
         fs::create_directories(bridge_dir_);
         fs::create_symlink(canary, bridge_dir_ + "/orx_01_link.png");
         bridge_->on("GET /jobs/b1", {json_reply(obj({{"status", "succeeded"},
                                                      {"result", obj({{"files", Json::array({bridge_dir_ + "/orx_01_link.png"})}})}}))});
       },
       "no_result/no image", {"job"}},
      {"torn image", Json::object(),
       [&] {
         write_png(bridge_dir_ + "/orx_01_t.png", 64, 64, Qt::red);
         const std::string whole = orx_test::read_all(bridge_dir_ + "/orx_01_t.png");
         orx_test::write_all(bridge_dir_ + "/orx_01_t.png", whole.substr(0, whole.size() / 2));
         bridge_->on("GET /jobs/b1", {json_reply(obj({{"status", "succeeded"},
                                                      {"result", obj({{"files", Json::array({bridge_dir_ + "/orx_01_t.png"})}})}}))});
       },
       "no_result/no image", {"job"}},
      {"poll fails", Json::object(), [&] { bridge_->on("GET /jobs/b1", {{500, "{\"error\": \"gone\"}"}}); },
       "host_error/QuillonError", {"host_error", "job"}},
      {"long detail", Json::object(),
       [&] { bridge_->on("GET /jobs/b1", {failed(std::string(100, 'z').c_str())}); }, "flow_error/" + std::string(80, 'z'),
       {"job"}},
      {"never ends", Json::object(), [&] { bridge_->on("GET /jobs/b1", {json_reply(obj({{"status", "running"}}))}); },
       "no_result/timeout", {"job"}},
  };
  for (const auto& c : cases) {
    fs::remove_all(flow("events"));
    fs::remove_all(flow("out"));
    bridge_->status(ready());
    bridge_->on("POST /jobs/generate", {json_reply(obj({{"job_id", "b1"}}))});
    bridge_->on("GET /jobs/b1", {json_reply(result(1))});
    fs::remove_all(flow("out"));
    c.script();
    const double t0 = time_.now;
    EXPECT_EQ(run(job(c.job_extra)), c.expect) << c.name;
    EXPECT_EQ(journal(), c.journal) << c.name;
    EXPECT_EQ(events().front(), "accepted") << c.name;
    EXPECT_FALSE(fs::exists(flow("out/" + kId + "/01.png"))) << c.name;
    EXPECT_LE(time_.now - t0, R::JOB_TIMEOUT_S + R::JOB_POLL_S + 1) << c.name;
  }
  EXPECT_EQ(orx_test::read_all(canary).substr(1, 3), "PNG");
}

TEST_F(RunnerRun, BlankPromptWithRatioIsSentAndLastFileWins) {
  // A blank prompt with an accepted ratio is sent; of several listed files the first whole one is taken.
  Json r1 = result(1);
  r1["result"]["files"] = Json::array({dir_.path("none.png"), r1["result"]["files"][0], bridge_dir_ + "/orx_01_a.png"});
  bridge_->on("GET /jobs/b1", {json_reply(r1)});
  bridge_->on("GET /jobs/b2", {json_reply(result(2, obj({{"resolution_tier", "1k"}, {"dimensions", nullptr}})))});
  EXPECT_EQ(run(job(obj({{"prompt", ""}, {"ratio", "3:2"}}))), "done");
  const auto ev = lines("events/" + kId + ".jsonl");
  const Json last_download = ev[ev.size() - 2];
  EXPECT_EQ(last_download["low"], true);
  EXPECT_EQ(last_download["width"], nullptr);
}

TEST_F(RunnerRun, SignInWaitsLengthenTheLimitUpToTheCap) {
  bridge_->on("GET /jobs/b1", {json_reply(obj({{"status", "running"}, {"retrying", true}}))});
  bridge_->status(obj({{"pid", 5}, {"status", "waiting_for_login"}, {"ready", false}, {"version", "0.1.1"}}));
  const double t0 = time_.now;
  EXPECT_EQ(run(job()), "no_result/timeout");
  const double waited = time_.now - t0;
  EXPECT_GE(waited, 900 + 3900);
  EXPECT_LE(waited, 900 + 3900 + 5);
  const auto ev = events("state");
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "login:window"), 1);
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "login:over"), 0);
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "resend"), 1);  // once per image
}

TEST_F(RunnerRun, SignInWindowOverAndAgain) {
  const Json waiting = obj({{"pid", 5}, {"status", "relogin_required"}});
  bridge_->on("GET /status", {json_reply(ready()), json_reply(ready()), json_reply(ready()),  // connect
                              json_reply(waiting), {500, ""}, json_reply(ready()), json_reply(waiting),
                              json_reply(obj({{"pid", 5}, {"status", "silent_recovery"}, {"ready", true}}))});
  bridge_->on("GET /jobs/b1", {json_reply(obj({{"status", "running"}, {"retrying", 1}})),
                               json_reply(obj({{"status", "running"}, {"retrying", "true"}})),
                               json_reply(obj({{"status", "running"}})), json_reply(obj({{"status", "running"}})),
                               json_reply(obj({{"status", "running"}})), json_reply(obj({{"status", "running"}})),
                               json_reply(obj({{"status", "running"}})), json_reply(obj({{"status", "running"}})),
                               json_reply(obj({{"status", "running"}})), json_reply(obj({{"status", "running"}})),
                               json_reply(result(1))});
  bridge_->on("GET /jobs/b2", {json_reply(result(2))});
  EXPECT_EQ(run(job()), "done");
  std::vector<std::string> seen;
  for (const auto& k : events("state"))
    if (k.rfind("login", 0) == 0 || k == "resend") seen.push_back(k);
  // Unreadable status keeps the state; a ready sign-in state counts as none.
  EXPECT_EQ(seen, (std::vector<std::string>{"login:window", "login:over", "login:window", "login:over"}));
}

TEST_F(RunnerRun, DropDuringAWaitReleasesTheBridge) {
  bridge_->on("GET /jobs/b1", {json_reply(obj({{"status", "running"}}))});
  bridge_->on("GET /jobs?limit=50", {json_reply(obj({{"jobs", Json::array({obj({{"status", "running"}})})}}))});
  bridge_->on("POST /shutdown", {json_reply(obj({{"success", true}}))});
  auto r = std::make_unique<R::Runner>(bridge_->client(), [&](double s) {
    time_.now += s;
    std::lock_guard lock(R::DROP_LOCK_());
    R::DROPPED_().insert(kId);
    bridge_->status(obj({{"pid", ""}}));  // the bridge goes once asked
  }, time_.clock());
  R::run_job(*r, job());
  EXPECT_EQ(events("code"), (std::vector<std::string>{"accepted", "attached", "sent", "progress", "error:stopped"}));
  EXPECT_EQ(r->out_job, "");
  EXPECT_EQ(journal("bridge"), (std::vector<std::string>{"dropped:stopped", "job"}));
  EXPECT_EQ(lines("events/bridge_run.jsonl")[1]["end"], "stopped");
}

TEST_F(RunnerRun, StopDuringAPauseWritesNothing) {
  bridge_->on("GET /jobs/b1", {json_reply(obj({{"status", "running"}}))});
  R::Runner r(bridge_->client(), [](double) { R::STOP_().set(); }, time_.clock());
  const int polls_before = bridge_->count("GET /jobs/b1");
  EXPECT_THROW(R::run_job(r, job()), R::Stopped);
  EXPECT_EQ(bridge_->count("GET /jobs/b1") - polls_before, 1);
  EXPECT_EQ(events(), (std::vector<std::string>{"accepted", "attached", "sent", "progress"}));
  EXPECT_FALSE(fs::exists(flow("events/bridge_run.jsonl")));
}

TEST_F(RunnerRun, StopCutsARequestInFlight) {
  bridge_->on("GET /jobs/b1", {{200, "{\"status\": \"running\"}", 2.5}});
  R::Runner r(bridge_->client(30), time_.sleep(), time_.clock());
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    R::STOP_().set();
  });
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_THROW(R::run_job(r, job()), R::Stopped);
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));  // not the 2.5 s answer
  EXPECT_EQ(events(), (std::vector<std::string>{"accepted", "attached", "sent"}));  // no error event
}

}  // namespace
}  // namespace bridge_test
