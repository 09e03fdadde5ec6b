// The bridge client against a scripted loopback bridge: what goes out, how every reply and
// failure comes back, which state files it trusts, the job calls and the bridge start.
#include "fake_bridge.h"
#include "test_json.h"

#include "platform/orx_platform_folders.h"
#include "platform/orx_platform_process.h"

#include <cmath>

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace C = orvex_bridgeclient;
using orx::Json;
using orx_test::obj;

namespace bridge_test {
namespace {

// "code/status" of what `f` throws, "other:<type>" for a non-bridge failure, "ok".
std::string code_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const C::QuillonError& e) {
    return e.code() + "/" + std::to_string(e.status());
  } catch (const std::exception& e) {
    return std::string("other:") + orx::type_name_of(e);
  }
  return "ok";
}
std::string message_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const C::QuillonError& e) {
    return e.message();
  }
  return "";
}

struct EnvVar {
  std::string name;
  std::optional<std::string> old;
  EnvVar(std::string n, const std::optional<std::string>& v) : name(std::move(n)) {
    if (const char* o = ::getenv(name.c_str())) old = o;
    v ? ::setenv(name.c_str(), v->c_str(), 1) : ::unsetenv(name.c_str());
  }
  ~EnvVar() { old ? ::setenv(name.c_str(), old->c_str(), 1) : ::unsetenv(name.c_str()); }
};

class BridgeClient : public ::testing::Test {
 protected:
  orx_test::TempDir dir_{"bridgeclient"};
  std::string state() const { return dir_.path("state/state.json"); }
};

TEST_F(BridgeClient, RequestsCarryTokenHeadersAndRawUtf8) {
  ScriptedBridge b(state());
  b.on("POST /jobs/generate", {json_reply(obj({{"job_id", "q1"}}))});
  b.on("POST /shutdown", {{200, ""}});
  b.status(obj({{"pid", 1}}));
  const auto c = b.client();
  EXPECT_EQ(c.submit_job("phòng khách", {"data:image/png;base64,AA"}, "/o", "2k", "png", "orx_01", false, true)["job_id"],
            "q1");
  EXPECT_EQ(c.shutdown_server(), Json::object());  // an empty 2xx body reads as {}
  EXPECT_EQ(c.submit_job("p", std::vector<std::string>{})["job_id"], "q1");
  c._request("get", "/status", nullptr, 0.0);  // lower-case method, time-out 0: the client's
  const auto bodies = b.bodies();
  EXPECT_EQ(bodies[0],
            "{\"prompt\": \"phòng khách\", \"quality\": \"2k\", \"output_format\": \"png\", \"return_base64\": false, "
            "\"allow_upscale\": false, \"remove_logo\": true, \"images_base64\": [\"data:image/png;base64,AA\"], "
            "\"output_dir\": \"/o\", \"filename_prefix\": \"orx_01\"}");
  EXPECT_EQ(bodies[1], "{}");
  EXPECT_EQ(bodies[2],
            "{\"prompt\": \"p\", \"quality\": \"2k\", \"output_format\": \"png\", \"return_base64\": false, "
            "\"allow_upscale\": true, \"images_base64\": []}");
  EXPECT_EQ(bodies[3], "");
  EXPECT_EQ(b.requests()[3], "GET /status");
  EXPECT_EQ(b.content_types(), (std::vector<std::string>{"application/json; charset=utf-8",
                                                         "application/json; charset=utf-8",
                                                         "application/json; charset=utf-8", ""}));
  for (const auto& t : b.tokens()) EXPECT_EQ(t, "tok-123");
}

TEST_F(BridgeClient, EveryReplyGetsItsCodeAndMessage) {
  ScriptedBridge b(state());
  const auto c = b.client();
  const std::string big(1100000, 'x');
  struct Case {
    Reply reply;
    std::string code;
    std::string message;  // checked when not empty
  };
  const std::vector<Case> cases{
      {{401, "{\"detail\": \"x\"}"}, "login_required/401", "HTTP 401: x"},
      {{401, "{\"detail\": \"x\", \"code\": \"signed_out\"}"}, "signed_out/401", "HTTP 401: x"},
      {{403, "{}"}, "forbidden/403", "HTTP 403: {}"},
      {{429, "{\"detail\": \"slow\"}"}, "quota/429", ""},
      {{504, "{\"code\": \"\"}"}, "timeout/504", ""},
      // a body that is not JSON gives no word, whatever the status
      {{401, "nope"}, "provider_error/401", "HTTP 401: nope"},
      {{403, ""}, "provider_error/403", "HTTP 403: "},
      {{429, "busy"}, "provider_error/429", ""},
      {{504, "gateway"}, "provider_error/504", ""},
      {{500, "{\"error\": \"x\"}"}, "provider_error/500", "HTTP 500: {\"error\": \"x\"}"},
      {{400, "{\"detail\": {\"field\": 1}, \"code\": \"bad_input\"}"}, "bad_input/400", "HTTP 400: {\"field\": 1}"},
      {{500, "{\"code\": \"quota\", \"error\": \"" + big + "\"}"}, "provider_error/500", ""},  // cut: no JSON
      {{200, "<html>"}, "other:JSONDecodeError", ""},
      {{200, "{\"pad\": \"" + big + "\"}"}, "provider_error/200", ""},
      {{200, ""}, "ok", ""},
  };
  for (const auto& cs : cases) {
    b.on("GET /status", {cs.reply});
    const auto what = cs.reply.body.substr(0, 40);
    EXPECT_EQ(code_of([&] { c.get_status(); }), cs.code) << cs.reply.status << " " << what;
    if (!cs.message.empty()) EXPECT_EQ(message_of([&] { c.get_status(); }), cs.message) << what;
  }
}

TEST_F(BridgeClient, RedirectIsARefusalAndTheTokenStaysHome) {
  ScriptedBridge b(state());
  ScriptedBridge elsewhere(dir_.path("other/state.json"));
  const auto c = b.client();
  b.on("GET /status", {{302, "", 0, "http://127.0.0.1:" + std::to_string(elsewhere.port()) + "/status"}});
  EXPECT_EQ(code_of([&] { c.get_status(); }), "provider_error/302");
  EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(BridgeClient, NoAnswerIsOffline) {
  ScriptedBridge b(state());
  auto c = b.client(0.6);
  b.write_state(1);  // nothing listens there
  EXPECT_EQ(code_of([&] { c.get_status(); }), "offline/0");
  EXPECT_EQ(message_of([&] { c.get_status(); }).rfind("Không kết nối được VLM Quillon (http://127.0.0.1:1/status): ", 0),
            0u);
  EXPECT_FALSE(c.is_server_alive());
  EXPECT_EQ(c.shutdown_server(), obj({{"success", true}}));

  b.write_state(b.port());
  for (const Reply& r : {Reply{200, "{}", 1.5}, Reply{200, "", 0, "", true}}) {  // a stall, then a drip
    b.on("GET /slow", {r});
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(code_of([&] { c._request("GET", "/slow"); }), "offline/0");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 1.4);
  }
}

TEST_F(BridgeClient, ProxyVariablesAreIgnored) {
  ScriptedBridge b(state());
  ScriptedBridge proxy(dir_.path("proxy/state.json"));
  const std::string at = "http://127.0.0.1:" + std::to_string(proxy.port());
  EnvVar e1("http_proxy", at), e2("HTTP_PROXY", at), e3("ALL_PROXY", at), e4("no_proxy", std::nullopt),
      e5("NO_PROXY", std::nullopt);
  b.status(obj({{"pid", 9}}));
  EXPECT_TRUE(b.client().is_server_alive());
  EXPECT_TRUE(proxy.requests().empty());
}

TEST_F(BridgeClient, StateFilesThatAreNotTrusted) {
  ScriptedBridge b(state());
  b.status(obj({{"pid", 9}}));
  const auto c = b.client();
  const std::string port = std::to_string(b.port());
  const std::string good = "{\"port\": " + port + ", \"token\": \"t\"}";
  struct Case {
    std::string name;
    std::function<void()> make;
    bool alive;
  };
  auto write = [&](const std::string& text, mode_t mode = 0600) {
    fs::remove(state());
    orx_test::write_all(state(), text);
    ::chmod(state().c_str(), mode);
  };
  const std::vector<Case> cases{
      {"good", [&] { write(good); }, true},
      {"port as text", [&] { write("{\"port\": \"" + port + "\"}"); }, true},
      {"missing", [&] { fs::remove(state()); }, false},
      {"empty", [&] { write(""); }, false},
      {"not JSON", [&] { write("port=" + port); }, false},
      {"not UTF-8", [&] { write("{\"port\": " + port + ", \"token\": \"\xff\"}"); }, false},
      {"not an object", [&] { write("[" + port + "]"); }, false},
      {"port 0", [&] { write("{\"port\": 0}"); }, false},
      {"port 70000", [&] { write("{\"port\": 70000}"); }, false},
      {"port fraction", [&] { write("{\"port\": " + port + ".5}"); }, false},
      {"group-writable", [&] { write(good, 0620); }, false},
      {"world-writable", [&] { write(good, 0602); }, false},
      {"over 64 KiB", [&] { write("{\"port\": " + port + ", \"pad\": \"" + std::string(70000, 'x') + "\"}"); }, false},
      {"a link", [&] {
         write(good);
         fs::rename(state(), dir_.path("state/real.json"));
         fs::create_symlink(dir_.path("state/real.json"), state());
       }, false},
      {"a folder", [&] {
         fs::remove(state());
         fs::create_directory(state());
       }, false},
      {"a FIFO", [&] {
         fs::remove_all(state());
         ASSERT_EQ(::mkfifo(state().c_str(), 0600), 0);
       }, false},
      {"pid of another program", [&] { write("{\"port\": " + port + ", \"pid\": 10}"); }, false},
      {"pid of the bridge", [&] { write("{\"port\": " + port + ", \"pid\": 9}"); }, true},
  };
  for (const auto& cs : cases) {
    cs.make();
    EXPECT_EQ(c.is_server_alive(), cs.alive) << cs.name;
    if (!cs.alive && cs.name.rfind("pid", 0) != 0) {
      EXPECT_EQ(message_of([&] { c.get_status(); }), "VLM Quillon chưa chạy (không có state.json).") << cs.name;
    }
  }
  const auto asked = b.requests().size();
  fs::remove_all(state());
  write("{\"port\": " + port + "}");  // no token: the header goes out empty
  c.get_status();
  write("{\"port\": " + port + ", \"token\": \"" + std::string(300, 't') + "\"}");
  c.get_status();
  const auto tokens = b.tokens();
  EXPECT_EQ(std::vector<std::string>(tokens.begin() + static_cast<long>(asked), tokens.end()),
            (std::vector<std::string>{"", ""}));
}

TEST(BridgeStateFile, DefaultPlace) {
  struct Case {
    std::optional<std::string> named, local;
    std::string want;
  };
  EnvVar home("HOME", "/home/u");
  const std::vector<Case> cases{
      {" /srv/q ", "/l", "/srv/q/state.json"},
      {"  ", "/l", "/l/Velmar/Quillon/state.json"},
      {std::nullopt, "/l", "/l/Velmar/Quillon/state.json"},
      {std::nullopt, "", ""},  // the platform's own place
  };
  for (const auto& cs : cases) {
    EnvVar a("VLM_BRIDGE_STATE", cs.named), b("LOCALAPPDATA", cs.local);
    const std::string want =
        cs.want.empty() ? orx::platform::known_folders().local_app_data() + "/Velmar/Quillon/state.json" : cs.want;
    EXPECT_EQ(C::default_state_file(), want) << cs.named.value_or("-");
    EXPECT_EQ(C::QuillonClient("").state_file(), want);
  }
}

TEST_F(BridgeClient, JobPathsStayUnderJobs) {
  ScriptedBridge b(state());
  const auto c = b.client();
  for (const char* id : {"a b/c", "../shutdown", "%2e%2e/x", "q_1-x.~", "ả"}) code_of([&] { c.get_job(id); });
  EXPECT_EQ(b.requests(), (std::vector<std::string>{"GET /jobs/a%20b/c", "GET /jobs/../shutdown",
                                                    "GET /jobs/%252e%252e/x", "GET /jobs/q_1-x.~",
                                                    "GET /jobs/%E1%BA%A3"}));
}

TEST(BridgePayload, FieldsAndTheirOrder) {
  using P = C::PayloadArgs;
  struct Case {
    P args;
    std::string want;
  };
  const std::string head =
      "{\"prompt\": \"p\", \"quality\": \"2k\", \"output_format\": \"png\", \"return_base64\": false, "
      "\"allow_upscale\": true";
  const std::vector<Case> cases{
      {P{}, head + "}"},
      {P{.images = std::vector<std::string>{"/a.png"}, .images_base64 = std::vector<std::string>{"d"}},
       head + ", \"images\": [\"/a.png\"], \"images_base64\": [\"d\"]}"},
      {P{.images = std::vector<std::string>{}}, head + ", \"images\": []}"},
      {P{.session_id = "", .chat_metadata = Json::object(), .output_dir = "", .filename_prefix = "", .model = ""},
       head + "}"},
      {P{.session_id = "s", .chat_metadata = obj({{"k", 1}}), .output_dir = "/o", .quality = "4k",
         .output_format = "jpg", .filename_prefix = "f", .return_base64 = true, .model = "m",
         .allow_upscale = false, .remove_logo = true},
       "{\"prompt\": \"p\", \"quality\": \"4k\", \"output_format\": \"jpg\", \"return_base64\": true, "
       "\"allow_upscale\": false, \"remove_logo\": true, \"session_id\": \"s\", \"chat_metadata\": {\"k\": 1}, "
       "\"output_dir\": \"/o\", \"filename_prefix\": \"f\", \"model\": \"m\"}"},
  };
  for (const auto& cs : cases) EXPECT_EQ(orx::dumps(C::QuillonClient::_payload("p", cs.args)), cs.want);
}

TEST(FileToBase64, TypesByNameAndSizeLimit) {
  orx_test::TempDir dir("b64");
  fs::create_directories(dir.path("x.jpg"));
  for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
           {"a.JPG", "jpeg"}, {"a.jpeg", "jpeg"}, {"a.webp", "webp"}, {"a.gif", "gif"}, {"a.tiff", "png"},
           {"a.bmp", "png"}, {"a", "png"}, {".jpg", "png"}, {"a.jpg.", "png"}, {"x.jpg/b", "png"}}) {
    orx_test::write_all(dir.path(name), "hi!");
    EXPECT_EQ(C::file_to_base64(dir.path(name)), "data:image/" + type + ";base64,aGkh") << name;
  }
  orx_test::write_all(dir.path("e.png"), "");
  EXPECT_EQ(C::file_to_base64(dir.path("e.png")), "data:image/png;base64,");
  EXPECT_THROW(C::file_to_base64(dir.path("none.png")), orx::OSError);
  const std::string huge = dir.path("huge.png");
  orx_test::write_all(huge, "");
  fs::resize_file(huge, C::IMAGE_MAX_ + 1);  // sparse: nothing is written
  EXPECT_THROW(C::file_to_base64(huge), orx::OSError);
}

TEST_F(BridgeClient, WaitForJob) {
  ScriptedBridge b(state());
  struct Case {
    std::vector<Reply> replies;
    std::string want;  // the result's dump, or code/status: message
    std::size_t polls;
  };
  auto job = [](const Json& j) { return json_reply(j); };
  const std::vector<Case> cases{
      {{job(obj({{"status", "queued"}})), job(obj({{"status", "running"}})), job(Json::object()),
        job(obj({{"status", "odd"}})), job(obj({{"status", "succeeded"}, {"result", obj({{"files", Json::array({"a"})}})}}))},
       "{\"files\": [\"a\"]}", 5},
      {{job(obj({{"status", "succeeded"}, {"result", Json::object()}}))},
       "{\"status\": \"succeeded\", \"result\": {}}", 1},
      {{job(obj({{"status", "failed"}}))}, "provider_error/0: Job thất bại.", 1},
      {{job(obj({{"status", "failed"}, {"error", "no"}, {"error_code", "quota"}, {"error_status", 429}}))},
       "quota/429: no", 1},
      {{{200, "{\"status\": \"failed\", \"error_status\": 1e300}"}}, "provider_error/0: Job thất bại.", 1},
      {{job(obj({{"status", "failed"}, {"error_status", "429"}}))}, "provider_error/0: Job thất bại.", 1},
      {{{500, "{\"detail\": \"gone\"}"}}, "provider_error/500: HTTP 500: gone", 1},
  };
  for (const auto& cs : cases) {
    auto c = b.client(240);
    FakeTime ft;
    c.clock = ft.clock();
    c.sleep = ft.sleep();
    b.on("GET /jobs/q1", cs.replies);
    const auto before = b.count("GET /jobs/q1");
    std::string got;
    try {
      got = orx::dumps(c.wait_for_job("q1"));
    } catch (const C::QuillonError& e) {
      got = e.code() + "/" + std::to_string(e.status()) + ": " + e.message();
    }
    EXPECT_EQ(got, cs.want);
    EXPECT_EQ(static_cast<std::size_t>(b.count("GET /jobs/q1") - before), cs.polls) << cs.want;
  }
  b.on("GET /jobs/q1", {job(obj({{"status", "running"}}))});
  for (const auto& [timeout, text] : std::vector<std::pair<double, std::string>>{{240, "240.0"}, {0, "0.0"}, {2.5, "2.5"}}) {
    auto c = b.client(timeout);
    FakeTime ft;
    c.clock = ft.clock();
    c.sleep = ft.sleep();
    const auto before = b.count("GET /jobs/q1");
    EXPECT_EQ(message_of([&] { c.wait_for_job("q1", 1.5); }), "Job q1 quá thời gian chờ (" + text + "s).");
    EXPECT_EQ(b.count("GET /jobs/q1") - before, static_cast<int>(std::ceil(timeout / 1.5)));
  }
}

TEST_F(BridgeClient, LogsSessionsAndOneCallImages) {
  ScriptedBridge b(state());
  const auto c = b.client();
  b.on("GET /logs?lines=80", {json_reply(obj({{"lines", Json::array({"a", "b"})}}))});
  b.on("GET /logs?lines=-5", {json_reply(Json::object())});
  b.on("POST /reset-session", {json_reply(obj({{"ok", true}}))});
  b.status(obj({{"pid", 3}, {"ready", true}}));
  b.on("POST /generate-image", {json_reply(obj({{"files", Json::array()}}))});
  EXPECT_EQ(c.get_logs(), Json::array({"a", "b"}));
  EXPECT_EQ(c.get_logs(-5), Json::array());
  EXPECT_EQ(c.reset_session("s1"), obj({{"ok", true}}));
  EXPECT_EQ(c.generate("nhà", {.model = "m"}), obj({{"files", Json::array()}}));
  EXPECT_EQ(b.requests(), (std::vector<std::string>{"GET /logs?lines=80", "GET /logs?lines=-5", "POST /reset-session",
                                                    "GET /status", "GET /status", "POST /generate-image"}));
  EXPECT_EQ(b.bodies()[2], "{\"session_id\": \"s1\"}");
  EXPECT_EQ(b.bodies()[5].find("\"prompt\": \"nhà\""), 1u);

  b.write_state(1);  // down, and this client may not start it: nothing is sent
  EXPECT_EQ(message_of([&] { c.generate("x"); }), "VLM Quillon chưa chạy.");
  EXPECT_EQ(b.count("POST /generate-image"), 1);
}

TEST_F(BridgeClient, EnsureReadyWaitsWhileStarting) {
  ScriptedBridge b(state());
  auto c = b.client();
  FakeTime ft;
  c.clock = ft.clock();
  c.sleep = ft.sleep();
  b.on("GET /status", {json_reply(obj({{"pid", 1}})),  // the probe
                       json_reply(obj({{"pid", 1}, {"status", "starting"}})),
                       json_reply(obj({{"pid", 1}, {"status", "silent_recovery"}})), {500, ""},
                       json_reply(obj({{"pid", 1}, {"status", "waiting_for_login"}}))});
  EXPECT_EQ(c.ensure_ready()["status"], "waiting_for_login");
  EXPECT_EQ(ft.naps, (std::vector<double>{0.6, 0.6, 0.5}));
  b.on("GET /status", {json_reply(obj({{"pid", 1}, {"status", "starting"}}))});
  ft.naps.clear();
  EXPECT_EQ(c.ensure_ready()["status"], "starting");  // time is up: the last record read
  EXPECT_NEAR(ft.naps.size(), 25 / 0.6, 2);
}

TEST_F(BridgeClient, StartingTheBridge) {
  ScriptedBridge b(state());
  const std::string bridge = dir_.path("bridge"), py = dir_.path("py/python");
  fs::create_directories(bridge);
  fs::create_directories(dir_.path("py"));
  orx_test::write_all(bridge + "/main.py", "#");
  orx_test::write_all(py, "#");
  auto client = [&](const std::string& d, const std::string& p) {
    C::QuillonClient c(state(), d, p, true, 5);
    return c;
  };
  orx::platform::RecordingStarter starter;
  FakeTime ft;
  auto prepare = [&](C::QuillonClient& c) {
    c.starter = &starter;
    c.clock = ft.clock();
    c.sleep = ft.sleep();
  };

  b.status(obj({{"pid", 5}}));
  auto c = client(bridge, py);
  prepare(c);
  EXPECT_TRUE(c.start_background_server());  // alive: nothing started
  EXPECT_TRUE(starter.calls.empty());

  b.status(obj({{"pid", 0}}));  // answers, but no bridge
  for (const auto& [d, p, msg] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"", py, "Không thấy main.py của bridge: "},
           {dir_.path("py"), py, "Không thấy main.py của bridge: " + dir_.path("py")},
           {bridge, "", "Chưa có Python để chạy bridge: "},
           {bridge, dir_.path("py/none"), "Chưa có Python để chạy bridge: " + dir_.path("py/none")}}) {
    auto bad = client(d, p);
    prepare(bad);
    EXPECT_EQ(message_of([&] { bad.start_background_server(); }), msg);
    EXPECT_EQ(code_of([&] { bad.ensure_ready(); }), "offline/0");
  }
  EXPECT_TRUE(starter.calls.empty());

  // It comes up after the start; then without pythonw beside it, and with it.
  starter.action = [&](const orx::platform::SpawnCall&) {
    b.on("GET /status", {json_reply(obj({{"pid", 0}})), json_reply(obj({{"pid", 6}, {"ready", true}}))});
  };
  EXPECT_EQ(c.ensure_ready(), obj({{"pid", 6}, {"ready", true}}));
  orx_test::write_all(dir_.path("py/pythonw.exe"), "#");
  b.status(obj({{"pid", 0}}));
  EXPECT_TRUE(c.start_background_server());
  ASSERT_EQ(starter.calls.size(), 2u);
  EXPECT_EQ(starter.calls[0].argv, (std::vector<std::string>{py, bridge + "/main.py"}));
  EXPECT_EQ(starter.calls[1].argv, (std::vector<std::string>{dir_.path("py/pythonw.exe"), bridge + "/main.py"}));
  EXPECT_EQ(starter.calls[0].cwd, bridge);
  EXPECT_EQ(starter.calls[0].env, orx::platform::process_environment());

  // Never answers: false once the wait is over, with one last probe.
  starter.action = nullptr;
  b.status(obj({{"pid", 0}}));
  ft.naps.clear();
  EXPECT_FALSE(c.start_background_server(2.0));
  EXPECT_EQ(ft.naps.size(), 4u);

  starter.fail_errno = ENOENT;  // a refused start is not the bridge's failure
  EXPECT_EQ(code_of([&] { c.start_background_server(); }), "other:FileNotFoundError");
}

}  // namespace
}  // namespace bridge_test
