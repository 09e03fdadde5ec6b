// The worker and its line (kick, place, mine, drop, stop), result pickup and late results,
// and the recovery sweep with its silence limit.
#include "bridgerun_fixture.h"
#include "test_json.h"

#include "platform/orx_platform_folders.h"

#include <QColor>
#include <QImage>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
namespace R = orvex_bridgerun;
using orx::Json;
using orx_test::obj;

namespace bridge_test {
namespace {

void write_png(const std::string& path, QColor color) {
  fs::create_directories(fs::path(path).parent_path());
  QImage img(12, 8, QImage::Format_RGB32);
  img.fill(color);
  ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));
}

void set_mtime(const std::string& path, double t) {
  const timespec ts[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
  ::utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW);
}

// A runner that holds each job until the test lets it go (or the stop comes).
struct Gate {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> started;
  int released = 0;
  int made = 0;

  void wait_started(std::size_t n) {
    std::unique_lock lock(mu);
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return started.size() >= n; });
  }
  void release() {
    {
      std::lock_guard lock(mu);
      ++released;
    }
    cv.notify_all();
  }
  R::Worker::RunnerFactory factory();
};

class GateRunner : public R::Runner {
 public:
  explicit GateRunner(Gate& g) : R::Runner(orvex_bridgeclient::QuillonClient("/nowhere/state.json")), gate_(g) {}
  void run(const Json& job) override {
    std::unique_lock lock(gate_.mu);
    const std::size_t me = gate_.started.size();
    gate_.started.push_back(job["id"].get<std::string>());
    gate_.cv.notify_all();
    while (static_cast<std::size_t>(gate_.released) <= me) {
      if (R::STOP_().is_set()) throw R::Stopped();
      if (R::dropped(job["id"].get<std::string>())) throw R::Dropped();
      gate_.cv.wait_for(lock, std::chrono::milliseconds(5));
    }
  }

 private:
  Gate& gate_;
};

R::Worker::RunnerFactory Gate::factory() {
  return [this] {
    {
      std::lock_guard lock(mu);
      ++made;
    }
    return std::make_unique<GateRunner>(*this);
  };
}

class WorkerTest : public RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    R::ALLOW_TEST_ROOT = true;
    R::WORKER().make_runner = gate_.factory();
  }
  void TearDown() override {
    for (int i = 0; i < 50; ++i) gate_.release();
    R::WORKER().join(5);
    R::ALLOW_TEST_ROOT = false;
    R::WORKER().make_runner = {};
    RunnerTest::TearDown();
  }
  void job(const std::string& id, const Json& extra = Json::object()) {
    Json j = obj({{"id", id}, {"created", 1.0}, {"engine", "bridge"}, {"project_key", "/p"}, {"prompt", "x"}, {"count", 1}});
    for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
    orvex_flow::_write_json(flow("jobs/" + id + ".json"), j);
  }
  Gate gate_;
};

TEST_F(WorkerTest, LinePlaceMineAndOneRunnerPerThreadRun) {
  for (const char* id : {"A", "B", "C"}) job(id);
  R::Worker& w = R::WORKER();
  EXPECT_TRUE(R::kick("A"));
  gate_.wait_started(1);
  EXPECT_EQ(R::place("A"), (std::pair<std::string, long long>{"current", 0}));
  EXPECT_TRUE(R::kick("B"));
  EXPECT_TRUE(R::kick("C"));
  EXPECT_TRUE(R::kick("A"));
  EXPECT_TRUE(R::kick("B"));
  EXPECT_EQ(R::place("B"), (std::pair<std::string, long long>{"queued", 1}));
  EXPECT_EQ(R::place("C"), (std::pair<std::string, long long>{"queued", 2}));
  EXPECT_EQ(R::place("Z"), (std::pair<std::string, long long>{"", 0}));
  EXPECT_EQ(w.mine(), (std::set<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(R::running());
  gate_.release();
  gate_.wait_started(2);
  EXPECT_EQ(R::place("C"), (std::pair<std::string, long long>{"queued", 1}));
  gate_.release();
  gate_.release();
  EXPECT_TRUE(w.join(5));
  EXPECT_FALSE(R::running());
  EXPECT_EQ(gate_.started, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(gate_.made, 1);
  // A new thread run makes a new runner.
  job("D");
  R::kick("D");
  gate_.release();
  EXPECT_TRUE(w.join(5));
  EXPECT_EQ(gate_.made, 2);
}

TEST_F(WorkerTest, SkippedUnreadableAndTestRoot) {
  job("OTHER", obj({{"engine", "gemini"}}));
  job("UP", obj({{"kind", "upscale"}}));
  job("ENDED");
  put("events/ENDED.jsonl", orvex_flow::event_line(Json::object(), "done"));
  put("events/GONE2.jsonl", orvex_flow::event_line(obj({{"code", "x"}}), "error"));
  for (const char* id : {"OTHER", "UP", "ENDED", "GONE", "GONE2"}) R::kick(id);
  EXPECT_TRUE(R::WORKER().join(5));
  EXPECT_TRUE(gate_.started.empty());
  EXPECT_EQ(journal("job"), (std::vector<std::string>{"unreadable:GONE"}));
  EXPECT_EQ(kinds("events/GONE.jsonl", "detail"), (std::vector<std::string>{"error:unreadable"}));

  R::ALLOW_TEST_ROOT = false;
  job("T");
  EXPECT_TRUE(R::kick("T"));
  EXPECT_TRUE(R::WORKER().mine().empty());
  EXPECT_TRUE(R::_test_root());
  // Paths that differ only in letter case or slashes are one folder under the windows profile.
  orx::platform::set_os_profile_for_tests(orx::platform::OsProfile::windows);
  orx::platform::set_env_for_tests([](const std::string& name) -> std::optional<std::string> {
    if (name == "LOCALAPPDATA") return std::string("C:\\Users\\x\\AppData\\Local");
    return std::nullopt;
  });
  orvex_flow::set_root("c:/users/X/appdata/local/velmar/orvex/flow/");
  EXPECT_FALSE(R::_test_root());
  orvex_flow::set_root("c:/users/X/appdata/local/velmar/orvex/flow2");
  EXPECT_TRUE(R::_test_root());
  orx::platform::set_env_for_tests({});
  orx::platform::set_os_profile_for_tests(std::nullopt);
  orvex_flow::set_root(root_);
}

TEST_F(WorkerTest, DropEveryCase) {
  for (const char* id : {"A", "B", "C", "D"}) job(id);
  R::kick("A");
  gate_.wait_started(1);
  R::kick("B");
  R::kick("C");
  put("events/C.jsonl", orvex_flow::event_line(Json::object(), "done"));
  EXPECT_EQ(R::drop(""), "");
  EXPECT_EQ(R::drop("B"), "queued");
  EXPECT_EQ(R::drop("C"), "");
  EXPECT_EQ(R::drop("D"), "ended");
  EXPECT_EQ(R::drop("A"), "current");
  EXPECT_TRUE(R::WORKER().join(5));
  EXPECT_EQ(kinds("events/B.jsonl", "code"), (std::vector<std::string>{"error:stopped"}));
  EXPECT_EQ(kinds("events/C.jsonl"), (std::vector<std::string>{"done"}));
  EXPECT_EQ(kinds("events/D.jsonl", "detail"), (std::vector<std::string>{"error:user"}));
  EXPECT_EQ(kinds("events/A.jsonl", "code"), (std::vector<std::string>{"error:stopped"}));  // the runner ended it
  EXPECT_EQ(gate_.started, (std::vector<std::string>{"A"}));
}

TEST_F(WorkerTest, StopWaitsBoundedAndNoThreadStartsAfter) {
  EXPECT_TRUE(R::stop(0.1));  // no thread: at once
  R::STOP_().clear_for_tests();
  job("A");
  job("B");
  R::kick("A");
  gate_.wait_started(1);
  R::Worker* w = &R::WORKER();
  EXPECT_TRUE(R::running());
  // A job that never yields keeps the thread alive past the wait.
  {
    std::unique_lock lock(gate_.mu);  // the gate runner cannot test the stop while this is held
    R::STOP_().set();
    EXPECT_FALSE(w->join(0.2));
  }
  EXPECT_TRUE(w->join(5));
  EXPECT_EQ(journal("job"), (std::vector<std::string>{"stopped:A"}));
  EXPECT_TRUE(R::kick("B"));
  EXPECT_FALSE(R::running());
  EXPECT_EQ(R::WORKER().place("B"), (std::pair<std::string, long long>{"queued", 0}));
  EXPECT_EQ(R::place("B"), (std::pair<std::string, long long>{"", 0}));
  R::STOP_().clear_for_tests();
  gate_.release();
  gate_.release();
  R::kick();  // an empty id still starts a thread for the waiting line
  EXPECT_TRUE(w->join(5));
  EXPECT_EQ(gate_.started.back(), "B");
}

TEST_F(WorkerTest, RacingControlsStayConsistent) {
  std::vector<std::string> ids;
  for (int i = 0; i < 30; ++i) {
    ids.push_back("J" + std::to_string(i));
    job(ids.back());
  }
  std::atomic<bool> done{false};
  std::thread releaser([&] {
    while (!done) {
      gate_.release();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t)
    callers.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        const std::string& id = ids[(i * 7 + t) % ids.size()];
        switch ((i + t) % 5) {
          case 0: R::kick(id); break;
          case 1: R::place(id); break;
          case 2: R::drop(id); break;
          case 3: R::WORKER().mine(); break;
          default: R::running(); break;
        }
      }
    });
  for (auto& c : callers) c.join();
  R::stop(5);
  done = true;
  releaser.join();
  EXPECT_FALSE(R::running());
  // Every line written is whole, and no job has two endings.
  for (const auto& id : ids) {
    if (!fs::exists(flow("events/" + id + ".jsonl"))) continue;
    const auto ks = kinds("events/" + id + ".jsonl");
    EXPECT_LE(std::count(ks.begin(), ks.end(), "error") + std::count(ks.begin(), ks.end(), "done"), 1) << id;
  }
}

// ---- Result pickup, late results and the sweep ------------------------------------------------

class Recovery : public RunnerTest {
 protected:
  const std::string id_ = "20250314_091502_ab12cd";
  std::string out() const { return flow("out/" + id_); }
  std::string bridge(const std::string& name) const { return out() + "/_bridge/" + name; }
  void job(const Json& extra = Json::object()) {
    Json j = obj({{"id", id_}, {"engine", "bridge"}, {"project_key", "/p"}, {"prompt", "x"}, {"count", 2}});
    for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
    orvex_flow::_write_json(flow("jobs/" + id_ + ".json"), j);
  }
  void ended(const char* kind, const Json& f = Json::object()) {
    put("events/" + id_ + ".jsonl", orvex_flow::event_line(Json::object(), "sent") + orvex_flow::event_line(f, kind));
  }
};

TEST_F(Recovery, BridgeImagePicks) {
  const double t = 1700000000;
  write_png(bridge("orx_01_a.png"), Qt::red);
  set_mtime(bridge("orx_01_a.png"), t + 5);
  write_png(bridge("orx_01_a.cleaned.png"), Qt::green);
  set_mtime(bridge("orx_01_a.cleaned.png"), t);
  EXPECT_EQ(R::_bridge_image(out(), 1), bridge("orx_01_a.cleaned.png"));  // cleaned wins, whatever its age

  fs::remove_all(out() + "/_bridge");
  write_png(bridge("orx_01_b.png"), Qt::red);
  write_png(bridge("orx_01_c.png"), Qt::red);
  set_mtime(bridge("orx_01_b.png"), t);
  set_mtime(bridge("orx_01_c.png"), t);
  EXPECT_EQ(R::_bridge_image(out(), 1), bridge("orx_01_c.png"));  // equal times: the greater path
  // A newer torn file, an empty one and a link to a photo are passed over.
  const std::string whole = orx_test::read_all(bridge("orx_01_b.png"));
  orx_test::write_all(bridge("orx_01_z.png"), whole.substr(0, whole.size() - 20));
  set_mtime(bridge("orx_01_z.png"), t + 100);
  orx_test::write_all(bridge("orx_01_zz.png"), "");
  orx_test::TempDir photos("photos");
  write_png(photos.path("p.png"), Qt::blue);
  fs::create_symlink(photos.path("p.png"), bridge("orx_01_zzz.png"));
  EXPECT_EQ(R::_bridge_image(out(), 1), bridge("orx_01_c.png"));

  fs::remove_all(out() + "/_bridge");
  orx_test::write_all((fs::create_directories(out() + "/_bridge"), bridge("orx_01_x.png")), "");
  EXPECT_EQ(R::_bridge_image(out(), 1), "");
  for (const char* n : {"orx_01_x.PNG", "ORX_01_y.png", "orx_1_y.png", "orx_10_y.png"}) write_png(bridge(n), Qt::red);
  EXPECT_EQ(R::_bridge_image(out(), 1), bridge("orx_01_x.PNG"));
  EXPECT_EQ(R::_bridge_image(out(), 10), bridge("orx_10_y.png"));
  EXPECT_EQ(R::_bridge_image(flow("out/none"), 1), "");
}

TEST_F(Recovery, RecoverImagesKeepsWholeResultsAndCopiesWhole) {
  job();
  write_png(out() + "/01.png", Qt::red);
  const std::string first = orx_test::read_all(out() + "/01.png");
  write_png(bridge("orx_02_b.png"), Qt::blue);
  EXPECT_EQ(R::recover_images(obj({{"id", id_}, {"count", 2}})), (std::vector<std::string>{out() + "/01.png", out() + "/02.png"}));
  EXPECT_EQ(orx_test::read_all(out() + "/01.png"), first);
  EXPECT_EQ(orx_test::read_all(out() + "/02.png"), orx_test::read_all(bridge("orx_02_b.png")));
  // A copy that fails (the target name is a folder) is reported and left out.
  fs::remove(out() + "/02.png");
  fs::create_directories(out() + "/02.png");
  EXPECT_EQ(R::recover_images(obj({{"id", id_}, {"count", 2}})), (std::vector<std::string>{out() + "/01.png"}));
  EXPECT_EQ(R::quiet_count_("recover_images", "OSError"), 1);
  // Part files a killed copy left behind go once they are old; a fresh one (a copy in
  // progress) and other names stay.
  for (const char* n : {"01.png.0a1b2c3d.part", "01.png.99999999.part", "01.png.part", "notes.0a1b2c3d.part"})
    orx_test::write_all(out() + "/" + n, "x");
  set_mtime(out() + "/01.png.0a1b2c3d.part", 1000);
  set_mtime(out() + "/notes.0a1b2c3d.part", 1000);
  set_mtime(out() + "/01.png.part", 1000);
  R::copy_whole_(bridge("orx_02_b.png"), out() + "/01.png");
  EXPECT_FALSE(fs::exists(out() + "/01.png.0a1b2c3d.part"));
  EXPECT_TRUE(fs::exists(out() + "/01.png.99999999.part"));
  EXPECT_TRUE(fs::exists(out() + "/01.png.part"));
  EXPECT_TRUE(fs::exists(out() + "/notes.0a1b2c3d.part"));
  for (const char* n : {"01.png.99999999.part", "01.png.part", "notes.0a1b2c3d.part"}) fs::remove(out() + "/" + n);
  for (const auto& e : fs::directory_iterator(out())) EXPECT_EQ(e.path().string().find(".part"), std::string::npos);
}

TEST_F(Recovery, LateDoneSettlesAtTenSeconds) {
  job();
  ended("error", obj({{"code", "host_error"}}));
  write_png(bridge("orx_01_a.png"), Qt::red);
  const double m = 1700000000;
  set_mtime(bridge("orx_01_a.png"), m);
  EXPECT_FALSE(R::_late_done(id_, "", m + 9));
  EXPECT_FALSE(fs::exists(out() + "/01.png"));
  EXPECT_TRUE(R::_late_done(id_, "/p", m + 10));
  EXPECT_EQ(orx_test::read_all(out() + "/01.png"), orx_test::read_all(bridge("orx_01_a.png")));
  const auto last = lines("events/" + id_ + ".jsonl").back();
  EXPECT_EQ(last["kind"], "done");
  EXPECT_EQ(last["late"], true);
  EXPECT_EQ(last["images"], Json::array({out() + "/01.png"}));
  EXPECT_FALSE(R::_late_done(id_, "", m + 100));  // ended as done now
}

TEST_F(Recovery, LateDoneRefusals) {
  const double m = 1700000000;
  struct Case {
    const char* name;
    std::function<void()> setup;
  };
  const std::vector<Case> cases{
      {"stopped", [&] { ended("error", obj({{"code", "stopped"}})); }},
      {"done", [&] { ended("done"); }},
      {"imported", [&] { put("out/" + id_ + "/imported.json", "{}"); }},
      {"held", [&] { put("out/" + id_ + "/region.json", "{}"); }},
      {"no bridge folder", [&] { fs::remove_all(out() + "/_bridge"); }},
      {"edit job", [&] { job(obj({{"edit", obj({{"k", 1}})}})); }},
      {"other engine", [&] { job(obj({{"engine", "gemini"}})); }},
      {"upscale", [&] { job(obj({{"kind", "upscale"}})); }},
      {"other project", [&] { job(obj({{"project_key", "/q"}})); }},
  };
  for (const auto& c : cases) {
    fs::remove_all(flow("out"));
    job();
    ended("error", obj({{"code", "host_error"}}));
    write_png(bridge("orx_01_a.png"), Qt::red);
    set_mtime(bridge("orx_01_a.png"), m);
    c.setup();
    EXPECT_FALSE(R::_late_done(id_, "/p", m + 60)) << c.name;
  }
}

TEST_F(Recovery, SweepAtTheSilenceLimitAndHeldJobs) {
  job(obj({{"count", 2}}));
  put("events/" + id_ + ".jsonl", orvex_flow::event_line(Json::object(), "sent"));
  write_png(out() + "/01.png", Qt::red);
  const double m = 1700000000;
  set_mtime(flow("events/" + id_ + ".jsonl"), m);
  EXPECT_TRUE(R::sweep("", m + 179).empty());
  EXPECT_EQ(R::sweep_due("", m + 179), 1.0);
  EXPECT_EQ(R::sweep_due("/other", m + 179), std::nullopt);
  // Held by another process: never closed.
  {
    const int fd = ::open(flow("jobs/" + id_ + ".json").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(R::job_locked_(id_));
    EXPECT_TRUE(R::sweep("", m + 500).empty());
    ::close(fd);
  }
  const auto closed = R::sweep("", m + 180);
  EXPECT_EQ(closed, (std::vector<std::pair<std::string, std::string>>{{id_, "done"}}));
  EXPECT_EQ(R::sweep_due("", m + 180), std::nullopt);
  const auto last = lines("events/" + id_ + ".jsonl").back();
  EXPECT_EQ(last["recovered"], true);
  EXPECT_EQ(last["images"], Json::array({out() + "/01.png"}));
  EXPECT_EQ(journal("images"), (std::vector<std::string>{"closed:1"}));
  EXPECT_TRUE(R::sweep("", m + 200).empty());  // the event file is fresh again

  // No result at all: interrupted; jobs without event files or of another kind are left.
  const std::string b = "20250314_091502_bbbbbb";
  orvex_flow::_write_json(flow("jobs/" + b + ".json"), obj({{"id", b}, {"engine", "bridge"}, {"count", 1}}));
  put("events/" + b + ".jsonl", orvex_flow::event_line(Json::object(), "sent"));
  set_mtime(flow("events/" + b + ".jsonl"), m);
  orvex_flow::_write_json(flow("jobs/nofile.json"), obj({{"id", "nofile"}, {"engine", "bridge"}}));
  orvex_flow::_write_json(flow("jobs/up.json"), obj({{"id", "up"}, {"engine", "bridge"}, {"kind", "upscale"}}));
  put("events/up.jsonl", "");
  set_mtime(flow("events/up.jsonl"), m);
  const auto swept = R::sweep("", m + 1e6);  // the first job's event file is fresh: left alone
  EXPECT_EQ(swept, (std::vector<std::pair<std::string, std::string>>{{b, "interrupted"}}));
  EXPECT_EQ(kinds("events/" + b + ".jsonl", "code").back(), "error:interrupted");
}

TEST_F(Recovery, SweepTakesLateResultsOfEndedJobs) {
  job(obj({{"count", 1}}));
  ended("error", obj({{"code", "no_result"}}));
  write_png(bridge("orx_01_a.png"), Qt::red);
  const double m = 1700000000;
  set_mtime(bridge("orx_01_a.png"), m);
  set_mtime(flow("events/" + id_ + ".jsonl"), m);
  EXPECT_EQ(R::sweep_due("", m + 10), std::nullopt);  // ended jobs never count here
  EXPECT_EQ(R::sweep("", m + 180), (std::vector<std::pair<std::string, std::string>>{{id_, "late"}}));
  EXPECT_EQ(journal("job"), (std::vector<std::string>{"late:" + id_}));
  ASSERT_TRUE(R::last_job() == std::nullopt);
  EXPECT_TRUE(R::sweep("", m + 1e6).empty());
}

TEST_F(Recovery, MissingJobsFolder) {
  EXPECT_TRUE(R::sweep().empty());
  EXPECT_EQ(R::sweep_due(), std::nullopt);
  EXPECT_FALSE(fs::exists(flow("events/bridge_run.jsonl")));
}

}  // namespace
}  // namespace bridge_test
