// The setup answers: plain functions over the facts their callers hand over.
#include "ai_services/orvex_aisetup.h"

#include "ai_services/orvex_bridgepkg.h"
#include "platform/orx_platform_clock.h"

#include <algorithm>
#include <cmath>

namespace orvex_aisetup {
namespace {

double drawn_at = 0.0;  // UI thread only

bool in(const auto& codes, const std::string& code) {
  return std::any_of(codes.begin(), codes.end(), [&](const char* c) { return code == c; });
}

bool value_of(const LazyFact& fact) {
  if (const bool* v = std::get_if<bool>(&fact)) return *v;
  const auto& fn = std::get<std::function<bool()>>(fact);
  return fn && fn();
}

}  // namespace

std::optional<JobFacts> facts_of(const orvex_bridgepkg::Job* job) {
  if (!job) return std::nullopt;
  JobFacts f;
  f.download = job->download.load();
  f.done = job->done.load(std::memory_order_acquire);
  if (f.done) f.result = job->result();
  f.total_bytes = job->total_bytes.load();
  f.done_bytes = job->done_bytes.load();
  return f;
}

void note_drawn(const std::function<double()>& clock) { drawn_at = clock ? clock() : orx::platform::wall_now(); }

bool drawn() { return drawn_at > 0; }

void reset_drawn_for_tests() { drawn_at = 0.0; }

std::pair<std::string, int> job_state(const std::optional<JobFacts>& job) {
  if (!job || !job->download) return {"", 0};
  if (!job->done) {
    const long long total = job->total_bytes;
    if (total <= 0) return {"checking", 0};
    // Floor division as the counts are integers; a wide product so no byte count overflows.
    const __int128 scaled = static_cast<__int128>(job->done_bytes) * 100;
    __int128 q = scaled / total;
    if (scaled % total != 0 && scaled < 0) --q;
    const auto pct = static_cast<long long>(std::clamp<__int128>(q, INT32_MIN, 99));
    return {"loading", static_cast<int>(pct)};
  }
  const Json result = job->result.is_object() ? job->result : Json::object();
  return {orx::get(result, "ok") == Json(true) ? "" : "failed", 0};
}

Json _out(const std::string& code, const std::string& line, const std::string& act, const std::string& svc,
          const Json& extra) {
  Json args = Json::object();
  args["mb"] = orvex_bridgepkg::SIZE_HINT_MB;
  args["svc"] = svc.empty() ? "Gemini" : svc;
  for (const auto& [k, v] : extra.items()) args[k] = v;
  Json r = Json::object();
  r["code"] = code;
  r["line"] = line;
  r["args"] = std::move(args);
  r["act"] = act;
  r["blocks"] = in(BLOCKING, code);
  return r;
}

Json answer(const Facts& f) {
  if (!f.key) return _out("key", "ai_gate_key", "key", f.svc);
  if (!f.consent) return _out("consent", "ai_gate_consent", "consent", f.svc);
  if (!f.tried) return _out("test", "setup_key_saved", "test", f.svc);
  if (!f.bridge) {
    const auto [state, pct] = job_state(f.job);
    if (state == "loading") return _out("loading", "set_bridge_loading", "", "", Json{{"pct", pct}});
    if (state == "checking") return _out("loading", "set_bridge_checking");
    if (state == "failed") return _out("failed", orvex_bridgepkg::error_key(f.job->result), "retry");
    return _out("bridge", "set_bridge_need", "get");
  }
  if (!f.webview2) return _out("webview2", "set_bridge_webview", "web");
  if (f.google == "none" || f.google == "expired") return _out("google", "setup_google_line", "login");
  return _out("ready", "setup_ready");
}

Json route_answer(bool route, const LazyFact& webview2, const LazyFact& bridge, const std::optional<JobFacts>& job) {
  if (route) return answer();
  const bool wv = value_of(webview2);
  const bool br = wv ? false : value_of(bridge);
  Facts f;
  f.bridge = br;
  f.job = job;
  f.webview2 = wv;
  return answer(f);
}

Json tab_row(const Json& ans, const std::optional<JobFacts>& job, const Json& update) {
  Json row = Json::object();
  row["show"] = false;
  row["line"] = "";
  row["args"] = orx::get(ans, "args").is_object() ? ans["args"] : Json::object();
  row["warn"] = false;
  row["button"] = "";
  row["web"] = false;
  row["busy"] = false;
  row["setup"] = false;
  const std::string code = orx::text_of(orx::get(ans, "code"));
  const auto [state, pct] = job_state(job);
  if (state == "loading" || state == "checking") {
    row["args"]["pct"] = pct;
    row["show"] = true;
    row["busy"] = true;
    row["setup"] = in(ROUTE, code);
    row["line"] = state == "loading" ? "set_bridge_loading" : "set_bridge_checking";
    return row;
  }
  if (in(ROUTE, code)) {
    row["show"] = true;
    row["line"] = orx::get(ans, "line");
    row["warn"] = true;
    row["setup"] = true;
    row["web"] = code == "webview2";
    row["button"] = code == "bridge" ? "set_bridge_get" : code == "failed" ? "set_bridge_retry"
                    : code == "webview2"                 ? "set_bridge_recheck"
                                                         : "";
    return row;
  }
  if (update.is_object() && !orx::text_of(orx::get(update, "version")).empty()) {
    const Json size_v = orx::get(update, "size");
    const long long size = size_v.is_number_integer() ? size_v.get<long long>() : 0;
    row["args"]["v"] = orx::text_of(update["version"]);
    row["args"]["mb"] = size != 0 ? static_cast<long long>(std::nearbyint(static_cast<double>(size) / 1000000.0))
                                  : static_cast<long long>(orvex_bridgepkg::SIZE_HINT_MB);
    row["show"] = true;
    row["line"] = "set_bridge_new";
    row["button"] = "set_bridge_update";
  }
  return row;
}

}  // namespace orvex_aisetup
