// Flow store base, bridge installation checks and AI frames.
#include "flow_fixture.h"

#include "platform/orx_platform_folders.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <thread>

namespace fs = std::filesystem;
using orvex_flow::Json;
using orx_test::read_all;

namespace flow_test {

TzGuard::TzGuard(const char* tz) {
  if (const char* o = std::getenv("TZ")) {
    old_ = o;
    had_ = true;
  }
  ::setenv("TZ", tz, 1);
  ::tzset();
}
TzGuard::~TzGuard() {
  if (had_)
    ::setenv("TZ", old_.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

namespace {

// A fake environment and a profile for one test.
class ProfileGuard {
 public:
  ProfileGuard(orx::platform::OsProfile p, std::map<std::string, std::string> env) {
    orx::platform::set_os_profile_for_tests(p);
    orx::platform::set_env_for_tests([env](const std::string& name) -> std::optional<std::string> {
      auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    });
  }
  ~ProfileGuard() {
    orx::platform::set_os_profile_for_tests(std::nullopt);
    orx::platform::set_env_for_tests({});
  }
};

using orx::platform::OsProfile;

// ---- Root, paths, JSON files ---------------------------------------------------------------

TEST(FlowRoot, DefaultRootFollowsTheProfile) {
  orvex_flow::set_root("");
  {
    ProfileGuard g(OsProfile::windows, {{"HOME", "C:\\Users\\ann"}, {"LOCALAPPDATA", ""}});
    EXPECT_EQ(orvex_flow::default_root(), "C:\\Users\\ann\\Velmar\\Orvex\\flow");
  }
  {
    ProfileGuard g(OsProfile::windows, {{"LOCALAPPDATA", "C:\\Users\\ann\\AppData\\Local"}});
    EXPECT_EQ(orvex_flow::root(), "C:\\Users\\ann\\AppData\\Local\\Velmar\\Orvex\\flow");
  }
  {
    ProfileGuard g(OsProfile::posix, {{"HOME", "/home/ann"}});
    EXPECT_EQ(orvex_flow::default_root(), "/home/ann/.local/share/Velmar/Orvex/flow");
  }
  {
    ProfileGuard g(OsProfile::posix, {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data/ann"}});
    EXPECT_EQ(orvex_flow::default_root(), "/data/ann/Velmar/Orvex/flow");
  }
}

TEST(FlowRoot, SetRootAndBackToTheDefault) {
  orvex_flow::set_root("/srv/flow");
  EXPECT_EQ(orvex_flow::root(), "/srv/flow");
  EXPECT_EQ(orvex_flow::_path(), "/srv/flow");
  EXPECT_EQ(orvex_flow::_path("jobs", "a.json"), "/srv/flow/jobs/a.json");
  orvex_flow::set_root("");
  EXPECT_EQ(orvex_flow::root(), orvex_flow::default_root());
}

TEST(FlowQuiet, NoReporterAndAFailingReporterAreBothHarmless) {
  orvex_flow::set_quiet({});
  orvex_flow::_quiet("x", std::runtime_error("boom"));
  orvex_flow::set_quiet([](const std::string&, const std::exception&, bool) { throw std::runtime_error("again"); });
  EXPECT_NO_THROW(orvex_flow::_quiet("x", std::runtime_error("boom")));
  EXPECT_EQ(orvex_flow::_read_json("/nonexistent/x.json", 5), 5);
  orvex_flow::set_quiet({});
}

class FlowStore : public FlowTest {};

TEST_F(FlowStore, ReadJsonGivesTheDefaultForEveryBadFile) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"bom", "\xEF\xBB\xBF{}"},
      {"not json", "{\"a\": "},
      {"not utf8", "[\"\xFF\"]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reports_.clear();
    EXPECT_EQ(orvex_flow::_read_json(put("x.json", c.bytes), "dflt"), "dflt");
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].tag, "flow._read_json");
    EXPECT_TRUE(reports_[0].gone_ok);
  }
  reports_.clear();
  EXPECT_EQ(orvex_flow::_read_json(flow("missing.json"), 7), 7);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_TRUE(reports_[0].missing);
  EXPECT_EQ(orvex_flow::_read_json(put("a.json", "[1, \"x\"]")), Json::array({1, "x"}));
}

TEST_F(FlowStore, ReadJsonRefusesAnOversizedFile) {
  std::string big = "[" + std::string(orvex_flow::READ_JSON_MAX_, ' ') + "]";
  EXPECT_EQ(orvex_flow::_read_json(put("big.json", big), "dflt"), "dflt");
  EXPECT_EQ(reports_.back().type, "ValueError");
}

TEST_F(FlowStore, WriteJsonMakesPrivateFoldersAndTheIndentOneForm) {
  Json rec = Json::object();
  rec["name"] = "Phòng khách";
  rec["list"] = Json::array({1, 2.5});
  rec["empty"] = Json::object();
  const std::string p = flow("a/b/rec.json");
  orvex_flow::_write_json(p, rec);
  EXPECT_EQ(read_all(p), "{\n \"name\": \"Phòng khách\",\n \"list\": [\n  1,\n  2.5\n ],\n \"empty\": {}\n}");
  struct stat st {};
  ASSERT_EQ(::stat(flow("a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(flow("a/b"))) left.push_back(e.path().filename().string());
  EXPECT_THAT(left, ::testing::ElementsAre("rec.json"));
}

TEST_F(FlowStore, AFailedWriteLeavesTheTargetAsItWas) {
  const std::string p = put("keep.json", "{\"old\": 1}");
  Json bad = Json::object();
  bad["v"] = Json::binary({1, 2});
  EXPECT_THROW(orvex_flow::_write_json(p, bad), std::exception);
  EXPECT_EQ(read_all(p), "{\"old\": 1}");
  EXPECT_EQ(std::distance(fs::directory_iterator(flow("")), fs::directory_iterator()), 1);
}

TEST(FlowIdentity, ProjectKeysPerProfile) {
  {
    ProfileGuard g(OsProfile::windows, {});
    EXPECT_EQ(orvex_flow::project_key("C:/Work/P1/"), "c:\\work\\p1");
    EXPECT_EQ(orvex_flow::project_key("c:\\work\\p1"), "c:\\work\\p1");
    EXPECT_EQ(orvex_flow::project_key("C:\\Work\\.\\X\\..\\P1"), "c:\\work\\p1");
    EXPECT_EQ(orvex_flow::project_key(""), "");
  }
  EXPECT_EQ(orvex_flow::project_key("/Work//P1/./x/../"), "/Work/P1");  // posix keeps case and "/"
  EXPECT_EQ(orvex_flow::project_key("rel/P"), fs::current_path().string() + "/rel/P");
  EXPECT_EQ(orvex_flow::project_key(""), "");
}

TEST(FlowIdentity, JobIdsHaveTheirFormAndLocalTime) {
  TzGuard tz("<+07>-7");
  const std::string id = orvex_flow::new_job_id(0.0);
  EXPECT_EQ(id.substr(0, 16), "19700101_070000_");
  const std::string now = orvex_flow::new_job_id();
  ASSERT_EQ(now.size(), 22u);
  for (std::size_t i = 0; i < now.size(); ++i) {
    const char c = now[i];
    if (i == 8 || i == 15)
      EXPECT_EQ(c, '_');
    else if (i < 15)
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)));
    else
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')) << now;
  }
  EXPECT_TRUE(orvex_flow::job_name_ok(now));
}

TEST(FlowIdentity, JobNames) {
  for (const char* ok : {"a", "20250314_091502_ab12cd", "A_9"}) EXPECT_TRUE(orvex_flow::job_name_ok(ok)) << ok;
  for (const char* bad : {"", "..", "../x", "a/b", "a\\b", "a.b", "a b", "c:", "ü"})
    EXPECT_FALSE(orvex_flow::job_name_ok(bad)) << bad;
}

TEST_F(FlowStore, SettingsAreSafeAcrossThreads) {
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      orvex_flow::set_root(i % 2 ? root_ : root_ + "/x");
      orvex_flow::set_quiet([](const std::string&, const std::exception&, bool) {});
    }
    stop = true;
  });
  while (!stop) {
    const std::string r = orvex_flow::root();
    EXPECT_TRUE(r == root_ || r == root_ + "/x");
    orvex_flow::_quiet("x", std::runtime_error("e"));
  }
  writer.join();
}

// ---- Bridge installation ---------------------------------------------------------------------

class FlowBridge : public FlowTest {
 protected:
  // A complete bridge folder of `version` under the bridge root.
  std::string make_bridge(const std::string& version, const std::string& bridge_json = "",
                          const std::string& version_text = "") {
    const std::string dir = orvex_flow::bridge_root() + "/" + version;
    for (const auto& rel : orvex_flow::BRIDGE_REQUIRED()) {
      fs::create_directories(fs::path(dir + "/" + rel).parent_path());
      orx_test::write_all(dir + "/" + rel, "x");
    }
    orx_test::write_all(dir + "/BRIDGE.json", bridge_json.empty()
                                                  ? "{\"version\": \"" + version + "\", \"protocol\": 1}"
                                                  : bridge_json);
    orx_test::write_all(dir + "/app/VERSION", version_text.empty() ? version + "\n" : version_text);
    return dir;
  }
  void set_current(const std::string& text) {
    fs::create_directories(orvex_flow::bridge_root());
    orx_test::write_all(orvex_flow::bridge_root() + "/current.json", text);
  }
  void TearDown() override {
    orvex_flow::set_release_for_tests(std::nullopt);
    FlowTest::TearDown();
  }
};

TEST_F(FlowBridge, BridgeRootIsBesideTheFlowRoot) {
  EXPECT_EQ(orvex_flow::bridge_root(), dir_.path("Orvex/bridge"));
  orvex_flow::set_root(root_ + "/");
  EXPECT_EQ(orvex_flow::bridge_root(), dir_.path("Orvex/bridge"));
}

TEST_F(FlowBridge, CompleteBridgeAndWhatBreaksIt) {
  const std::string dir = make_bridge("1.4.2");
  auto rec = orvex_flow::bridge_complete(dir, "1.4.2");
  ASSERT_TRUE(rec);
  EXPECT_EQ((*rec)["python"], dir + "/python/bin/python3");
  EXPECT_EQ((*rec)["app"], dir + "/app");
  EXPECT_EQ((*rec)["protocol"], 1);
  EXPECT_TRUE(orvex_flow::bridge_complete(make_bridge("1.4.2", "{\"version\": \"1.4.2\", \"protocol\": 1.0}"), "1.4.2"));

  struct Case {
    const char* name;
    std::string bridge_json, version_text;
  };
  const Case cases[] = {
      {"protocol 2", "{\"version\": \"1.4.2\", \"protocol\": 2}", ""},
      {"protocol true", "{\"version\": \"1.4.2\", \"protocol\": true}", ""},
      {"protocol text", "{\"version\": \"1.4.2\", \"protocol\": \"1\"}", ""},
      {"other version", "{\"version\": \"1.4.3\", \"protocol\": 1}", ""},
      {"not an object", "[1]", ""},
      {"app version", "", "1.4.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(orvex_flow::bridge_complete(make_bridge("1.4.2", c.bridge_json, c.version_text), "1.4.2"));
  }
  make_bridge("1.4.2");
  fs::remove(dir + "/app/main.py");
  EXPECT_FALSE(orvex_flow::bridge_complete(dir, "1.4.2"));
}

TEST_F(FlowBridge, WindowsProfileNeedsBothInterpreters) {
  const auto& req = orvex_flow::BRIDGE_REQUIRED(OsProfile::windows);
  EXPECT_THAT(req, ::testing::ElementsAre("python/python.exe", "python/pythonw.exe", "app/main.py", "app/VERSION",
                                          "BRIDGE.json"));
}

TEST_F(FlowBridge, InstalledBridgeNeedsAWholeVersionText) {
  make_bridge("1.4.2");
  EXPECT_FALSE(orvex_flow::installed_bridge());  // no current.json
  for (const char* bad : {"{\"version\": \"1.4\"}", "{\"version\": \"v1.4.2\"}", "[\"1.4.2\"]"}) {
    set_current(bad);
    EXPECT_FALSE(orvex_flow::installed_bridge()) << bad;
  }
  set_current("{\"version\": \"1.4.2\"}");
  auto inst = orvex_flow::installed_bridge();
  ASSERT_TRUE(inst);
  EXPECT_EQ((*inst)["version"], "1.4.2");
}

TEST_F(FlowBridge, SetupPrefersHostCmdOnlyInADevelopmentBuild) {
  const std::string own = dir_.path("own");
  fs::create_directories(own);
  orx_test::write_all(own + "/main.py", "");
  orx_test::write_all(own + "/python", "");
  put("host_cmd.json", "{\"bridge_dir\": \"" + own + "\", \"bridge_python\": \"" + own + "/python\"}");

  EXPECT_FALSE(orvex_flow::bridge_setup());  // release build: the file is not obeyed
  EXPECT_FALSE(orvex_flow::available());
  orvex_flow::set_release_for_tests(0);
  auto s = orvex_flow::bridge_setup();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->first, own);
  EXPECT_TRUE(orvex_flow::available("bridge"));
  EXPECT_FALSE(orvex_flow::available("gemini"));
  EXPECT_FALSE(orvex_flow::available("flow"));

  fs::remove(own + "/main.py");
  EXPECT_FALSE(orvex_flow::bridge_setup());
  const std::string dir = make_bridge("2.0.1");
  set_current("{\"version\": \"2.0.1\"}");
  s = orvex_flow::bridge_setup();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->first, dir + "/app");
  EXPECT_EQ(s->second, dir + "/python/bin/python3");
}

TEST(FlowEngine, EngineNames) {
  for (const Json& w : {Json("gemini"), Json(nullptr), Json(""), Json("bridge"), Json(false)})
    EXPECT_EQ(orvex_flow::_engine(w), "bridge");
  EXPECT_EQ(orvex_flow::render_engine(), "bridge");
  EXPECT_EQ(orvex_flow::engine(), "bridge");
}

// ---- AI frames ----------------------------------------------------------------------------------

TEST(FlowFrame, WorkedExamples) {
  struct Case {
    long long w, h;
    const char* ratio;
    std::array<double, 4> box;
    long long pw, ph;
    bool fill;
  };
  const Case cases[] = {
      {1920, 1080, "16:9", {0, 0, 1, 1}, 1920, 1080, false},
      {1366, 768, "16:9", {0, 0, 1, 1}, 1366, 768, false},
      {1000, 700, "3:2", {25.0 / 1050, 0, 1025.0 / 1050, 1}, 1050, 700, true},
      {1009, 1000, "1:1", {0, 0, 1, 1}, 1009, 1000, false},
      {1010, 1000, "1:1", {0, 5.0 / 1010, 1, 1005.0 / 1010}, 1010, 1010, true},
      {3000, 1000, "21:9", {1.0 / 3003, 143.0 / 1287, 3001.0 / 3003, 1143.0 / 1287}, 3003, 1287, true},
      {2, 1, "16:9", {7.0 / 16, 4.0 / 9, 9.0 / 16, 5.0 / 9}, 16, 9, true},
      {1000, 1011, "1:1", {5.0 / 1011, 0, 1005.0 / 1011, 1}, 1011, 1011, true},
      {1080, 1920, "9:16", {0, 0, 1, 1}, 1080, 1920, false},
      {800, 1000, "4:5", {0, 0, 1, 1}, 800, 1000, false},
      {1200, 900, "4:3", {0, 0, 1, 1}, 1200, 900, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    auto f = orvex_flow::frame_for(c.w, c.h);
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)["ratio"], c.ratio);
    for (int i = 0; i < 4; ++i) EXPECT_EQ((*f)["box"][i].get<double>(), c.box[i]);
    EXPECT_EQ((*f)["pad"], Json::array({c.pw, c.ph}));
    EXPECT_EQ(f->contains("fill"), c.fill);
    EXPECT_EQ(orvex_flow::framed(*f), c.fill);
  }
}

TEST(FlowFrame, SizesThatGiveNoFrame) {
  for (const Json& bad : {Json(0), Json(-5), Json(nullptr), Json("abc"), Json(0.5)})
    EXPECT_FALSE(orvex_flow::frame_for(bad, 1080)) << bad.dump();
  auto f = orvex_flow::frame_for(1919.7, 1080);
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)["pad"][0], 1919);
  EXPECT_TRUE(orvex_flow::frame_for("1920", "1080"));
}

TEST(FlowFrame, CropRatioAndShare) {
  const Json f = *orvex_flow::frame_for(1000, 700);
  EXPECT_EQ(orvex_flow::crop_box(f, 1050, 700), (std::array<long long, 4>{25, 0, 1000, 700}));
  EXPECT_EQ(orvex_flow::crop_box(f, 1536, 1024), (std::array<long long, 4>{37, 0, 1462, 1024}));
  EXPECT_NEAR(orvex_flow::frame_ratio(f), 1000.0 / 700, 1e-12);
  EXPECT_NEAR(orvex_flow::frame_share(f), 1000.0 / 1050, 1e-12);

  Json q = Json::object();
  q["box"] = Json::array({0.25, 0, 0.75, 1});
  EXPECT_EQ(orvex_flow::crop_box(q, 10, 10), (std::array<long long, 4>{2, 0, 6, 10}));  // 2.5 -> 2, 7.5 -> 8
  q["box"] = Json::array({0.5, 0.5, 0.5001, 0.5001});
  auto tiny = orvex_flow::crop_box(q, 10, 10);
  EXPECT_EQ(tiny[2], 1);
  EXPECT_EQ(tiny[3], 1);
  q["box"] = Json::array({0.5, 0.5, 0.6, 0.5});
  EXPECT_DOUBLE_EQ(orvex_flow::frame_ratio(q), (0.6 - 0.5) / 1e-9);  // flat box: the floor, no division by zero
  q["box"] = Json::array({0.6, 0, 0.4, 1});
  EXPECT_EQ(orvex_flow::frame_share(q), 0.0);
  EXPECT_EQ(orvex_flow::frame_share(nullptr), 1.0);
  EXPECT_EQ(orvex_flow::frame_share(Json::object()), 1.0);

  EXPECT_THROW(orvex_flow::crop_box(Json::object(), 10, 10), orx::TypeError);
  q["box"] = Json::array({0, 0, 1});
  EXPECT_THROW(orvex_flow::frame_ratio(q), orx::ValueError);
}

TEST(FlowFrame, FramedTable) {
  Json whole = Json::object();
  whole["box"] = Json::array({0, 0, 1, 1});
  Json no_box = Json::object();
  no_box["ratio"] = "1:1";
  Json five = Json::object();
  five["box"] = Json::array({0, 0, 1, 1, 0});
  EXPECT_FALSE(orvex_flow::framed(nullptr));
  EXPECT_FALSE(orvex_flow::framed(Json::object()));
  EXPECT_FALSE(orvex_flow::framed(no_box));
  EXPECT_FALSE(orvex_flow::framed(whole));
  EXPECT_TRUE(orvex_flow::framed(five));
}

TEST_F(FlowStore, PadPath) {
  EXPECT_EQ(orvex_flow::pad_path("20250314_091502_abcdef"), flow("pads/20250314_091502_abcdef.png"));
  EXPECT_EQ(orvex_flow::pad_path("../x"), "");
}

}  // namespace
}  // namespace flow_test
