// The AI setup card's model: its rows, head line and counts from the facts the card gathers,
// the single answer for the same facts, and the Google sign-in state read from the bridge.
#include "ai_services/orvex_aisetup.h"

#include "ai_services/orvex_bridgeclient.h"
#include "ai_services/orvex_bridgepkg.h"
#include "ai_services/orvex_bridgerun.h"
#include "core/orx_text.h"
#include "platform/orx_platform_clock.h"

#include <cmath>

namespace orvex_aisetup {
namespace {

std::string text(const Json& f, const char* name) {
  const Json v = orx::get(f, name);
  return v.is_string() ? v.get<std::string>() : v.is_null() ? "" : orx::text_of(v);
}
bool flag(const Json& f, const char* name) { return orx::truthy(orx::get(f, name)); }
long long integer(const Json& v) { return v.is_number_integer() ? v.get<long long>() : 0; }

long long megabytes(const Json& size) {
  const long long bytes = integer(size);
  return bytes != 0 ? static_cast<long long>(std::nearbyint(static_cast<double>(bytes) / 1000000.0))
                    : static_cast<long long>(orvex_bridgepkg::SIZE_HINT_MB);
}

RowParts parts(Json args, std::string button = "", std::string act = "", std::string small = "",
                std::string small_act = "") {
  RowParts p;
  p.args = std::move(args);
  p.button = std::move(button);
  p.act = std::move(act);
  p.small = std::move(small);
  p.small_act = std::move(small_act);
  return p;
}

std::string svc_of(const Json& f) { return text(f, "provider") == "claude" ? "Claude" : "Gemini"; }

// The characters [from, to) of a text, counted in code points.
std::string chars(const std::u32string& s, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < s.size(); ++i) orx::append_utf8(out, s[i]);
  return out;
}

}  // namespace

Json _row(const std::string& rid, const std::string& state, const std::string& line, const RowParts& p) {
  Json r = Json::object();
  r["id"] = rid;
  r["state"] = state;
  r["line"] = line;
  r["args"] = p.args.is_object() ? p.args : Json::object();
  r["button"] = p.button;
  r["act"] = p.act;
  r["small"] = p.small;
  r["small_act"] = p.small_act;
  r["menu"] = p.menu;
  r["pct"] = p.pct;
  r["dev"] = p.dev;
  return r;
}

Json _key_row(const Json& f) {
  const Json args{{"svc", svc_of(f)}};
  const std::string test = text(f, "test");
  if (!flag(f, "key")) return _row("key", "note", "setup_key_none_local", parts(args, "setup_key_enter", "key"));
  if (!flag(f, "consent"))
    return _row("key", "note", "setup_key_consent_local", parts(args, "setup_key_go_consent", "consent"));
  if (test == "busy") return _row("key", "busy", "setup_key_testing", parts(args));
  if (!test.empty() && test != "ok") return _row("key", "todo", "ai_err_" + test, parts(args, "setup_key_test", "test"));
  if (test == "ok" || flag(f, "tried")) return _row("key", "ok", "setup_key_ok", parts(args, "", "", "setup_key_test", "test"));
  return _row("key", "todo", "setup_key_saved", parts(args, "setup_key_test", "test"));
}

Json _bridge_row(const Json& f, const std::optional<JobFacts>& job) {
  const auto [state, pct] = job_state(job);
  const std::string v = text(f, "bridge");
  const Json dev = orx::get(f, "dev").is_null() ? Json(false) : f["dev"];
  if (state == "loading") {
    RowParts p = parts(Json{{"pct", pct}});
    p.pct = pct;
    return _row("bridge", "busy", "setup_bridge_loading", p);
  }
  if (state == "checking") {
    RowParts p;
    p.pct = 0;
    return _row("bridge", "busy", "set_bridge_checking", p);
  }
  const std::string failed_key = state == "failed" ? orvex_bridgepkg::error_key(job->result) : "";
  if (v.empty() && state == "failed") return _row("bridge", "todo", failed_key, parts(nullptr, "set_bridge_retry", "get"));
  if (v.empty())
    return _row("bridge", "todo", "setup_bridge_none",
                parts(Json{{"mb", orvex_bridgepkg::SIZE_HINT_MB}}, "setup_bridge_get", "get"));
  RowParts p;
  p.menu = true;
  p.dev = dev;
  if (state == "failed") {
    p.button = "set_bridge_retry";
    p.act = "update";
    return _row("bridge", "note", failed_key, p);
  }
  const Json update = orx::get(f, "update");
  if (update.is_object() && !text(update, "version").empty()) {
    p.args = Json{{"v", v}, {"new", text(update, "version")}, {"mb", megabytes(orx::get(update, "size"))}};
    p.button = "setup_bridge_update";
    p.act = "update";
    return _row("bridge", "ok", "setup_bridge_new", p);
  }
  p.args = Json{{"v", v}};
  const std::string checked = text(f, "checked");
  if (checked == "busy") return _row("bridge", "ok", "setup_bridge_checking", p);
  p.small = "setup_bridge_check";
  p.small_act = "check";
  const char* line = checked == "latest" ? "setup_bridge_latest" : checked == "error" ? "setup_bridge_check_fail"
                                                                                      : "setup_bridge_on";
  return _row("bridge", "ok", line, p);
}

Json _webview_row(const Json& f) {
  if (!flag(f, "webview2")) return _row("webview2", "todo", "setup_webview_none", parts(nullptr, "setup_webview_web", "web"));
  if (flag(f, "webview2_seen")) return _row("webview2", "ok", "setup_webview_ok");
  return nullptr;
}

Json _google_row(const Json& f) {
  const std::string g = text(f, "google");
  const bool opening = g.empty() || g == "off" || g == "checking" || g == "none" || g == "expired" || g == "failed";
  if (flag(f, "signin") && opening) return _row("google", "busy", "setup_google_opening");
  if (g == "waiting") return _row("google", "busy", "setup_google_waiting");
  if (g == "checking") return _row("google", "busy", "setup_google_checking");
  if (g == "ready") return _row("google", "ok", "setup_google_ok");
  if (text(f, "bridge").empty() || !flag(f, "webview2")) return _row("google", "wait", "setup_google_after");
  if (g == "expired") return _row("google", "todo", "setup_google_expired", parts(nullptr, "setup_google_relogin", "login"));
  if (g == "none" || g == "failed") return _row("google", "todo", "setup_google_" + g, parts(nullptr, "setup_google_login", "login"));
  if (flag(f, "drawn")) return _row("google", "ok", "setup_google_drawn");
  return _row("google", "unknown", "setup_google_unknown", parts(nullptr, "setup_google_login", "login"));
}

Json _last_row(const Json& f) {
  const Json last = orx::get(f, "last");
  if (!last.is_object()) return nullptr;
  const std::string when = last_time(orx::get(last, "t"), orx::get(f, "today"));
  if (when.empty()) return nullptr;
  if (text(last, "end") == "done") {
    const long long n = integer(orx::get(last, "n"));
    if (n <= 0) return _row("last", "ok", "setup_last_done_plain", parts(Json{{"time", when}}));
    return _row("last", "ok", "setup_last_done",
                parts(Json{{"time", when}, {"n", n}, {"secs", integer(orx::get(last, "secs"))}}));
  }
  return _row("last", "note", "setup_last_error", parts(Json{{"time", when}, {"reason", text(last, "reason")}}));
}

std::string last_time(const Json& stamp, const Json& today) {
  const std::string raw = stamp.is_string() ? stamp.get<std::string>() : stamp.is_null() ? "" : orx::text_of(stamp);
  std::u32string s;
  for (std::size_t i = 0; i < raw.size();) s.push_back(orx::next_cp(raw, i));
  if (s.size() < 16 || s[4] != U'-' || s[13] != U':') return "";
  const std::string day = today.is_null() ? orx::platform::local_text(orx::platform::wall_now(), "%Y-%m-%d")
                                          : (today.is_string() ? today.get<std::string>() : orx::text_of(today));
  if (chars(s, 0, 10) == day) return chars(s, 11, 16);
  return chars(s, 8, 10) + "/" + chars(s, 5, 7) + " " + chars(s, 11, 16);
}

Json card(const Json& f, const std::optional<JobFacts>& job) {
  Json rows = Json::array();
  for (Json row : {_key_row(f), _bridge_row(f, job), _webview_row(f), _google_row(f), _last_row(f)})
    if (!row.is_null()) rows.push_back(std::move(row));
  long long left = 0;
  bool busy = false, hint = false;
  for (const Json& r : rows) {
    const std::string state = r["state"].get<std::string>();
    left += state == "todo" || state == "busy";
    busy = busy || state == "busy";
    hint = hint || ((r["id"] == "key" || r["id"] == "last") && state == "note");
  }
  Json head = left > 0 ? Json{{"state", "todo"}, {"line", "setup_left"}, {"args", Json{{"n", left}}}}
                       : Json{{"state", "ok"}, {"line", "setup_ready"}, {"args", Json::object()}};
  Json model = Json::object();
  model["left"] = left;
  model["busy"] = busy;
  model["head"] = std::move(head);
  model["rows"] = std::move(rows);
  model["hint"] = hint;
  return model;
}

Json card_answer(const Json& f, const std::optional<JobFacts>& job) {
  Facts facts;
  const bool key_and_consent = flag(f, "key") && flag(f, "consent");
  facts.tried = key_and_consent ? (flag(f, "tried") || text(f, "test") == "ok") : true;
  facts.bridge = flag(f, "bridge");
  facts.job = job;
  facts.webview2 = flag(f, "webview2");
  facts.google = text(f, "google");
  facts.svc = svc_of(f);
  return answer(facts);
}

std::string google_state(const Json& status) {
  const Json s = status.is_object() ? status : Json::object();
  if (orx::get(s, "ready") == Json(true)) return "ready";
  const std::string st = text(s, "status");
  if (st == "waiting_for_login") return "waiting";
  if (st == "starting" || st == "silent_recovery") return "checking";
  return orx::get(s, "has_1psid") == Json(true) ? "expired" : "none";
}

bool stale_ready() noexcept {
  try {
    return orvex_bridgerun::signed_out_seen();
  } catch (...) {
    return false;
  }
}

std::string read_status(const orvex_bridgeclient::QuillonClient& client) noexcept {
  try {
    if (!client.is_server_alive()) return "off";
    const std::string st = google_state(client.get_status());
    return st == "ready" && stale_ready() ? "expired" : st;
  } catch (...) {
    return "off";
  }
}

}  // namespace orvex_aisetup
