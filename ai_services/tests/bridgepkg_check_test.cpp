// The signed bridge manifest against the loopback update server: every refusal with its word,
// what is kept for the download, and "available" against "latest".
#include "flow_fixture.h"

#include "ai_services/orvex_bridgepkg.h"
#include "updater/tests/support/update_server.h"

#include <filesystem>

namespace fs = std::filesystem;
namespace B = orvex_bridgepkg;
using orx::Json;

namespace {

class BridgeCheck : public flow_test::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    seams_.emplace(server_.seams());
    B::set_root(dir_.path("pkgs"));
    path_ = "/camera/bridge/" + B::channel() + "/bridge.json";
  }
  void TearDown() override {
    B::set_root("");
    seams_.reset();
    FlowTest::TearDown();
  }
  Json manifest() const {
    Json m = Json::object();
    m["kind"] = "bridge-runtime";
    m["product"] = "camera";
    m["channel"] = B::channel();
    m["version"] = "1.4.0";
    m["protocol"] = 1;
    m["url"] = server_.origin() + "/camera/bridge/bridge-1.4.0.zip";
    m["sha256"] = std::string(64, 'A');
    m["size"] = 1000;
    m["unpacked"] = 3000;
    return m;
  }
  void serve(const Json& m) { server_.on(path_, {200, orx::dumps(upd_test::signed_(m, upd_test::keys().one, upd_test::RUNTIME_LABEL))}); }
  static std::string brief(const Json& r) {
    if (r["ok"] == Json(true)) return r.contains("version") ? r["state"].get<std::string>() + " " + orx::dumps(r["version"]) : r["state"].get<std::string>();
    return r["error"].get<std::string>() + ": " + (r.contains("detail") ? r["detail"] : r["version"]).get<std::string>();
  }
  void install_pointer(const std::string& version) {
    const std::string dir = dir_.path("pkgs/" + version);
    for (const auto& rel : orvex_flow::BRIDGE_REQUIRED()) {
      fs::create_directories(fs::path(dir + "/" + rel).parent_path());
      orx_test::write_all(dir + "/" + rel, "x");
    }
    orx_test::write_all(dir + "/BRIDGE.json", "{\"version\": \"" + version + "\", \"protocol\": 1}");
    orx_test::write_all(dir + "/app/VERSION", version);
    orx_test::write_all(dir_.path("pkgs/current.json"), "{\"version\": \"" + version + "\"}");
  }

  upd_test::UpdateServer server_;
  std::optional<orvex_updater::testing::Override> seams_;
  std::string path_;
};

TEST_F(BridgeCheck, FieldRulesAndTheirWords) {
  struct Case {
    std::string name;
    std::function<void(Json&)> edit;
    std::string want;
  };
  const std::string max_bytes = std::to_string(B::MAX_BYTES), max_unpacked = std::to_string(B::MAX_UNPACKED);
  const std::vector<Case> cases{
      {"valid", [](Json&) {}, "available \"1.4.0\""},
      {"two-digit part", [](Json& m) { m["version"] = "10.0.12"; }, "available \"10.0.12\""},
      {"kind", [](Json& m) { m["kind"] = "plugin"; }, "check: not this channel's bridge manifest"},
      {"product", [](Json& m) { m["product"] = "other"; }, "check: not this channel's bridge manifest"},
      {"channel", [](Json& m) { m["channel"] = "beta"; }, "check: not this channel's bridge manifest"},
      {"version 1.2", [](Json& m) { m["version"] = "1.2"; }, "check: bad version"},
      {"version 1.2.3.4", [](Json& m) { m["version"] = "1.2.3.4"; }, "check: bad version"},
      {"version beta", [](Json& m) { m["version"] = "1.2.3-beta"; }, "check: bad version"},
      {"version blank", [](Json& m) { m["version"] = " 1.2.3"; }, "check: bad version"},
      {"version number", [](Json& m) { m["version"] = 123; }, "check: bad version"},
      {"protocol true", [](Json& m) { m["protocol"] = true; }, "protocol: 1.4.0"},
      {"protocol 2", [](Json& m) { m["protocol"] = 2; }, "protocol: 1.4.0"},
      {"http url", [](Json& m) { m["url"] = "http://localhost/x.zip"; }, "check: untrusted download url"},
      {"foreign host", [](Json& m) { m["url"] = "https://example.com/x.zip"; }, "check: untrusted download url"},
      {"sha 63", [](Json& m) { m["sha256"] = std::string(63, 'a'); }, "check: bad sha256"},
      {"sha 65", [](Json& m) { m["sha256"] = std::string(65, 'a'); }, "check: bad sha256"},
      {"sha g", [](Json& m) { m["sha256"] = std::string(63, 'a') + "g"; }, "check: bad sha256"},
      {"size 0", [](Json& m) { m["size"] = 0; }, "check: bad size"},
      {"size -1", [](Json& m) { m["size"] = -1; }, "check: bad size"},
      {"size max", [&](Json& m) { m["size"] = B::MAX_BYTES; }, "available \"1.4.0\""},
      {"size over", [&](Json& m) { m["size"] = B::MAX_BYTES + 1; }, "check: bad size"},
      {"size text", [](Json& m) { m["size"] = "1000"; }, "check: bad size"},
      {"size true", [](Json& m) { m["size"] = true; }, "check: bad size"},
      {"unpacked max", [&](Json& m) { m["unpacked"] = B::MAX_UNPACKED; }, "available \"1.4.0\""},
      {"unpacked over", [&](Json& m) { m["unpacked"] = B::MAX_UNPACKED + 1; }, "check: bad size"},
      {"unpacked missing", [](Json& m) { m.erase("unpacked"); }, "check: bad size"},
  };
  for (const auto& cs : cases) {
    Json m = manifest();
    cs.edit(m);
    serve(m);
    const Json r = B::check();
    EXPECT_EQ(brief(r), cs.want) << cs.name;
    EXPECT_EQ(B::accepted_manifest().is_null(), r["ok"] != Json(true)) << cs.name;
  }
  serve(manifest());
  B::check();
  EXPECT_EQ(orx::dumps(B::accepted_manifest()),
            "{\"version\": \"1.4.0\", \"url\": \"" + manifest()["url"].get<std::string>() + "\", \"sha256\": \"" +
                std::string(64, 'a') + "\", \"size\": 1000, \"unpacked\": 3000, \"protocol\": 1, \"channel\": \"" +
                B::channel() + "\"}");
}

TEST_F(BridgeCheck, SignatureStatusesAndWhatIsKept) {
  serve(manifest());
  ASSERT_EQ(B::check()["ok"], true);
  // Unanswered checks keep the accepted manifest; a refused one drops it.
  server_.on(path_, {404, ""});
  EXPECT_EQ(orx::dumps(B::check()), "{\"ok\": true, \"state\": \"none\"}");
  server_.on(path_, {500, "x"});
  EXPECT_EQ(brief(B::check()), "check: HTTP 500");
  EXPECT_FALSE(B::accepted_manifest().is_null());

  server_.on(path_, {200, orx::dumps(upd_test::signed_(manifest(), upd_test::keys().one))});  // the plug-in's purpose
  EXPECT_EQ(brief(B::check()), "signature: signature");
  EXPECT_TRUE(B::accepted_manifest().is_null());
  std::string dup = orx::dumps(upd_test::signed_(manifest(), upd_test::keys().one, upd_test::RUNTIME_LABEL));
  dup.insert(1, "\"size\": 5, ");
  server_.on(path_, {200, dup});
  EXPECT_EQ(brief(B::check()), "signature: duplicate_key");
  server_.on(path_, {200, "[1]"});
  EXPECT_EQ(brief(B::check()), "check: manifest is not an object");
  server_.on(path_, {200, std::string(B::MANIFEST_MAX + 1, ' ')});
  EXPECT_THROW(B::check(), orx::ValueError);

  seams_.reset();  // nothing answers at the real address from here
  auto s = server_.seams();
  s.base = "https://localhost:1";
  s.port = 1;
  seams_.emplace(s);
  EXPECT_EQ(brief(B::check()), "offline: HTTP 0");
}

TEST_F(BridgeCheck, InstalledVersionDecidesLatest) {
  serve(manifest());
  for (const auto& [have, want] : std::vector<std::pair<std::string, std::string>>{
           {"1.3.9", "available"}, {"1.4.0", "latest"}, {"1.10.0", "latest"}}) {
    install_pointer(have);
    const Json r = B::check();
    EXPECT_EQ(r["state"], want) << have;
    EXPECT_EQ(r["installed"], have);
  }
  orx_test::write_all(dir_.path("pkgs/current.json"), "{\"version\": \"2.0.0\"}");  // no such folder
  EXPECT_EQ(orx::dumps(B::check()),
            "{\"ok\": true, \"state\": \"available\", \"version\": \"1.4.0\", \"size\": 1000, \"installed\": \"\"}");
}

}  // namespace
