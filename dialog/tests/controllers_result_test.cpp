#include "dialog/orvex_controllers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using orvex_controllers::_format_seconds;
using orvex_controllers::_OperationResultAdapter;
using orvex_controllers::Json;

TEST(CaptureResult, OutcomeTable) {
  struct Case {
    const char* what;
    std::string path;
    Json diag;
    bool ok;
    const char* code;
    bool scene_safe;
  };
  const std::vector<Case> cases = {
      {"path, empty diagnostics", "/t/a.png", Json::object(), true, "", true},
      {"no path", "", Json::object(), false, "ORX-CAP-002", true},
      {"not restored, image exists", "/t/a.png", {{"viewport_restore_ok", false}}, false, "ORX-RST-004", false},
      {"not restored, not captured", "/t/a.png", {{"viewport_restore_ok", false}, {"capture_ok", false}}, false,
       "ORX-RST-004", false},
      {"capture failed", "/t/a.png", {{"capture_ok", false}}, false, "ORX-CAP-002", true},
      {"null and 0 are not false", "/t/a.png", {{"capture_ok", nullptr}, {"viewport_restore_ok", 0}}, true, "", true},
      {"diagnostics not a record", "/t/a.png", Json::array({1}), true, "", true},
  };
  for (const auto& c : cases) {
    const Json r = _OperationResultAdapter::capture(c.path, c.diag);
    EXPECT_EQ(r["ok"], c.ok) << c.what;
    EXPECT_EQ(r["state"], c.ok ? "success" : "failed") << c.what;
    EXPECT_EQ(r["code"], c.code) << c.what;
    EXPECT_EQ(r["value"], c.ok ? c.path : "") << c.what;
    EXPECT_EQ(r["scene_safe"], c.scene_safe) << c.what;
    EXPECT_EQ(r["warnings"], Json::array()) << c.what;
  }
  const Json r = _OperationResultAdapter::capture("", {{"errors", {"grab failed"}}});
  EXPECT_EQ(r["errors"], Json::array({"grab failed"}));
}

Json comp(const char* status, bool applied = false, Json errors = Json::array(), Json warnings = Json::array()) {
  return {{"status", status}, {"applied", applied}, {"errors", errors}, {"warnings", warnings}};
}

TEST(PreviewResult, MalformedReplies) {
  Json no_applied = comp("skipped");
  no_applied.erase("applied");
  Json applied_one = comp("skipped");
  applied_one["applied"] = 1;
  Json errors_text = comp("skipped");
  errors_text["errors"] = "x";
  for (const Json& result : {Json("nope"), Json{{"vis", no_applied}, {"env", comp("skipped")}},
                             Json{{"vis", applied_one}, {"env", comp("skipped")}},
                             Json{{"vis", errors_text}, {"env", comp("skipped")}},
                             Json{{"vis", comp("skipped")}, {"env", comp("unknown")}}}) {
    const Json r = _OperationResultAdapter::preview(result);
    EXPECT_EQ(r["ok"], false) << result;
    EXPECT_EQ(r["codes"], Json::array({"ORX-CAM-001"}));
    EXPECT_EQ(r["errors"], Json::array({"Preview service returned a malformed result"}));
    EXPECT_EQ(r["vis"], Json::object());
  }
}

TEST(PreviewResult, StatesAndCodes) {
  Json env_all = comp("failed");
  env_all["missing_hdri"] = true;
  env_all["post_failed"] = true;
  Json vis_missing = comp("failed", false, {"x"});
  vis_missing["missing"] = {"L1"};
  Json env_post = comp("applied", false);
  env_post["post"] = {{"applied", true}};
  struct Case {
    const char* what;
    Json vis, env;
    bool ok;
    const char* state;
    Json codes;
  };
  const std::vector<Case> cases = {
      {"nothing applied", comp("skipped"), comp("skipped"), true, "default", Json::array()},
      {"one environment code", comp("skipped"), env_all, false, "failed", {"ORX-ENV-001"}},
      {"visibility failed and missing", vis_missing, comp("skipped"), false, "failed", {"ORX-VIS-001", "ORX-VIS-002"}},
      {"warnings only", comp("applied", true, Json::array(), {"w"}), comp("applied"), true, "warning",
       {"ORX-VIS-002"}},
      {"post applied", comp("skipped"), env_post, true, "applied", Json::array()},
      {"env errors", comp("skipped"), comp("applied", true, {1}), false, "failed", {"ORX-ENV-002"}},
  };
  for (const auto& c : cases) {
    const Json r = _OperationResultAdapter::preview({{"vis", c.vis}, {"env", c.env}});
    EXPECT_EQ(r["ok"], c.ok) << c.what;
    EXPECT_EQ(r["state"], c.state) << c.what;
    EXPECT_EQ(r["codes"], c.codes) << c.what;
    EXPECT_EQ(r["code"], c.codes.empty() ? Json("") : c.codes[0]) << c.what;
    EXPECT_EQ(r["vis"], c.vis) << c.what;
  }
  const Json r = _OperationResultAdapter::preview({{"vis", vis_missing}, {"env", comp("applied", true, {1})}});
  EXPECT_EQ(r["errors"], Json::array({"x", "1"}));
}

TEST(FormatSeconds, Table) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::pair<Json, std::string>> cases = {
      {nullptr, "0 s"}, {"", "0 s"},       {0, "0 s"},        {"abc", "0 s"},    {nan, "0 s"},
      {false, "0 s"},   {59.4, "59 s"},    {59.5, "1:00"},    {60.5, "1:00"},    {61.5, "1:02"},
      {"75", "1:15"},   {65, "1:05"},      {3600, "60:00"},   {3725, "62:05"},   {45, "45 s"},
      {-3, "-3 s"},     {2.5, "2 s"},      {3.5, "4 s"},      {-0.3, "0 s"},     {"1e999", "0 s"},
      {1e20, "1666666666666666666:40"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(_format_seconds(in), out) << in;
  // A huge finite duration is written out in full, never through a machine integer.
  const std::string huge = _format_seconds(1e300);
  EXPECT_EQ(huge.size(), 302u);  // 299 digits of minutes, ':' and two of seconds
  EXPECT_EQ(huge.substr(0, 6), "166666");
  EXPECT_EQ(_format_seconds(-1e300).substr(0, 3), "-10");
}

}  // namespace
