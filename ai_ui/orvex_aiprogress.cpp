// The progress model: state word, bar share, status line, wait words, step marks and tips.
#include "ai_ui/orvex_aiprogress.h"

#include "core/orx_error.h"
#include "core/orx_numbers.h"
#include "core/orx_text.h"
#include "platform/orx_platform_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvex_aiprogress {
namespace {

Json field(const Json& rec, const char* key) { return orx::get(rec, key); }

using detail::text;

// A number of a record: the fallback for a missing value, an empty text, a zero and a false
// flag; otherwise a finite number (numbers, number texts, true) or an error.
double number(const Json& v, double fallback, const char* what) {
  if (!orx::truthy(v)) return fallback;
  std::optional<double> d;
  if (v.is_boolean() || v.is_number() || v.is_string()) d = orx::py_float(v);
  if (!d || !std::isfinite(*d)) throw orx::ValueError(std::string("progress: ") + what + " is no number: " + orx::text_of(v));
  return *d;
}

}  // namespace

long long detail::whole(const Json& v, long long fallback, const char* what) {
  if (!orx::truthy(v)) return fallback;
  const std::optional<long long> n = orx::trunc_int(number(v, 0.0, what));
  if (!n) throw orx::ValueError(std::string("progress: ") + what + " is out of range");
  return *n;
}

namespace {

using detail::whole;

void check_finite(double v, const char* what) {
  if (!std::isfinite(v)) throw orx::ValueError(std::string("progress: ") + what + " is no finite number");
}

template <std::size_t N>
const char* lookup(const std::array<std::pair<const char*, const char*>, N>& table, std::string_view key) {
  for (const auto& [k, v] : table)
    if (key == k) return v;
  return nullptr;
}

const Span& span(std::string_view step) {
  for (const Span& s : SPANS)
    if (step == s.step) return s;
  return SPANS[0];
}

std::string v2(long long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "v%02lld", v);
  return buf;
}

bool busy_state(const std::string& s) { return s == "accepted" || s == "drawing" || s == "downloading"; }

}  // namespace

std::string fill(const std::string& text, const std::map<std::string, std::string>& values) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    const std::size_t close = text.find('}', i + 1);
    if (close == std::string::npos) {
      out.append(text, i, std::string::npos);
      break;
    }
    const std::string name = text.substr(i + 1, close - i - 1);
    const auto it = values.find(name);
    if (it == values.end()) throw orx::KeyError("'" + name + "'");
    out += it->second;
    i = close;
  }
  return out;
}

std::string clock(std::optional<double> seconds) {
  double s = seconds.value_or(0.0);
  check_finite(s, "elapsed time");
  const std::optional<long long> whole_s = orx::trunc_int(s);
  if (!whole_s) throw orx::ValueError("progress: elapsed time out of range");
  const long long v = std::max(0LL, *whole_s);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld:%02lld", v / 60, v % 60);
  return buf;
}

std::string hm(const Json& at) {
  if (at.is_null()) return {};
  std::optional<double> d;
  if (at.is_boolean() || at.is_number() || at.is_string()) d = orx::py_float(at);
  if (!d || !std::isfinite(*d)) return {};
  const std::optional<long long> a = orx::trunc_int(*d);
  if (!a) return {};
  if (*a <= 0) return {};
  const std::string s = orx::platform::local_text(static_cast<double>(*a), "%H:%M");
  if (s.empty()) throw orx::ValueError("progress: time " + std::to_string(*a) + " has no local time");
  return s;
}

std::string state_of(const Json& live, bool drafting, bool writing, const Json& done) {
  if (drafting) return "drafting";
  if (writing) return "writing";
  if (live.is_object()) {
    const std::string kind = text(field(live, "kind"));
    if (kind == "error") return "error";
    if (kind == "busy") {
      std::string stage = text(field(live, "stage"));
      if (stage.empty()) stage = "making";
      if (stage == "queued") return whole(field(live, "ahead"), 0, "ahead") > 0 ? "queued" : "sending";
      if (stage == "attach") return "sending";
      if (stage == "download" || stage == "done") return "downloading";
      const Json pct = field(live, "percent");
      if (pct.is_number()) {
        const double p = pct.get<double>();
        check_finite(p, "percent");
        return p >= 100 ? "downloading" : "drawing";
      }
      return "accepted";
    }
  }
  if (orx::truthy(done)) return "done";
  return "";
}

bool slow(const Json& wait_s) {
  if (wait_s.is_null()) return false;
  return number(wait_s, 0.0, "image wait") >= SLOW_IMAGE_S;
}

std::string wait_of(const std::string& state, const Json& live, double elapsed) {
  const Json lv = live.is_object() ? live : Json::object();
  const bool accepted_or_drawing = state == "accepted" || state == "drawing";
  if (accepted_or_drawing && orx::truthy(field(lv, "login"))) return "login";
  if (busy_state(state) && orx::truthy(field(lv, "resend"))) return "resend";
  Json wait = nullptr;
  if (lv.contains("image_s"))
    wait = lv.at("image_s");
  else if (state == "accepted")
    wait = elapsed;
  if (busy_state(state) && slow(wait)) return "slow";
  if (state == "sending" && elapsed >= SEND_SLOW_S) return "send_slow";
  return "";
}

double bar_share(const std::string& state, const Json& live, double elapsed, std::optional<double> typical, double floor) {
  check_finite(elapsed, "elapsed time");
  check_finite(floor, "floor");
  if (typical) check_finite(*typical, "typical time");
  const Json lv = live.is_object() ? live : Json::object();
  const double typ = std::max(typical && *typical != 0.0 ? *typical : 75.0, 1.0);
  const auto grow = [&](const char* step, double over) {
    const Span& s = span(step);
    return s.low + (s.high - s.low) * std::min(elapsed / over, 1.0);
  };
  double raw = 0.0;
  if (state == "done") {
    raw = 1.0;
  } else if (state == "downloading") {
    raw = span("back").low;
  } else if (state == "drawing") {
    const double p = std::clamp(number(field(lv, "percent"), 0.0, "percent"), 0.0, 100.0);
    const Span& s = span("draw");
    raw = s.low + (s.high - s.low) * p / 100;
  } else if (state == "accepted") {
    const Json sent = field(lv, "sent_s");
    double t = elapsed;
    if (sent.is_number()) {
      t = sent.get<double>();
      check_finite(t, "sent time");
    }
    raw = span("draw").low + ACCEPTED_SPAN * std::min(t / (typ * 0.5), 1.0);
  } else if (state == "sending") {
    raw = grow("send", 20);
  } else if (state == "queued") {
    raw = span("send").low;
  } else if (state == "writing") {
    raw = grow("prompt", 20);
  } else if (state == "drafting") {
    raw = grow("src", 90);
  } else if (state == "error") {
    raw = floor;
  }
  raw = std::clamp(raw, 0.0, 1.0);
  return raw > floor ? raw : floor;
}

std::vector<std::pair<std::string, std::string>> step_marks(const std::string& state, const std::string& fail_step) {
  std::vector<std::pair<std::string, std::string>> out;
  if (state == "done") {
    for (const char* s : STEPS) out.emplace_back(s, DONE);
    return out;
  }
  std::string current, mark;
  if (state == "error") {
    current = std::find_if(STEPS.begin(), STEPS.end(), [&](const char* s) { return fail_step == s; }) != STEPS.end()
                  ? fail_step
                  : "draw";
    mark = FAIL;
  } else if (const char* step = lookup(STEP_OF, state)) {
    current = step;
    mark = NOW;
  }
  bool before = !current.empty();
  for (const char* s : STEPS) {
    if (current.empty()) {
      out.emplace_back(s, TODO);
    } else if (current == s) {
      out.emplace_back(s, mark);
      before = false;
    } else {
      out.emplace_back(s, before ? DONE : TODO);
    }
  }
  return out;
}

std::string step_tip(const std::string& key, const Json& record, const Words& words) {
  const Json rec = record.is_object() ? record : Json::object();
  if (key == "src") {
    const std::string s = text(field(rec, "src"));
    std::string label;
    if (!s.empty()) {
      const std::string k = "flow_live_src_" + s;
      label = words(k);
      if (label == k) label = s;
    }
    return orx::collapse_space(label + " " + hm(field(rec, "src_at")));
  }
  if (key == "prompt") return hm(field(rec, "prompt_at"));
  if (key == "send") {
    const std::string t = hm(field(rec, "sent_at"));
    const std::string a = text(field(rec, "anchor"));
    if (!t.empty() && !a.empty()) return fill(words("pg_tip_anchor"), {{"time", t}, {"anchor", a}});
    return t;
  }
  if (key == "draw") {
    const std::string t = hm(field(rec, "done_at"));
    long long secs = 0;
    try {
      secs = whole(field(rec, "done_at"), 0, "done time") - whole(field(rec, "sent_at"), 0, "sent time");
    } catch (const orx::ValueError&) {
      secs = 0;  // an unreadable time shows the time alone
    }
    if (!t.empty() && secs > 0) return fill(words("pg_tip_drawn"), {{"time", t}, {"secs", std::to_string(secs)}});
    return t;
  }
  if (key == "back") {
    const std::string t = hm(field(rec, "in_at"));
    const Json v = field(rec, "v");
    if (!t.empty() && orx::truthy(v)) return t + " → " + v2(whole(v, 0, "version"));
    return t;
  }
  return {};
}

ProgressResult compute(const Words& words, const ComputeArgs& args) {
  const Json live = args.live.is_object() ? args.live : Json();
  const std::string state = state_of(live, args.drafting, args.writing, args.done);

  std::optional<double> typical = args.typical;
  if (!typical || *typical == 0.0) {
    const Json lt = field(live, "typical");
    typical = orx::truthy(lt) ? number(lt, 75.0, "typical time") : 75.0;
  }
  double elapsed = args.elapsed;
  if (live.is_object() && !live.empty() && !field(live, "elapsed").is_null() && !args.drafting && !args.writing)
    elapsed = number(field(live, "elapsed"), 0.0, "elapsed time");
  check_finite(elapsed, "elapsed time");

  std::optional<int> pct;
  if (state == "drawing")
    pct = static_cast<int>(std::clamp<long long>(whole(field(live, "percent"), 0, "percent"), 0, 100));
  const std::string tm = clock(elapsed);
  std::string line;
  bool warn = false;

  if (state == "drafting") {
    line = fill(words("pg_drafting"), {{"time", tm}});
    warn = true;
  } else if (state == "writing" || state == "sending" || state == "accepted" || state == "downloading") {
    line = fill(words("pg_" + state), {{"time", tm}});
  } else if (state == "queued") {
    const long long ahead = std::max(0LL, whole(field(live, "ahead"), 1, "ahead"));
    line = fill(words("pg_queued"), {{"ahead", std::to_string(ahead)}});
  } else if (state == "drawing") {
    line = fill(words("pg_drawing"), {{"pct", std::to_string(*pct)}, {"time", tm}, {"typ", clock(typical)}});
  } else if (state == "done") {
    const Json d = args.done.is_object() ? args.done : Json::object();
    const long long n = whole(field(d, "n"), 0, "image count");
    const long long v = whole(field(d, "v"), 0, "version");
    const std::string at = hm(field(d, "at"));
    const std::string filled =
        fill(words(v != 0 ? "pg_done_v" : "pg_done"), {{"time", at}, {"n", std::to_string(n)}, {"v", v != 0 ? v2(v) : ""}});
    std::string once;  // each pair of blanks made one, in one pass from the left
    for (std::size_t i = 0; i < filled.size(); ++i) {
      once += filled[i];
      if (filled[i] == ' ' && i + 1 < filled.size() && filled[i + 1] == ' ') ++i;
    }
    line = orx::py_strip(once);
  } else if (state == "error") {
    std::string reason = text(field(live, "reason"));
    if (reason.empty()) reason = words("flow_reason_unknown");
    line = fill(words("pg_error"), {{"reason", reason}});
    warn = true;
  }

  const std::string w = wait_of(state, live, elapsed);
  if (!w.empty()) {
    line = fill(words("pg_" + w), {{"time", tm}});
    warn = true;
  }

  std::string failed;
  if (state == "error") {
    const char* f = lookup(FAIL_STEP, text(field(live, "stage")));
    failed = f ? f : "draw";
  }
  const bool warned = lookup(WARN_STATES, args.src_warn) != nullptr;
  ProgressResult r;
  for (const auto& [key, mark] : step_marks(state, failed)) {
    StepEntry e{key, mark, words("pg_step_" + key), mark == DONE ? step_tip(key, args.record, words) : ""};
    if (key == "src" && warned) e.tip = e.tip + (e.tip.empty() ? "" : "\n") + words(std::string("src_warn_") + args.src_warn);
    r.steps.push_back(std::move(e));
  }
  r.share = bar_share(state, live, elapsed, typical, state == "drafting" || state == "writing" ? 0.0 : args.floor);
  r.state = state;
  r.line = line;
  r.line_warn = warn;
  r.pct = pct;
  r.clock = tm;
  r.error = state == "error";
  r.src_warn = warned;
  return r;
}

double Floors::get(const std::string& key) const {
  if (key.empty()) return 0.0;
  const auto it = _seen.find(key);
  return it == _seen.end() ? 0.0 : it->second;
}

double Floors::keep(const std::string& key, double share) {
  if (key.empty()) return share;
  if (_seen.size() > 64) _seen.clear();
  check_finite(share, "bar share");
  const auto it = _seen.find(key);
  _seen[key] = std::max(share, it == _seen.end() ? 0.0 : it->second);
  return share;
}

std::string detail::text(const Json& v) {
  if (!orx::truthy(v)) return {};
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

void ProgressHub::edit_retry(const std::string&) { throw orx::NotImplementedError("the AI hub offers no edit_retry"); }

}  // namespace orvex_aiprogress
