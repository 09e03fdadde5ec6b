// One normalised outcome record for viewport captures and recipe previews, and the duration
// text shown beside test renders.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_p.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

namespace orvex_controllers {

namespace {

const char* const kMalformed = "Preview service returned a malformed result";

bool valid_component(const Json& c) {
  if (!c.is_object()) return false;
  const Json status = orx::get(c, "status");
  if (!status.is_string()) return false;
  const auto s = status.get<std::string>();
  if (s != "skipped" && s != "applied" && s != "warning" && s != "failed") return false;
  return orx::get(c, "applied").is_boolean() && orx::get(c, "errors").is_array() &&
         orx::get(c, "warnings").is_array();
}

void append_texts(Json& out, const Json& items) {
  for (const Json& item : items) out.push_back(item.is_string() ? item : Json(orx::text_of(item)));
}

bool is_true(const Json& v) { return v.is_boolean() && v.get<bool>(); }
bool is_false(const Json& v) { return v.is_boolean() && !v.get<bool>(); }
bool status_is(const Json& c, const char* s) { return orx::get(c, "status") == s; }

// Decimal digits of a whole, non-negative double, exactly as its binary value reads.
std::string whole_digits(double v) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

}  // namespace

Json _OperationResultAdapter::capture(const std::string& path, const Json& diagnostics) {
  const Json diag = diagnostics.is_object() ? diagnostics : Json::object();
  Json errors = Json::array();
  const Json listed = orx::get(diag, "errors");
  if (listed.is_array()) errors = listed;
  const bool restored = !is_false(orx::get(diag, "viewport_restore_ok"));
  const bool captured = !path.empty() && !is_false(orx::get(diag, "capture_ok"));
  const bool ok = captured && restored;
  Json out = Json::object();
  out["ok"] = ok;
  out["state"] = ok ? "success" : "failed";
  out["code"] = ok ? "" : (!restored ? "ORX-RST-004" : "ORX-CAP-002");
  out["value"] = ok ? path : "";
  out["scene_safe"] = restored;
  out["errors"] = errors;
  out["warnings"] = Json::array();
  return out;
}

Json _OperationResultAdapter::preview(const Json& result) {
  if (!result.is_object() || !valid_component(orx::get(result, "vis")) ||
      !valid_component(orx::get(result, "env"))) {
    Json out = Json::object();
    out["ok"] = false;
    out["state"] = "failed";
    out["code"] = "ORX-CAM-001";
    out["codes"] = Json::array({"ORX-CAM-001"});
    out["errors"] = Json::array({kMalformed});
    out["warnings"] = Json::array();
    out["vis"] = Json::object();
    out["env"] = Json::object();
    return out;
  }
  const Json vis = result["vis"];
  const Json env = result["env"];
  Json errors = Json::array();
  Json warnings = Json::array();
  for (const Json* c : {&vis, &env}) {
    append_texts(errors, (*c)["errors"]);
    append_texts(warnings, (*c)["warnings"]);
  }
  const auto post_applied = [](const Json& c) {
    const Json post = orx::get(c, "post");
    return post.is_object() && !post.empty() && orx::truthy(orx::get(post, "applied"));
  };
  const bool failed = !errors.empty() || status_is(vis, "failed") || status_is(env, "failed");
  const bool applied = is_true(vis["applied"]) || is_true(env["applied"]) || post_applied(vis) || post_applied(env);
  const bool warned = !warnings.empty() || status_is(vis, "warning") || status_is(env, "warning");
  const char* state = failed ? "failed" : warned ? "warning" : applied ? "applied" : "default";

  Json codes = Json::array();
  if (status_is(vis, "failed") || !vis["errors"].empty()) codes.push_back("ORX-VIS-001");
  if (is_true(orx::get(env, "missing_hdri"))) {
    codes.push_back("ORX-ENV-001");
  } else if (is_true(orx::get(env, "post_failed"))) {
    codes.push_back("ORX-ENV-003");
  } else if (status_is(env, "failed") || !env["errors"].empty()) {
    codes.push_back("ORX-ENV-002");
  }
  if (orx::truthy(orx::get(vis, "missing")) || !vis["warnings"].empty()) codes.push_back("ORX-VIS-002");

  Json out = Json::object();
  out["ok"] = !failed;
  out["state"] = state;
  out["code"] = codes.empty() ? Json("") : codes[0];
  out["codes"] = codes;
  out["errors"] = errors;
  out["warnings"] = warnings;
  out["vis"] = vis;
  out["env"] = env;
  return out;
}

std::string _format_seconds(const Json& seconds) {
  double v = 0.0;
  if (orx::truthy(seconds)) {
    const auto read = orx::py_float(seconds);
    if (read && std::isfinite(*read)) v = *read;
  }
  // Halves go to the even neighbour (the default rounding mode); + 0.0 folds -0 into 0.
  v = std::nearbyint(v) + 0.0;
  if (v < 60.0) return (v < 0 ? "-" : "") + whole_digits(std::fabs(v)) + " s";
  // Minutes and seconds by long division on the exact decimal digits, so no value, however
  // large, passes through a machine integer.
  std::string minutes;
  int rest = 0;
  for (char d : whole_digits(v)) {
    rest = rest * 10 + (d - '0');
    if (!minutes.empty() || rest >= 60) minutes.push_back(static_cast<char>('0' + rest / 60));
    rest %= 60;
  }
  char secs[4];
  std::snprintf(secs, sizeof secs, "%02d", rest);
  return minutes + ":" + secs;
}

}  // namespace orvex_controllers
