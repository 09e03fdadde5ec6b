// The version timeline: its cleaner, its step model and its display lines.
#include "ai_project/orvex_aitimeline.h"

#include "ai_project/orvex_aiproject.h"
#include "core/orx_numbers.h"
#include "core/orx_text.h"
#include "platform/orx_platform_clock.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvex_aitimeline {
namespace {

const QRegularExpression& job_pattern() {
  // The whole text: "$" alone would also take a text ending in a line break.
  static const QRegularExpression re(
      QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{8}_[0-9]{6}_[0-9a-f]{6}")));
  return re;
}

// A value as text: missing or empty is "", other values their text form.
std::string as_text(const Json& v) {
  if (v.is_null()) return "";
  if (v.is_string()) return v.get<std::string>();
  if (!orx::truthy(v)) return "";
  return orx::text_of(v);
}

bool one_of(const auto& list, const std::string& s) {
  return std::any_of(list.begin(), list.end(), [&](const char* x) { return s == x; });
}

// Fills the named placeholders in one pass (a value is never read for placeholders), then
// closes the gaps empty values leave.
std::string fill(const std::string& text, const std::vector<std::pair<std::string, std::string>>& values) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '{') {
      const std::size_t close = text.find('}', i + 1);
      if (close != std::string::npos) {
        const std::string_view name(text.data() + i + 1, close - i - 1);
        const auto it = std::find_if(values.begin(), values.end(), [&](const auto& kv) { return kv.first == name; });
        if (it != values.end()) {
          out += it->second;
          i = close + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return orx::collapse_space(out);
}

}  // namespace

std::string mark_of(std::string_view state) {
  if (state == DONE) return "\u2713";
  if (state == NOW) return "\u25CF";
  if (state == FAIL) return "\u2715";
  return "\u25CB";
}

long long _int(const Json& value) {
  if (!orx::truthy(value)) return 0;
  const std::optional<long long> n = orx::py_int(value);
  return n && *n > 0 ? *n : 0;
}

Json clean_record(const Json& raw) {
  Json out = Json::object();
  if (!raw.is_object()) return out;
  for (const char* key : _INTS)
    if (const long long n = _int(orx::get(raw, key)); n > 0) out[key] = n;
  if (const std::string src = as_text(orx::get(raw, "src")); one_of(SRC_KINDS, src)) out["src"] = src;
  if (const std::string anchor = orx::cp_left(orx::collapse_space(as_text(orx::get(raw, "anchor"))), ANCHOR_MAX);
      !anchor.empty())
    out["anchor"] = anchor;
  if (const std::string job = as_text(orx::get(raw, "job"));
      !job.empty() && job_pattern().match(QString::fromStdString(job)).hasMatch())
    out["job"] = job;
  if (const std::string engine = as_text(orx::get(raw, "engine")); one_of(ENGINES, engine)) out["engine"] = engine;
  if (out.contains("k") && out["k"].get<long long>() > (out.contains("n") ? out["n"].get<long long>() : 0))
    out.erase("k");
  if (Json check = src_check(orx::get(raw, "src_check")); !check.empty()) out["src_check"] = std::move(check);
  if (orx::get(raw, "own") == Json(true)) out["own"] = true;
  return out;
}

Json src_check(const Json& raw) {
  Json out = Json::object();
  if (!raw.is_object()) return out;
  for (const char* key : CHECK_KEYS) {
    const Json v = orx::get(raw, key);
    if (!(v.is_boolean() || v.is_number() || v.is_string())) continue;
    const std::optional<double> d = orx::py_float(v);
    if (!d || !(*d >= 0.0 && *d <= 1.0)) continue;
    out[key] = orx::py_round(*d, 3);
  }
  if (out.empty()) return out;
  const std::string state = as_text(orx::get(raw, "state"));
  out["state"] = one_of(CHECK_STATES, state) ? state : "";
  return out;
}

std::string clock_hm(const Json& at) {
  const long long t = _int(at);
  return t == 0 ? "" : orx::platform::local_text(static_cast<double>(t), "%H:%M");
}

std::string _clock(const Json& seconds) {
  const long long s = _int(seconds);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
  return buf;
}

std::vector<TimelineStep> steps(const Json& record, std::optional<double> now, std::optional<double> drawing_s) {
  const Json r = record.is_object() ? record : Json::object();
  const std::array<bool, 5> own{orx::truthy(orx::get(r, "src")) || orx::truthy(orx::get(r, "src_at")),
                                orx::truthy(orx::get(r, "prompt_at")), orx::truthy(orx::get(r, "sent_at")),
                                orx::truthy(orx::get(r, "done_at")), orx::truthy(orx::get(r, "in_at"))};
  std::vector<TimelineStep> out;
  bool current_taken = false;
  for (std::size_t i = 0; i < STEPS.size(); ++i) {
    const bool done = std::any_of(own.begin() + static_cast<long>(i), own.end(), [](bool b) { return b; });
    TimelineStep step{STEPS[i], done ? DONE : TODO};
    if (!done && !current_taken) {
      current_taken = true;
      step.state = orx::truthy(orx::get(r, "failed")) ? FAIL : NOW;
    }
    if (step.key == "drawn") {
      const long long sent = _int(orx::get(r, "sent_at"));
      if (step.state == NOW) {
        std::optional<double> drawing = drawing_s;
        if (!drawing && sent > 0) drawing = std::max(0.0, now.value_or(orx::platform::wall_now()) - static_cast<double>(sent));
        step.extra["clock"] = drawing ? _clock(Json(std::isfinite(*drawing) ? *drawing : 0.0)) : "";
      } else if (step.state == DONE) {
        const long long done_at = _int(orx::get(r, "done_at"));
        if (sent > 0 && done_at > 0) step.extra["secs"] = std::max(1LL, done_at - sent);
      }
    }
    out.push_back(std::move(step));
  }
  return out;
}

std::vector<TimelineLine> lines(const Json& record, const Words& words, std::optional<double> now,
                                std::optional<double> drawing_s) {
  const Json r = record.is_object() ? record : Json::object();
  static constexpr std::array<const char*, 5> kTimeField{"src_at", "prompt_at", "sent_at", "done_at", "in_at"};
  std::vector<TimelineLine> out;
  const std::vector<TimelineStep> all = steps(r, now, drawing_s);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const TimelineStep& s = all[i];
    const std::string time = clock_hm(orx::get(r, kTimeField[i]));
    std::string text;
    if (s.state == TODO || s.state == FAIL || (s.state == NOW && s.key != "drawn")) {
      text = orx::collapse_space(words("tl_todo_" + s.key));
    } else if (s.key == "src") {
      const std::string kind = as_text(orx::get(r, "src"));
      std::string label;
      if (!kind.empty()) {
        const std::string key = "flow_live_src_" + kind;
        label = words(key);
        if (label == key) label = kind;
      }
      text = fill(words(label.empty() ? "tl_src" : "tl_src_kind"), {{"src", label}, {"time", time}});
    } else if (s.key == "prompt") {
      text = fill(words("tl_prompt"), {{"time", time}});
    } else if (s.key == "sent") {
      const std::string anchor = as_text(orx::get(r, "anchor"));
      text = fill(words(anchor.empty() ? "tl_sent" : "tl_sent_anchor"), {{"time", time}, {"anchor", anchor}});
    } else if (s.key == "drawn" && s.state == NOW) {
      text = fill(words("tl_drawing"), {{"clock", s.extra.value("clock", std::string())}});
    } else if (s.key == "drawn") {
      const bool has_secs = s.extra.contains("secs");
      text = fill(words(has_secs ? "tl_drawn_s" : "tl_drawn"),
                  {{"time", time}, {"secs", std::to_string(has_secs ? s.extra["secs"].get<long long>() : 0)}});
    } else {
      const long long k = _int(orx::get(r, "k")), n = _int(orx::get(r, "n")), v = _int(orx::get(r, "v"));
      if (k > 0 && n > 0 && v > 0) {
        char vbuf[32];
        std::snprintf(vbuf, sizeof vbuf, "v%02lld", v);
        text = fill(words("tl_in_k"), {{"time", time}, {"k", std::to_string(k)}, {"n", std::to_string(n)}, {"v", vbuf}});
      } else {
        text = fill(words("tl_in"), {{"time", time}});
      }
    }
    out.push_back({mark_of(s.state), text, s.state});
  }
  return out;
}

void load() { orvex_aiproject::set_timeline_cleaner([](const Json& raw) { return clean_record(raw); }); }

}  // namespace orvex_aitimeline
